#pragma once
// One writer per picture format the game reads. Pictures are given top row
// first; each writer stores rows in its format's own order.

#include "Picture.h"

#include <array>
#include <string>
#include <vector>

// 24-bit BMP laid out exactly as the game's own BMP writer does (54-byte
// header, packed rows, bottom row first). The width must be a multiple of 4
// so that packed rows are also valid padded BMP rows.
void writeBmp(const std::string& path, const Picture& picture);

enum class TgaStorage { Raw, RunLength };
enum class TgaRowOrder { BottomFirst, TopFirst };

// True-colour TGA (type 2 raw, type 10 run-length), 24 or 32 bits from a 3- or
// 4-channel picture. Run-length packets never cross a row.
void writeTga(const std::string& path, const Picture& picture, TgaStorage storage,
              TgaRowOrder order = TgaRowOrder::BottomFirst);

enum class SgiStorage { Verbatim, RunLength };

// SGI image, one byte a channel, 1, 3 or 4 channels, bottom row first.
void writeSgi(const std::string& path, const Picture& picture, SgiStorage storage);

using Palette = std::array<std::array<uint8_t, 3>, 256>;

// GIF87a with one 256-entry global table and one non-interlaced image of
// colour indices (top row first). Codes stay 9 bits wide: a clear code goes
// out before the table would need a wider code.
void writeGif87a(const std::string& path, int width, int height, const std::vector<uint8_t>& indices,
                 const Palette& palette);
