/*
 * Wraps one FreeType library and face pair. The constructor opens the face, and glyph() sets the
 * pixel size, then renders and copies each character into a grey coverage picture. textWidth and
 * draw both go through glyph() character by character, summing advances without kerning. The
 * font-path helpers choose between the two directory layouts for DejaVu.
 */
#include "TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <stdexcept>

struct TextRenderer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TextRenderer::TextRenderer(const std::string& fontFile) : impl(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&impl->library) != 0)
        throw std::runtime_error("FreeType cannot start");
    // When the face can't be opened, the library is released here, because the destructor does not
    // run for a constructor that throws.
    if (FT_New_Face(impl->library, fontFile.c_str(), 0, &impl->face) != 0) {
        FT_Done_FreeType(impl->library);
        throw std::runtime_error("cannot open typeface " + fontFile);
    }
}

TextRenderer::~TextRenderer()
{
    // The face is released before the library that owns it.
    FT_Done_Face(impl->face);
    FT_Done_FreeType(impl->library);
}

TextRenderer::Glyph TextRenderer::glyph(unsigned char code, int pixelHeight, int pixelWidth)
{
    Glyph g;
    // A pixel width of 0 tells FreeType to use the height for the width too, which gives the
    // default proportions.
    FT_Set_Pixel_Sizes(impl->face, static_cast<FT_UInt>(pixelWidth), static_cast<FT_UInt>(pixelHeight));
    // When a character fails to load, an empty glyph with zero advance is returned, so text
    // measurement and drawing skip it.
    if (FT_Load_Char(impl->face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
        return g;
    FT_GlyphSlot slot = impl->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.coverage = Picture(static_cast<int>(bm.width), static_cast<int>(bm.rows), 1);
    for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x)
            g.coverage.at(static_cast<int>(x), static_cast<int>(y))[0] = bm.buffer[y * bm.pitch + x];
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // FreeType gives the advance in 26.6 fixed point, so shifting right by 6 yields whole pixels.
    // For example, 640 becomes 10.
    g.advance = static_cast<int>(slot->advance.x >> 6);
    return g;
}

int TextRenderer::textWidth(const std::string& text, int pixelHeight)
{
    int w = 0;
    for (unsigned char c : text)
        w += glyph(c, pixelHeight).advance;
    return w;
}

void TextRenderer::draw(Picture& target, const std::string& text, int x, int baseline, int pixelHeight,
                        const Colour& c, float opacity)
{
    int pen = x;
    for (unsigned char ch : text) {
        // Each glyph is rendered again on every call, and nothing is cached.
        Glyph g = glyph(ch, pixelHeight);
        for (int gy = 0; gy < g.coverage.height(); ++gy)
            for (int gx = 0; gx < g.coverage.width(); ++gx) {
                float a = g.coverage.at(gx, gy)[0] / 255.0f * opacity;
                // The glyph's top sits bitmap_top pixels above the baseline, so each row is placed
                // downward from there.
                target.blend(pen + g.left + gx, baseline - g.top + gy, c, a);
            }
        pen += g.advance;
    }
}

namespace {

std::string firstExisting(std::initializer_list<const char*> candidates)
{
    for (const char* p : candidates)
        if (std::filesystem::exists(p))
            return p;
    // When no candidate exists, the first one is returned anyway, so the TextRenderer constructor
    // reports that path. The list must not be empty.
    return *candidates.begin();
}

} // namespace

std::string dejaVuBoldPath()
{
    return firstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"});
}

std::string dejaVuSansPath()
{
    return firstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"});
}
