#pragma once
// Small image files built in memory for the reader tests, a reference LZW
// encoder for GIF data, and a texture that captures the decoded image
// instead of creating a GL texture.

#include "KesTexture.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// What createTexture was handed.
class CapturingTexture : public KesTexture {
public:
    int calls = 0;
    int width = 0;
    int height = 0;
    GLint components = 0;
    GLenum format = 0;
    Bytes pixels;

    int createTexture(const KesImage& image) override;
};

// BMP: 14-byte file header and an information header of infoSize bytes
// (>= 16; the first 16 hold size, width, height, planes, bits).
Bytes bmpHeaders(int width, int height, int bitsPerPixel, uint32_t infoSize = 40,
                 size_t tableBytes = 0, size_t dataBytes = 0);
// 24 bit from R,G,B pixels, bottom row first. Rows are written packed, or,
// with padded set, each padded to a multiple of 4 bytes as in BMP files.
Bytes bmp24(int width, int height, const Bytes& rgbBottomUp, bool padded = false);
// 1, 4 or 8 bit: palette of R,G,B triplets (padded to 2^bits entries),
// one index per pixel, bottom row first; rows packed or padded as above.
Bytes bmpIndexed(int width, int height, int bitsPerPixel, const Bytes& paletteRgb,
                 const std::vector<int>& indices, bool padded = false);

// TGA header; map, id and pixel bytes are appended by the caller.
Bytes tgaHeader(int imageType, int width, int height, int depth, int descriptor = 0,
                int mapType = 0, int mapLength = 0, int mapBits = 0, int idLength = 0);

// SGI: planes[c] holds width*height bytes, bottom row first.
Bytes sgiHeader(int storage, int width, int height, int channels);
Bytes sgiVerbatim(int width, int height, const std::vector<Bytes>& planes);
// Run-length with a mix of copy and repeat packets; with reversed set the
// rows are stored in the file in reverse order of their table entries.
Bytes sgiRunLength(int width, int height, const std::vector<Bytes>& planes, bool reversed = false);

// GIF87a with a global and/or local table (R,G,B triplets, a power of two
// entries, at least 2) and the given LZW data (minimum code size byte and
// sub-blocks are added here, the data split into blocks of blockSize).
Bytes gifFile(int width, int height, const Bytes& globalTable, const Bytes& localTable,
              int minCodeSize, const Bytes& lzwData, size_t blockSize = 255);
// Packs codes of the given widths least significant bit first.
Bytes packCodes(const std::vector<std::pair<int, int>>& codesAndWidths);
// Reference LZW encoder (standard GIF rules, clear code when the table is
// full unless neverClear is set).
Bytes lzwEncode(const std::vector<int>& indices, int minCodeSize, bool neverClear = false);

// The bytes of "err.txt" in the working directory.
std::string errLog();

// Runs fn on a file holding bytes, in the current directory.
int loadFrom(const Bytes& bytes, const char* name, int (KesTexture::*reader)(const char*),
             CapturingTexture& texture);

// Fuzzing: the number of mutants per format, from KES_FUZZ_ITERATIONS or the
// given default; and a damaged copy of a seed (bit flips, boundary values,
// random bytes, truncation, insertions, deletions).
int fuzzIterations(int fallback);
Bytes mutateBytes(const Bytes& seed, std::mt19937& random);
