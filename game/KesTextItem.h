#pragma once
// One piece of text waiting in the font's queue until the end of the frame.

#include <cstdarg>
#include <string>

class KesTextItem {
public:
    KesTextItem();
    // Copies the characters of text (no terminator is kept).
    KesTextItem(int x, int y, int size, const float colour[3], const std::string& text);

    std::string text;  // drawn byte by byte; codes below 32 draw nothing
    int x = 0;         // left edge of the first glyph
    int y = 0;         // bottom edge of the glyphs
    int size = 0;      // glyph height in screen units
    int length = 0;    // number of characters in text
    float colour[3] = {1.0f, 1.0f, 1.0f};
};

// Texts of the font and the messages live in a 256-byte buffer: anything
// longer than 255 characters is cut, never overflowed.
constexpr int kMaxTextLength = 255;

// printf-style formatting cut at kMaxTextLength characters.
std::string formatText(const char* format, va_list args);
