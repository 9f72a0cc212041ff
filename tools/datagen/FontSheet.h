#pragma once
#include <string>

// Writes data/textures/Font.tga (white glyphs on black, 16x16 cells, code c in
// cell c - 32, row 0 at the top) and data/textures/Font_mask.bmp (the same
// grid, white with a dark halo under each glyph).
void writeFontSheet(const std::string& gameDir);
