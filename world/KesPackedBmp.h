#pragma once
// The course's own 24-bit BMP layout, shared by the material map and the
// placement bitmap: "BM", a 14-byte file header whose other fields (the
// pixel-data offset too) are ignored, the info-header size, width, height,
// planes and bit count, the rest of the info header skipped, then
// width x height pixels of blue, green, red without row padding, the first
// stored row first.

#include <cstdint>
#include <vector>

enum class KesPackedBmpStatus {
    ok,
    notFound,     // the file does not open
    notBmp,       // first two bytes not "BM", or the headers are cut short
    notTwentyFour,  // bit count other than 24 (bitCount holds it)
    badSize,      // width or height not positive
    shortPixels,  // fewer than width x height pixels follow the headers
};

struct KesPackedBmp {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::vector<uint8_t> pixels;  // blue, green, red; stored row r at (column + r * width) * 3
};

// Reads a file (through the platform layer's paths) or bytes already read.
// On any status but ok the picture is left without pixels.
KesPackedBmpStatus readPacked24Bmp(const char* path, KesPackedBmp& picture);
KesPackedBmpStatus parsePacked24Bmp(const std::vector<uint8_t>& bytes, KesPackedBmp& picture);

// Appends the two "err.txt" lines for a failed read: header as given (e.g.
// "Error KesWorld::placeObjects \n"), then the detail line for the status.
void logPacked24BmpFailure(const char* header, KesPackedBmpStatus status, const char* path,
                           const KesPackedBmp& picture);
