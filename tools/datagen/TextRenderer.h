#pragma once
// Draws text into pictures with FreeType from a DejaVu typeface.

#include "Picture.h"

#include <memory>
#include <string>

class TextRenderer {
public:
    // Opens the typeface file; throws std::runtime_error when it cannot.
    explicit TextRenderer(const std::string& fontFile);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Coverage of one character (Latin-1 code) at the given pixel height,
    // as a grey picture of the bitmap plus its placement against the pen. A
    // pixel width other than 0 squeezes (or widens) the glyphs.
    struct Glyph {
        Picture coverage{0, 0, 1};
        int left = 0;     // from the pen to the bitmap's left edge
        int top = 0;      // from the baseline up to the bitmap's top row
        int advance = 0;  // pen advance in pixels
    };
    Glyph glyph(unsigned char code, int pixelHeight, int pixelWidth = 0);

    // Width in pixels of a string at the given height.
    int textWidth(const std::string& text, int pixelHeight);

    // Paints text with its baseline at y, starting at pen x, in colour c.
    void draw(Picture& target, const std::string& text, int x, int baseline, int pixelHeight, const Colour& c,
              float opacity = 1.0f);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The typeface files the generator uses (Debian's fonts-dejavu-core).
std::string dejaVuBoldPath();
std::string dejaVuSansPath();
