#pragma once
// Small helpers shared by the scenery tests: packed 24-bit BMP bytes as the
// course's bitmaps are stored, an object-map model loader that only records
// names, and the "err.txt" of the current scratch directory.

#include "TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

// "BM", a 40-byte info header, then width x height pixels (blue, green,
// red), no row padding, first stored row first.
inline std::vector<uint8_t> packedBmp(int width, int height, const std::vector<uint8_t>& pixels,
                                      int bitCount = 24)
{
    std::vector<uint8_t> out = {'B', 'M'};
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    u32(uint32_t(54 + pixels.size()));
    u32(0);
    u32(54);
    u32(40);
    u32(uint32_t(width));
    u32(uint32_t(height));
    u16(1);
    u16(uint16_t(bitCount));
    for (int i = 0; i < 24; ++i)
        out.push_back(0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// A black picture with some pixels set: {row, column, r, g, b}.
struct ColouredPixel {
    int row, column;
    uint8_t r, g, b;
};
inline std::vector<uint8_t> pixelsWith(int width, int height, const std::vector<ColouredPixel>& set)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 0);
    for (const ColouredPixel& p : set) {
        uint8_t* at = &pixels[(size_t(p.row) * size_t(width) + size_t(p.column)) * 3];
        at[0] = p.b;
        at[1] = p.g;
        at[2] = p.r;
    }
    return pixels;
}

// Stands in for the game's model cache: each new path gets the next index.
struct RecordingLoader {
    std::vector<std::string> paths;
    int operator()(const char* path)
    {
        for (size_t i = 0; i < paths.size(); ++i)
            if (paths[i] == path)
                return int(i);
        paths.push_back(path);
        return int(paths.size()) - 1;
    }
};

inline std::string errLogText()
{
    return readTextFile("err.txt");
}
