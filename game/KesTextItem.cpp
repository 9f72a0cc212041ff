/*
 * Builds the text items for the font's queue, and formats printf-style text into a fixed buffer
 * that keeps at most kMaxTextLength characters.
 */
#include "KesTextItem.h"

#include <cstdio>

KesTextItem::KesTextItem() = default;

KesTextItem::KesTextItem(int x, int y, int size, const float colour[3], const std::string& text)
    : text(text), x(x), y(y), size(size), length(static_cast<int>(text.size()))
{
    for (int i = 0; i < 3; ++i)
        this->colour[i] = colour[i];
}

std::string formatText(const char* format, va_list args)
{
    char buffer[kMaxTextLength + 1];
    int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    // vsnprintf returns the length the whole text would need, so a 300-character text is cut to
    // 255; a formatting error gives an empty text.
    if (needed < 0)
        return std::string();
    return std::string(buffer, needed < kMaxTextLength ? needed : kMaxTextLength);
}
