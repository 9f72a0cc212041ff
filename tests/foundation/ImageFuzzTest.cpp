// Bounded random-mutation runs over every image reader: damaged copies of
// valid fixtures must decode or be refused with one "err.txt" message,
// never crash, leak or read out of bounds (run it under the sanitizers).
// KES_FUZZ_ITERATIONS sets the number of mutants per format (default 1500).

#include "ImageFixtures.h"
#include "KesTexture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

using Reader = int (KesTexture::*)(const char*);

// Mutants come from a fixed seed, so a failure repeats. Each mutant must end in one of two ways:
// success with exactly one created texture and an empty log, or result 1 with no texture and a log
// of one header line plus one detail line.
void fuzz(const char* fileName, Reader reader, const std::vector<Bytes>& seeds, bool keepTgaType = false)
{
    ScratchDir scratch;
    const int n = fuzzIterations(1500);
    std::mt19937 random(12345);
    for (int i = 0; i < n; ++i) {
        // Seeds are used in turn: mutant i takes seed i modulo the number of seeds.
        const Bytes& seed = seeds[size_t(i) % seeds.size()];
        Bytes file = mutateBytes(seed, random);
        // Byte 2 of a TGA header is the image type.
        if (keepTgaType && file.size() > 2)
            file[2] = seed[2];  // other image types end the process by design
        writeBinaryFile(fileName, file);
        // Removing err.txt first leaves only this mutant's messages in the log.
        std::remove("err.txt");
        CapturingTexture texture;
        int result = (texture.*reader)(fileName);
        const std::string log = errLog();
        if (result == 0) {
            ASSERT_EQ(texture.calls, 1) << fileName << " mutant " << i;
            ASSERT_TRUE(log.empty()) << fileName << " mutant " << i << ": " << log;
        } else {
            ASSERT_EQ(result, 1) << fileName << " mutant " << i;
            ASSERT_EQ(texture.calls, 0) << fileName << " mutant " << i;
            ASSERT_EQ(log.rfind("Error KesTexture::", 0), 0u) << fileName << " mutant " << i;
            ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << fileName << " mutant " << i << ": " << log;
        }
    }
}

// Every byte lies below modulo; a modulo of 4 keeps indices inside a four-entry map.
Bytes pattern(size_t n, unsigned seed, unsigned modulo = 256)
{
    std::mt19937 random(seed);
    Bytes out(n);
    for (uint8_t& b : out)
        b = uint8_t(random() % modulo);
    return out;
}

}  // namespace

TEST(ImageFuzz, BMP)
{
    std::vector<int> indices8, indices4, indices1;
    for (int i = 0; i < 16; ++i)
        indices8.push_back(i * 7 % 256), indices4.push_back(i % 16);
    for (int i = 0; i < 32; ++i)
        indices1.push_back(i % 3 == 0);
    // The seeds cover 24-bit pixels, 8-, 4- and 1-bit indexed pixels, and the same builders with
    // their last flag set.
    fuzz("f.bmp", &KesTexture::loadBMP,
         {bmp24(8, 4, pattern(96, 1)), bmpIndexed(4, 4, 8, pattern(768, 2), indices8),
          bmpIndexed(8, 2, 4, pattern(48, 3), indices4), bmpIndexed(32, 1, 1, pattern(6, 4), indices1),
          bmp24(5, 3, pattern(45, 5), true), bmpIndexed(16, 2, 1, pattern(6, 6), indices1, true)});
    // The alpha form refuses anything but 24-bit files, so only that seed is useful.
    fuzz("f.bmp", &KesTexture::loadBMPAlpha, {bmp24(8, 4, pattern(96, 1))});
}

TEST(ImageFuzz, TGA)
{
    auto with = [](Bytes header, const Bytes& rest) {
        header.insert(header.end(), rest.begin(), rest.end());
        return header;
    };
    Bytes indices = pattern(32, 9, 4);
    // The seeds are raw true colour at 24, 32 and 16 bits; run-length true colour whose packets
    // 0x85, 0x03 and 0x97 give 6 + 4 + 24 = 34 pixels for an image of 32, so the last run
    // overshoots; and colour-mapped types 1 and 9, the last seed using two-byte indices.
    fuzz("f.tga", &KesTexture::loadTGA,
         {with(tgaHeader(2, 8, 4, 24, 0x20, 0, 0, 0, 2), pattern(96, 5)),
          with(tgaHeader(2, 4, 4, 32), pattern(64, 6)), with(tgaHeader(2, 4, 2, 16), pattern(16, 7)),
          with(tgaHeader(10, 8, 4, 24), {0x85, 1, 2, 3, 0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x97, 9, 9, 9}),
          with(tgaHeader(1, 8, 4, 8, 0, 1, 4, 24), with(pattern(12, 8), indices)),
          with(tgaHeader(9, 8, 4, 8, 0, 1, 4, 32), with(pattern(16, 10), {0x8F, 1, 0x0F, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3})),
          with(tgaHeader(1, 4, 2, 16, 0, 1, 3, 16), with(pattern(6, 11), {0, 0, 1, 0, 2, 0, 0, 0, 1, 0, 2, 0, 0, 0, 1, 0}))},
         true);
}

TEST(ImageFuzz, SGI)
{
    // The middle seed has only three values, so runs form; the last has four channels and sets the
    // builder's last flag.
    fuzz("f.rgb", &KesTexture::loadRGB,
         {sgiVerbatim(5, 3, {pattern(15, 1), pattern(15, 2), pattern(15, 3)}),
          sgiRunLength(7, 3, {pattern(21, 4, 3)}),
          sgiRunLength(6, 4, {pattern(24, 5, 2), pattern(24, 6, 2), pattern(24, 7, 2), pattern(24, 8)}, true)});
}

TEST(ImageFuzz, GIF)
{
    std::vector<int> noisy, smooth;
    // noisy takes one random byte per pixel; smooth repeats each of four values five times.
    for (int i = 0; i < 16 * 8; ++i) {
        noisy.push_back(int(pattern(1, unsigned(i))[0]));
        smooth.push_back(i / 5 % 4);
    }
    // The seeds pair a global-only table with code size 8, a local-only table with 7-byte data
    // blocks, and both tables with the hand-packed 2 x 2 codes.
    fuzz("f.gif", &KesTexture::loadGIF,
         {gifFile(16, 8, pattern(768, 1), {}, 8, lzwEncode(noisy, 8)),
          gifFile(16, 8, {}, pattern(12, 2), 2, lzwEncode(smooth, 2), 7),
          gifFile(2, 2, pattern(12, 3), pattern(12, 4), 2, {0x8C, 0x5C})});
}

TEST(ImageFuzz, JPEGMarkers)
{
    // This is a file made only of markers; loadJPG reports markers and creates no texture, so each
    // mutant only has to return 0 or 1 without crashing.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 72, 0, 72, 0, 0,
                  0xFF, 0xFE, 0, 5, 'a', 'b', 'c', 0xFF, 0xDB, 0, 4, 0, 0, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9};
    ScratchDir scratch;
    std::mt19937 random(7);
    for (int i = 0; i < fuzzIterations(1500); ++i) {
        writeBinaryFile("f.jpg", mutateBytes(jpeg, random));
        KesTexture texture;
        int result = texture.loadJPG("f.jpg");
        ASSERT_TRUE(result == 0 || result == 1);
    }
}
