#pragma once
// Bitmap font with a per-frame text queue: every request formats its text
// and queues it; the whole queue is drawn once at the end of the frame in an
// 800x600 orthographic pass (origin bottom left).

#include "KesTextItem.h"

#include <memory>
#include <vector>

class KesTexture;

class KesFont {
public:
    // An empty font with no textures and no display lists (usable without GL
    // for queueing and hover decisions).
    KesFont();
    KesFont(const char* glyphFile, const char* maskFile);
    explicit KesFont(const char* glyphFile);  // no mask picture
    ~KesFont();
    KesFont(const KesFont&) = delete;
    KesFont& operator=(const KesFont&) = delete;

    void buildGlyphs();
    void clear();   // destroys every queued item
    void render();  // draws the queue; leaves it as it is

    // Size 10, white.
    void print(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void print(int x, int y, int size, const float colour[3], const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    // Size 10.
    void print(int x, int y, const float colour[3], const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // White.
    void print(int x, int y, int size, const char* format, ...) __attribute__((format(printf, 5, 6)));

    // Queues the text at (x, y) in size and colour, or, while the mouse
    // (virtual screen, y growing downwards) lies over it, grown to hoverSize
    // in hoverColour; returns whether the mouse lies over it.
    bool printButton(int mouseX, int mouseY, int x, int y, int size, int hoverSize, const float colour[3],
                     const float hoverColour[3], const char* format, ...) __attribute__((format(printf, 10, 11)));

    std::vector<std::unique_ptr<KesTextItem>> queue;  // in order of request
    std::unique_ptr<KesTexture> glyphTexture;
    std::unique_ptr<KesTexture> maskTexture;
    unsigned int listBase = 0;  // GL display list of the space character; 0 without lists

    static constexpr int kDefaultSize = 10;
    static constexpr float kAdvance = 0.8f;  // glyph advance as a fraction of the size

private:
    void queueText(int x, int y, int size, const float colour[3], const char* format, va_list args);
    void drawQueue(bool withColour);
};
