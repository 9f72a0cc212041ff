#include "FontSheet.h"

#include "ImageWriters.h"
#include "TextRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCell = 32;
constexpr int kSheet = kCell * 16;
constexpr int kGlyphPixels = 30;
constexpr int kGlyphWidthPixels = 31;  // a little wide: the advance is fixed
constexpr int kBaselineFromBottom = 7;
constexpr float kAdvance = 0.8f;  // the font draws each glyph 0.8 cells after the previous one

// Coverage of the whole sheet, one byte per pixel, top row first.
Picture rasteriseGlyphs()
{
    TextRenderer text(dejaVuBoldPath());
    Picture coverage(kSheet, kSheet, 1);
    for (int code = 33; code < 256; ++code) {
        if (code >= 127 && code < 161)
            continue;  // control codes and the non-breaking space stay empty
        int cell = code - 32;
        int cellX = (cell % 16) * kCell, cellY = (cell / 16) * kCell;
        TextRenderer::Glyph g = text.glyph(static_cast<unsigned char>(code), kGlyphPixels, kGlyphWidthPixels);
        // Centre each glyph on the advance, since every glyph gets the same one.
        float centre = kCell * kAdvance * 0.5f;
        int left = static_cast<int>(std::lround(centre - g.coverage.width() * 0.5f));
        left = std::clamp(left, 0, std::max(0, kCell - g.coverage.width()));  // wide glyphs stay whole
        int top = kCell - kBaselineFromBottom - g.top;
        for (int y = 0; y < g.coverage.height(); ++y)
            for (int x = 0; x < g.coverage.width(); ++x) {
                int px = left + x, py = top + y;
                if (px < 0 || py < 0 || px >= kCell || py >= kCell)
                    continue;
                coverage.at(cellX + px, cellY + py)[0] = g.coverage.at(x, y)[0];
            }
    }
    return coverage;
}

// The glyph picture: white, with a slight fall-off toward each glyph's foot.
Picture glyphPicture(const Picture& coverage)
{
    Picture out(kSheet, kSheet, 3);
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            float a = coverage.at(x, y)[0] / 255.0f;
            float inCell = static_cast<float>(y % kCell) / kCell;
            float shade = 1.0f - 0.22f * inCell;
            out.set(x, y, {a * shade, a * shade, a * shade});
        }
    return out;
}

// The mask: a soft dark halo, slightly offset down-right like a shadow, that
// keeps text readable on snow. It stays inside each glyph's cell.
Picture maskPicture(const Picture& coverage)
{
    Picture out(kSheet, kSheet, 3);
    const int radius = 3;
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            int cx = x / kCell * kCell, cy = y / kCell * kCell;
            float dark = 0.0f;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    int sx = x - dx - 1, sy = y - dy - 1;
                    if (sx < cx || sy < cy || sx >= cx + kCell || sy >= cy + kCell)
                        continue;
                    float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    float falloff = std::clamp(1.0f - (d - 1.0f) / (radius - 0.5f), 0.0f, 1.0f);
                    dark = std::max(dark, coverage.at(sx, sy)[0] / 255.0f * falloff);
                }
            float v = 1.0f - 0.8f * dark;
            out.set(x, y, {v, v, v});
        }
    return out;
}

// The mask is soft, so half the glyph picture's resolution does: the font
// maps both pictures by the same texture coordinates.
Picture halfSize(const Picture& p)
{
    Picture out(p.width() / 2, p.height() / 2, 3);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = p.at(2 * x, 2 * y)[c] + p.at(2 * x + 1, 2 * y)[c] + p.at(2 * x, 2 * y + 1)[c] +
                          p.at(2 * x + 1, 2 * y + 1)[c];
                out.at(x, y)[c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

} // namespace

void writeFontSheet(const std::string& gameDir)
{
    Picture coverage = rasteriseGlyphs();
    writeTga(gameDir + "/data/textures/Font.tga", glyphPicture(coverage), TgaStorage::RunLength);
    writeBmp(gameDir + "/data/textures/Font_mask.bmp", halfSize(maskPicture(coverage)));
}
