// The image readers decode through a texture whose createTexture captures
// the image, so no GL context is needed. Valid fixtures are cross-checked
// against stb_image; damaged ones must be refused cleanly.

#include "ImageFixtures.h"
#include "KesImage.h"
#include "KesTexture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstring>
#include <random>

namespace {

using Reader = int (KesTexture::*)(const char*);

// stb's decoding with rows turned bottom-up like ours.
Bytes stbBottomUp(const Bytes& file, int channels)
{
    // stb decodes the top row first and, with channels forced, expands every file to 3 or 4 bytes
    // per pixel; output row i takes stb's row h - 1 - i. A failed decode gives an empty result,
    // which then fails the comparison instead of crashing.
    int w = 0, h = 0, n = 0;
    unsigned char* top = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, channels);
    if (!top)
        return {};
    size_t row = size_t(w) * channels;
    Bytes out(row * h);
    for (int i = 0; i < h; ++i)
        std::copy(top + row * (h - 1 - i), top + row * (h - i), out.begin() + long(row * i));
    stbi_image_free(top);
    return out;
}

// Values lie below modulo; a small modulo makes equal neighbours, and so runs, likely.
Bytes randomBytes(size_t n, unsigned seed, int modulo = 256)
{
    std::mt19937 random(seed);
    Bytes out(n);
    for (uint8_t& b : out)
        b = uint8_t(random() % unsigned(modulo));
    return out;
}

// The return code and the capturing texture travel together, so both can be checked after decode.
struct Decoded {
    int result;
    CapturingTexture texture;
};

void decode(Decoded& d, const Bytes& file, const char* name, Reader reader)
{
    d.result = loadFrom(file, name, reader, d.texture);
}

// A file the reader must refuse: nothing is created and err.txt holds the
// reader's header line followed by this detail line.
struct Refusal {
    const char* what;
    Bytes file;  // empty: no file at all
    std::string detail;
};

// Each case gets its own scratch directory, so err.txt holds only that case's lines and a missing
// file really is missing.
void expectRefusals(const std::vector<Refusal>& cases, const char* name, Reader reader, const std::string& header)
{
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        CapturingTexture texture;
        if (!c.file.empty())
            writeBinaryFile(name, c.file);
        EXPECT_EQ((texture.*reader)(name), 1);
        EXPECT_EQ(texture.calls, 0);
        EXPECT_EQ(errLog(), header + c.detail);
    }
}

}  // namespace

// ---- KesImage ---------------------------------------------------------------

TEST(KesImage, CopyFlippedMirrorsRgbAndRgbaRowsAndDropsOtherFormats)
{
    struct Case {
        GLint components;
        GLenum format;
        int pixelSize;
    };
    // The source bytes count up from 0, so row r of the copy must equal source row 2 - r byte for
    // byte; copy row 0, for instance, equals source row 2.
    for (Case c : {Case{GL_RGB, GL_RGB, 3}, Case{GL_RGBA, GL_RGBA, 4}}) {
        KesImage source;
        source.allocate(2, 3, c.components, c.format);
        for (int i = 0; i < 2 * 3 * c.pixelSize; ++i)
            source.pixels[i] = uint8_t(i);
        KesImage flipped;
        flipped.copyFlipped(source);
        ASSERT_NE(flipped.pixels, nullptr);
        EXPECT_EQ(flipped.width, 2);
        EXPECT_EQ(flipped.height, 3);
        size_t row = size_t(2 * c.pixelSize);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(0, std::memcmp(flipped.pixels + row * r, source.pixels + row * (2 - r), row));
    }
    // A luminance image is not flipped: the copy gets no pixels but still records the source's
    // components.
    KesImage grey;
    grey.allocate(2, 2, GL_LUMINANCE8, GL_LUMINANCE);
    KesImage copy;
    copy.copyFlipped(grey);
    EXPECT_EQ(copy.pixels, nullptr);
    EXPECT_EQ(copy.components, GL_LUMINANCE8);
}

TEST(SaveBMP, WritesTheExactHeaderAndPixelsAndReadsBack)
{
    ScratchDir scratch;
    KesImage image;
    image.allocate(2, 2, GL_RGB, GL_RGB);
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::copy(rgb.begin(), rgb.end(), image.pixels);
    ASSERT_EQ(saveBMP("out.bmp", image), 0);

    // Each 6-byte row is padded to 8.
    Bytes expected = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                      2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0xC4, 0x0E, 0, 0,
                      0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      3, 2, 1, 6, 5, 4, 0, 0, 9, 8, 7, 12, 11, 10, 0, 0};
    // The 70 bytes are the 14-byte file header, the 40-byte information header and two padded rows
    // of 8; pixels are stored B, G, R, so 1, 2, 3 becomes 3, 2, 1.
    EXPECT_EQ(readBinaryFile("out.bmp"), expected);

    CapturingTexture texture;
    // Reading the file back gives the original RGB, so writer and reader agree on the channel swap
    // and the row order.
    ASSERT_EQ(texture.loadBMP("out.bmp"), 0);
    EXPECT_EQ(texture.pixels, rgb);
}

TEST(SaveBMP, ReportsAFileThatCannotBeWritten)
{
    ScratchDir scratch;
    KesImage image;
    image.allocate(1, 1, GL_RGB, GL_RGB);
    // An unwritable path returns 1 and logs the saveBMP header line, with the path in the detail
    // line.
    EXPECT_EQ(saveBMP("no/such/dir/out.bmp", image), 1);
    EXPECT_EQ(errLog(), "Error saveBMP \n\tcannot write file: no/such/dir/out.bmp\n");
}

// ---- BMP --------------------------------------------------------------------

TEST(LoadBMP, TwentyFourBitSwapsToRgbAndKeepsRowOrder)
{
    ScratchDir scratch;
    Bytes same;
    for (int i = 0; i < 8; ++i)
        same.insert(same.end(), {3, 2, 1});  // stored B,G,R = 1,2,3
    Decoded d;
    // Every pixel is the same, so only the channel swap is checked here; the random picture below
    // checks row order too.
    decode(d, bmp24(4, 2, same), "plain.bmp", &KesTexture::loadBMP);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.texture.pixels, same);
    EXPECT_EQ(d.texture.format, GLenum(GL_RGB));
    EXPECT_EQ(d.texture.components, GL_RGB);

    Bytes distinct = randomBytes(8 * 4 * 3, 7);
    Bytes file = bmp24(8, 4, distinct);
    Decoded e;
    decode(e, file, "rows.bmp", &KesTexture::loadBMP);
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(e.texture.pixels, distinct);
    // Matching stb's rows turned bottom-up shows that the reader keeps the file's bottom-up row
    // order.
    EXPECT_EQ(e.texture.pixels, stbBottomUp(file, 3));
}

TEST(LoadBMP, IndexedDepthsMatchTheirTables)
{
    ScratchDir scratch;
    const Bytes palette = randomBytes(256 * 3, 11);
    struct Case {
        int bits, width, height;
    };
    // Each case makes rows of exactly 32 bits (4 x 8, 8 x 4 and 32 x 1), so no row needs padding.
    for (Case c : {Case{8, 4, 3}, Case{4, 8, 2}, Case{1, 32, 2}}) {
        SCOPED_TRACE(c.bits);
        std::vector<int> indices;
        Bytes expected;
        std::mt19937 random(unsigned(c.bits));
        for (int i = 0; i < c.width * c.height; ++i) {
            int index = int(random() % (1u << c.bits));
            indices.push_back(index);
            expected.insert(expected.end(), palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
        }
        Bytes file = bmpIndexed(c.width, c.height, c.bits, palette, indices);
        Decoded d;
        decode(d, file, "indexed.bmp", &KesTexture::loadBMP);
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.texture.pixels, expected);
        EXPECT_EQ(d.texture.pixels, stbBottomUp(file, 3));
    }
    // 4 bit: the high nibble is the left pixel; 1 bit: the top bit first.
    Decoded nibble;
    // The file gets sixteen four-byte table entries, 64 bytes in all, then one 4-byte row holding
    // the 8 four-bit pixels.
    Bytes file4 = bmpHeaders(8, 1, 4, 40, 64, 4);
    for (int e = 0; e < 16; ++e)
        file4.insert(file4.end(), {0, 0, uint8_t(e * 10), 0});
    // 0x12 holds index 1 in its high nibble and 2 in its low one: red 10 for the first pixel and
    // red 20 for the second, found at pixels[3].
    file4.insert(file4.end(), {0x12, 0, 0, 0});
    decode(nibble, file4, "nibble.bmp", &KesTexture::loadBMP);
    ASSERT_EQ(nibble.result, 0);
    EXPECT_EQ(nibble.texture.pixels[0], 10);
    EXPECT_EQ(nibble.texture.pixels[3], 20);
}

TEST(LoadBMP, ReadsPaddedRowsFromTheirFourByteBoundaries)
{
    ScratchDir scratch;
    const Bytes palette = randomBytes(256 * 3, 13);
    struct Case {
        int bits, width, height;
    };
    // Row sizes round up to 4 bytes: at 24 bits, 3 wide is 9 bytes padded to 12 and 5 wide is 15
    // padded to 16; at 8 bits, 5 wide is 5 padded to 8; at 4 bits, 3 wide is 2 padded to 4; at 1
    // bit, 48 wide is 6 padded to 8 and 5 wide is 1 padded to 4.
    for (Case c : {Case{24, 3, 2}, Case{24, 5, 3}, Case{8, 5, 2}, Case{4, 3, 2}, Case{1, 48, 2}, Case{1, 5, 3}}) {
        SCOPED_TRACE(std::to_string(c.bits) + " bit, " + std::to_string(c.width) + " wide");
        Bytes expected;
        Bytes file;
        if (c.bits == 24) {
            expected = randomBytes(size_t(c.width) * c.height * 3, unsigned(c.width));
            file = bmp24(c.width, c.height, expected, true);
        } else {
            std::vector<int> indices;
            std::mt19937 random(unsigned(c.width));
            for (int i = 0; i < c.width * c.height; ++i) {
                int index = int(random() % (1u << c.bits));
                indices.push_back(index);
                expected.insert(expected.end(), palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
            }
            file = bmpIndexed(c.width, c.height, c.bits, palette, indices, true);
        }
        Decoded d;
        decode(d, file, "padded.bmp", &KesTexture::loadBMP);
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.texture.pixels, expected);
        EXPECT_EQ(d.texture.pixels, stbBottomUp(file, 3));
    }
}

TEST(LoadBMP, SkipsTheRestOfALongerInformationHeader)
{
    ScratchDir scratch;
    Bytes file = bmpHeaders(4, 1, 24, 124, 0, 12);  // a version-5 sized header
    Bytes bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    file.insert(file.end(), bgr.begin(), bgr.end());
    Decoded d;
    decode(d, file, "v5.bmp", &KesTexture::loadBMP);
    ASSERT_EQ(d.result, 0);
    // The reader skips past the 124-byte header to the pixels and swaps each B, G, R triple.
    EXPECT_EQ(d.texture.pixels, (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
}

TEST(LoadBMP, RefusesMissingDamagedUnsupportedAndTruncatedFiles)
{
    const std::string header = "Error KesTexture::loadBMP \n";
    Bytes good = bmp24(4, 2, randomBytes(24, 3));
    Bytes ba = good;
    ba[1] = 'A';
    Bytes sixteen = bmpHeaders(4, 2, 16, 40, 0, 16);
    sixteen.resize(sixteen.size() + 16);
    Bytes shortInfo = good;
    // Byte 14 is the low byte of the information header's size; 12 is below the 16 the reader
    // requires.
    shortInfo[14] = 12;
    Bytes topDown = bmp24(4, 2, randomBytes(24, 3));
    topDown[22] = 0xFE, topDown[23] = topDown[24] = topDown[25] = 0xFF;  // height -2
    // This declares an 8-bit image whose 1024-byte colour table is missing from the file, so
    // reading it runs out of data.
    Bytes noTable = bmpHeaders(4, 1, 8, 40, 1024, 4);
    Bytes shortPixels(good.begin(), good.end() - 1);
    Bytes hugeWidth = good;
    // Bytes 18 to 21 give the width 0x7FFFFFFF, which is 2147483647, as the expected message
    // shows.
    hugeWidth[18] = hugeWidth[19] = hugeWidth[20] = 0xFF, hugeWidth[21] = 0x7F;
    // Run-length data (compression 1 or 2) or bit fields (3) are not pixels.
    Bytes rle8 = bmpIndexed(4, 1, 8, {1, 2, 3}, {0, 0, 0, 0});
    // Byte 30 is the low byte of the compression field.
    rle8[30] = 1;
    Bytes rle4 = bmpIndexed(8, 1, 4, {1, 2, 3}, {0, 0, 0, 0, 0, 0, 0, 0});
    rle4[30] = 2;
    Bytes bitFields = good;
    bitFields[30] = 3;
    // The last row may lack its padding, but no more than that.
    Bytes paddedShort = bmp24(3, 2, randomBytes(18, 5), true);
    // Rows of 9 bytes pad to 12; dropping 4 bytes leaves the last row with only 8 of its 9 pixel
    // bytes.
    paddedShort.resize(paddedShort.size() - 4);

    // The header-only case keeps 20 bytes, which ends inside the headers.
    std::vector<Refusal> cases = {
        {"missing", {}, "\tfile not found: x.bmp\n"},
        {"BA", ba, "\tbmp header damaged or unknown : x.bmp\n"},
        {"16 bit", sixteen, "\tunsopported bit format only 24 bit supported : file pixelsize= 16\n"},
        {"info header < 16", shortInfo, "\tbmp header damaged or unknown : x.bmp\n"},
        {"top-down", topDown, "\timage size not supported: 4 x -2\n"},
        {"huge width", hugeWidth, "\timage size not supported: 2147483647 x 2\n"},
        {"no table", noTable, "\tfile truncated: x.bmp\n"},
        {"short pixels", shortPixels, "\tfile truncated: x.bmp\n"},
        {"header only", Bytes(good.begin(), good.begin() + 20), "\tfile truncated: x.bmp\n"},
        {"RLE8", rle8, "\tcompressed bmp not supported (compression 1): x.bmp\n"},
        {"RLE4", rle4, "\tcompressed bmp not supported (compression 2): x.bmp\n"},
        {"bit fields", bitFields, "\tcompressed bmp not supported (compression 3): x.bmp\n"},
        {"padded rows short", paddedShort, "\tfile truncated: x.bmp\n"},
    };
    expectRefusals(cases, "x.bmp", &KesTexture::loadBMP, header);
}

TEST(LoadBMP, AlphaFormsTakeAlphaFromRed)
{
    ScratchDir scratch;
    Decoded alpha;
    // Alpha repeats red: the first pixel 200, 20, 10 becomes 200, 20, 10, 200.
    decode(alpha, bmp24(4, 1, {200, 20, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9}), "a.bmp", &KesTexture::loadBMPAlpha);
    ASSERT_EQ(alpha.result, 0);
    EXPECT_EQ(alpha.texture.format, GLenum(GL_RGBA));
    EXPECT_EQ(alpha.texture.components, GL_RGBA);
    EXPECT_EQ(alpha.texture.pixels, (Bytes{200, 20, 10, 200, 1, 2, 3, 1, 4, 5, 6, 4, 7, 8, 9, 7}));

    Decoded indexed;
    decode(indexed, bmpIndexed(4, 1, 8, {1, 2, 3}, {0, 0, 0, 0}), "i.bmp", &KesTexture::loadBMPAlpha);
    EXPECT_EQ(indexed.result, 1);
    // The alpha form refuses indexed files and reports them under loadBMP's header.
    EXPECT_EQ(errLog(), "Error KesTexture::loadBMP \n"
                        "\tunsopported bit format only 24 bit supported : file pixelsize= 8\n");

    writeBinaryFile("colour.bmp", bmp24(4, 1, Bytes(12, 9)));
    writeBinaryFile("mask.bmp", bmp24(4, 1, {0, 1, 1, 255, 2, 2, 7, 0, 0, 0, 5, 5}));
    writeBinaryFile("wide.bmp", bmp24(8, 1, Bytes(24, 0)));
    CapturingTexture pair;
    // The two-file form keeps the colour file's RGB and takes alpha from the mask's red, so mask
    // pixels with red 0, 255, 7 and 0 give those alphas.
    ASSERT_EQ(pair.loadBMP("colour.bmp", "mask.bmp"), 0);
    EXPECT_EQ(pair.pixels, (Bytes{9, 9, 9, 0, 9, 9, 9, 255, 9, 9, 9, 7, 9, 9, 9, 0}));
    // Clearing err.txt keeps the refusal above out of the next expectation.
    std::remove("err.txt");
    CapturingTexture mismatched;
    // An 8-wide mask against a 4-wide picture is refused.
    EXPECT_EQ(mismatched.loadBMP("colour.bmp", "wide.bmp"), 1);
    EXPECT_EQ(errLog(), "Error KesTexture::loadBMP \n\tmask size differs from the picture: wide.bmp\n");
}

// ---- TGA --------------------------------------------------------------------

namespace {

Bytes bgrOf(const Bytes& rgb, int pixelSize)
{
    Bytes out = rgb;
    // This swaps bytes 0 and 2 of every pixel and leaves a 32-bit pixel's fourth byte in place.
    for (size_t i = 0; i + 2 < out.size(); i += size_t(pixelSize))
        std::swap(out[i], out[i + 2]);
    return out;
}

Bytes tgaTrueColour(int w, int h, int depth, int descriptor, const Bytes& pixelsRgb)
{
    Bytes file = tgaHeader(2, w, h, depth, descriptor, 0, 0, 0, 3);
    Bytes stored = bgrOf(pixelsRgb, depth / 8);
    file.insert(file.end(), stored.begin(), stored.end());
    return file;
}

Bytes flipRows(const Bytes& pixels, int width, int height, int pixelSize)
{
    Bytes out(pixels.size());
    size_t row = size_t(width) * pixelSize;
    // Row r moves to height - 1 - r, which either undoes or creates a top-down order.
    for (int r = 0; r < height; ++r)
        std::copy(pixels.begin() + long(row * r), pixels.begin() + long(row * (r + 1)),
                  out.begin() + long(row * (height - 1 - r)));
    return out;
}

}  // namespace

TEST(LoadTGA, TrueColourRawAndRunLengthMatchStb)
{
    ScratchDir scratch;
    const Bytes rgb = randomBytes(5 * 3 * 3, 21);
    const Bytes rgba = randomBytes(5 * 3 * 4, 22);
    struct Case {
        const char* what;
        Bytes file;
        Bytes expected;
        GLenum format;
    };
    // Type 10: a run packet 0x82 of one colour, then raw 0x01 with two.
    Bytes rle = tgaHeader(10, 5, 1, 24);
    // The result is five pixels: 10, 20, 30 three times, then 1, 2, 3 and 4, 5, 6, each swapped
    // from B, G, R.
    rle.insert(rle.end(), {0x82, 30, 20, 10, 0x01, 3, 2, 1, 6, 5, 4});
    // A run longer than the image, crossing rows, stops at the last pixel.
    Bytes overrun = tgaHeader(10, 2, 2, 32, 0);
    // 0x8F asks for 16 pixels of B, G, R, A = 1, 2, 3, 4, but the image holds only 4, and each
    // reads as 3, 2, 1, 4.
    overrun.insert(overrun.end(), {0x8F, 1, 2, 3, 4});
    // Descriptor 0x20 marks rows stored top first, so the expected result is the flipped rows.
    std::vector<Case> cases = {
        {"24 bit bottom-up", tgaTrueColour(5, 3, 24, 0, rgb), rgb, GL_RGB},
        {"24 bit top-down", tgaTrueColour(5, 3, 24, 0x20, rgb), flipRows(rgb, 5, 3, 3), GL_RGB},
        {"32 bit", tgaTrueColour(5, 3, 32, 0, rgba), rgba, GL_RGBA},
        {"run-length", rle, {10, 20, 30, 10, 20, 30, 10, 20, 30, 1, 2, 3, 4, 5, 6}, GL_RGB},
        {"overlong run", overrun, {3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4}, GL_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d;
        decode(d, c.file, "t.tga", &KesTexture::loadTGA);
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.texture.format, c.format);
        EXPECT_EQ(d.texture.pixels, c.expected);
        // stb is asked for 4 channels only where the reader produced RGBA.
        EXPECT_EQ(d.texture.pixels, stbBottomUp(c.file, c.format == GL_RGBA ? 4 : 3));
    }
}

TEST(LoadTGA, SixteenBitColoursAreWidenedToFullRange)
{
    ScratchDir scratch;
    Bytes file = tgaHeader(2, 3, 1, 16);
    // These are little-endian 5-5-5 values: 0x7FFF is all 31s, which is white; 0x001F is blue
    // only; 0x4200 has red and green of 16 each, widened to 131, which is 16 * 255 / 31 rounded
    // down.
    file.insert(file.end(), {0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x42});
    Decoded d;
    decode(d, file, "s.tga", &KesTexture::loadTGA);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.texture.pixels, (Bytes{255, 255, 255, 0, 0, 255, 131, 131, 0}));
    EXPECT_EQ(d.texture.pixels, stbBottomUp(file, 3));
}

TEST(LoadTGA, ColourMappedTypesUseTheirMaps)
{
    ScratchDir scratch;
    const Bytes map24 = randomBytes(4 * 3, 31);
    const Bytes map32 = randomBytes(4 * 4, 32);
    const std::vector<int> indices = {0, 1, 2, 3, 3, 3, 3, 1};
    // This copies up to three bytes of each index's map entry, in RGB order.
    auto expect = [&](const Bytes& mapRgb, int pixelSize) {
        Bytes out;
        for (int i : indices)
            out.insert(out.end(), mapRgb.begin() + i * pixelSize, mapRgb.begin() + i * pixelSize + std::min(pixelSize, 3));
        return out;
    };
    Bytes type1 = tgaHeader(1, 4, 2, 8, 0, 1, 4, 24);
    Bytes stored24 = bgrOf(map24, 3);
    type1.insert(type1.end(), stored24.begin(), stored24.end());
    // Type 1 stores each index as a plain byte after the map.
    for (int i : indices)
        type1.push_back(uint8_t(i));

    Bytes type9 = tgaHeader(9, 4, 2, 8, 0, 1, 4, 32);
    Bytes stored32 = bgrOf(map32, 4);
    type9.insert(type9.end(), stored32.begin(), stored32.end());
    // 0x02 gives the raw indices 0, 1, 2, then 0x83 repeats index 3 four times and 0x00 gives the
    // raw index 1, matching the eight indices.
    type9.insert(type9.end(), {0x02, 0, 1, 2, 0x83, 3, 0x00, 1});

    Decoded d1;
    decode(d1, type1, "1.tga", &KesTexture::loadTGA);
    ASSERT_EQ(d1.result, 0);
    EXPECT_EQ(d1.texture.pixels, expect(map24, 3));
    EXPECT_EQ(d1.texture.pixels, stbBottomUp(type1, 3));

    Decoded d9;
    decode(d9, type9, "9.tga", &KesTexture::loadTGA);
    ASSERT_EQ(d9.result, 0);
    // A 32-bit map yields RGBA pixels.
    EXPECT_EQ(d9.texture.format, GLenum(GL_RGBA));
    Bytes expected9;
    for (int i : indices)
        expected9.insert(expected9.end(), map32.begin() + 4 * i, map32.begin() + 4 * i + 4);
    EXPECT_EQ(d9.texture.pixels, expected9);
    EXPECT_EQ(d9.texture.pixels, stbBottomUp(type9, 4));

    // Two-byte indices, the high byte masked to the pixel depth.
    Bytes wide = tgaHeader(1, 2, 1, 9, 0, 1, 300, 24);
    Bytes bigMap(300 * 3, 0);
    bigMap[3 * 257] = 77;  // blue of entry 257
    wide.insert(wide.end(), bigMap.begin(), bigMap.end());
    wide.insert(wide.end(), {0x01, 0x01, 0xFE, 0x01});  // 257, then 510
    Decoded dw;
    decode(dw, wide, "w.tga", &KesTexture::loadTGA);
    EXPECT_EQ(dw.result, 1);  // index 510 lies outside the 300 entries
    EXPECT_EQ(errLog(), "Error KesTexture::loadTGA \n\tcolor index 510 outside the color map\n");
    // A high byte of 0 turns 510 into 254, which lies inside the map and is all zero, so the
    // second pixel is black.
    wide.back() = 0x00;
    std::remove("err.txt");
    decode(dw, wide, "w.tga", &KesTexture::loadTGA);
    ASSERT_EQ(dw.result, 0);
    // Entry 257's stored blue of 77 comes out last in RGB order.
    EXPECT_EQ(dw.texture.pixels, (Bytes{0, 0, 77, 0, 0, 0}));
}

TEST(LoadTGA, RefusesHeadersAndDataItCannotTrust)
{
    const std::string header = "Error KesTexture::loadTGA \n";
    // Colour map entries of 15 bits are refused.
    Bytes map15 = tgaHeader(1, 1, 1, 8, 0, 1, 2, 15);
    map15.insert(map15.end(), {0, 0, 0, 0, 0});
    // Type 9 needs a map, but this header declares none.
    Bytes noMap = tgaHeader(9, 1, 1, 8);
    noMap.insert(noMap.end(), {0x80, 0});
    Bytes depth8 = tgaHeader(2, 1, 1, 8);
    depth8.push_back(0);
    Bytes shortRaw = tgaHeader(2, 2, 2, 24);
    // A 2 x 2 24-bit image needs 12 pixel bytes; only 11 are given.
    shortRaw.resize(shortRaw.size() + 11);
    Bytes shortRun = tgaHeader(10, 4, 4, 24);
    // 0x83 covers 4 pixels, then 0x05 asks for 6 raw pixels, 18 bytes, where only 2 bytes remain.
    shortRun.insert(shortRun.end(), {0x83, 1, 2, 3, 0x05, 1, 2});
    Bytes zeroWidth = tgaHeader(2, 0, 4, 24);
    std::vector<Refusal> cases = {
        {"missing", {}, "\tfile not found: x.tga\n"},
        {"map entry size", map15, "\tunsupported color map entry size 15\n"},
        {"no map", noMap, "\tno color map in a color-mapped file: x.tga\n"},
        {"depth", depth8, "\tunsupported pixel depth 8\n"},
        {"short raw", shortRaw, "\tfile truncated: x.tga\n"},
        {"short run", shortRun, "\tfile truncated: x.tga\n"},
        {"short header", Bytes(shortRaw.begin(), shortRaw.begin() + 10), "\tfile truncated: x.tga\n"},
        {"short id", Bytes(map15.begin(), map15.begin() + 18), "\tfile truncated: x.tga\n"},
        {"zero width", zeroWidth, "\timage size not supported: 0 x 4\n"},
    };
    // Byte 0 is the ID length; 40 bytes of ID cannot fit in the 18 bytes kept.
    cases[7].file[0] = 40;  // an ID longer than the file
    expectRefusals(cases, "x.tga", &KesTexture::loadTGA, header);
}

TEST(LoadTGADeathTest, UnknownImageTypeEndsTheProcess)
{
    ScratchDir scratch;
    Bytes grey = tgaHeader(3, 1, 1, 8);
    grey.push_back(0);
    writeBinaryFile("grey.tga", grey);
    // EXPECT_EXIT runs the read in a child process; the err.txt the child writes stays in the
    // scratch directory for the check below.
    EXPECT_EXIT(
        {
            CapturingTexture texture;
            texture.loadTGA("grey.tga");
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(errLog(), "Error KesTexture::loadTGA \n\tunknown file type 3\n");
}

// ---- SGI --------------------------------------------------------------------

TEST(LoadRGB, VerbatimAndRunLengthChannelsInterleave)
{
    ScratchDir scratch;
    const int w = 5, h = 3;
    std::vector<Bytes> planes;
    for (unsigned c = 0; c < 4; ++c) {
        Bytes plane = randomBytes(w * h, 40 + c, 4);  // few values: runs appear
        planes.push_back(plane);
    }
    // One-channel files repeat plane 0 in every output channel; the others take plane c.
    auto interleave = [&](int channels, int outChannels) {
        Bytes out;
        for (int i = 0; i < w * h; ++i)
            for (int c = 0; c < outChannels; ++c)
                out.push_back(planes[channels == 1 ? 0 : c][i]);
        return out;
    };
    struct Case {
        int channels;
        bool runLength;
        bool reversed;
        GLenum format;
        GLint components;
        int outChannels;
    };
    // A one-channel verbatim file comes out as RGB with the grey value copied into each channel,
    // while a one-channel run-length file stays luminance.
    for (Case c : {Case{1, false, false, GL_RGB, GL_RGB, 3}, Case{3, false, false, GL_RGB, GL_RGB, 3},
                   Case{4, false, false, GL_RGBA, GL_RGBA, 4},
                   Case{1, true, false, GL_LUMINANCE, GL_LUMINANCE8, 1},
                   Case{3, true, true, GL_RGB, GL_RGB, 3}, Case{4, true, false, GL_RGBA, GL_RGBA, 4}}) {
        SCOPED_TRACE(testing::Message() << c.channels << (c.runLength ? " rle" : " verbatim"));
        std::vector<Bytes> used(planes.begin(), planes.begin() + c.channels);
        Bytes file = c.runLength ? sgiRunLength(w, h, used, c.reversed) : sgiVerbatim(w, h, used);
        Decoded d;
        decode(d, file, "x.rgb", &KesTexture::loadRGB);
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.texture.format, c.format);
        EXPECT_EQ(d.texture.components, c.components);
        EXPECT_EQ(d.texture.pixels, interleave(c.channels, c.outChannels));
    }
}

TEST(LoadRGB, AZeroCountEndsTheRowAndLeavesItBlack)
{
    ScratchDir scratch;
    Bytes file = sgiHeader(1, 4, 1, 1);
    // The 512-byte header plus one 4-byte start and one 4-byte length put the row at 520.
    const uint8_t table[] = {0, 0, 2, 8, 0, 0, 0, 4};  // start 520, length 4
    file.insert(file.end(), table, table + 8);
    // 0x02 repeats 9 twice, then the count 0 ends the row, so the last two pixels stay 0.
    file.insert(file.end(), {0x02, 9, 0x00, 0x00});
    Decoded d;
    decode(d, file, "z.sgi", &KesTexture::loadRGB);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.texture.pixels, (Bytes{9, 9, 0, 0}));
}

TEST(LoadRGB, HeaderChecksAndDamagedFiles)
{
    const std::string header = "Error KesTexture::loadRGB \n";
    const Bytes good = sgiVerbatim(2, 2, {Bytes(4, 1)});
    auto with = [&](size_t offset, std::initializer_list<uint8_t> values) {
        Bytes file = good;
        std::copy(values.begin(), values.end(), file.begin() + long(offset));
        return file;
    };
    Bytes rle = sgiRunLength(2, 2, {Bytes(4, 1)});
    Bytes farOffset = rle;
    // Byte 512 is the high byte of the first row's big-endian start offset, so that row now starts
    // far beyond the end of the file.
    farOffset[512] = 0x7F;
    Bytes openRun = rle;
    openRun.resize(openRun.size() - 3);  // the last row ends mid-packet
    // The cases set these header fields: magic at byte 0 (DA 01 is 474, that is 0x01DA,
    // byte-swapped), storage at 2, bytes per channel at 3, height at 8, channel count at 10 and
    // colour map type at 104; the 515-byte file ends inside the offset table.
    std::vector<Refusal> cases = {
        {"missing", {}, "\tfile not found: x.rgb\n"},
        {"byte-swapped magic", with(0, {0xDA, 0x01}), "\tmagic!=474\n"},
        {"storage 2", with(2, {2}), "\tformat>1\n"},
        {"bpc 2", with(3, {2}), "\tbpc==2 not supported\n"},
        {"zsize 5", with(10, {0, 5}), "\tzsize>4\n"},
        {"colour map", with(104, {0, 0, 0, 1}), "\tcolormap!=0\n"},
        {"zsize 2", with(10, {0, 2}), "\tzsize not supported: 2\n"},
        {"zsize 0", with(10, {0, 0}), "\tzsize not supported: 0\n"},
        {"zero height", with(8, {0, 0}), "\timage size not supported: 2 x 0\n"},
        {"short planes", Bytes(good.begin(), good.end() - 1), "\tfile truncated: x.rgb\n"},
        {"short header", Bytes(good.begin(), good.begin() + 300), "\tfile truncated: x.rgb\n"},
        {"short table", Bytes(rle.begin(), rle.begin() + 515), "\tfile truncated: x.rgb\n"},
        {"offset past the end", farOffset, "\tfile truncated: x.rgb\n"},
        {"row past the end", openRun, "\tfile truncated: x.rgb\n"},
    };
    expectRefusals(cases, "x.rgb", &KesTexture::loadRGB, header);
}

// ---- GIF --------------------------------------------------------------------

namespace {

Bytes greyTable(int entries)
{
    Bytes table;
    for (int i = 0; i < entries; ++i)
        table.insert(table.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    return table;
}

// Expected RGB rows bottom-up for top-first indices and a grey table.
Bytes greyBottomUp(const std::vector<int>& indices, int width, int height)
{
    Bytes top;
    for (int i : indices)
        top.insert(top.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    return flipRows(top, width, height, 3);
}

}  // namespace

TEST(LoadGIF, HandPackedCodesIncludingTheEntryBeingMade)
{
    ScratchDir scratch;
    EXPECT_EQ(packCodes({{4, 3}, {1, 3}}), Bytes{0x0C});  // low six bits of 0x8C
    struct Case {
        const char* what;
        int width, height;
        Bytes data;
        std::vector<int> pixels;
    };
    // With code size 2, clear is 4, end is 5 and codes start 3 bits wide, read from the low bit
    // up. 0x8C, 0x5C give 4, 1, 2, 6, 5, where 6 is the entry 1, 2 built from the previous two
    // codes, so the pixels are 1, 2, 1, 2. 0x8C, 0x0B give 4, 1, 6, 5, where 6 is the entry still
    // being made, 1 followed by its own first value, which gives 1, 1, 1.
    for (const Case& c : {Case{"2x2", 2, 2, {0x8C, 0x5C}, {1, 2, 1, 2}},
                          Case{"KwKwK", 3, 1, {0x8C, 0x0B}, {1, 1, 1}}}) {
        SCOPED_TRACE(c.what);
        Bytes file = gifFile(c.width, c.height, greyTable(4), {}, 2, c.data);
        Decoded d;
        decode(d, file, "x.gif", &KesTexture::loadGIF);
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.texture.pixels, greyBottomUp(c.pixels, c.width, c.height));
        EXPECT_EQ(d.texture.pixels, stbBottomUp(file, 3));
    }
}

TEST(LoadGIF, ReferenceEncodedImagesDecodeExactly)
{
    ScratchDir scratch;
    const int w = 97, h = 61;
    std::mt19937 random(5);
    std::vector<int> noisy, smooth;
    for (int i = 0; i < w * h; ++i) {
        noisy.push_back(int(random() % 256));
        // smooth climbs slowly with i / 7 and wobbles by i % 3, so the encoder finds repeats.
        smooth.push_back((i / 7 + i % 3) % 256);
    }
    const Bytes table = randomBytes(256 * 3, 6);
    auto expected = [&](const std::vector<int>& indices) {
        Bytes top;
        for (int i : indices)
            top.insert(top.end(), table.begin() + 3 * i, table.begin() + 3 * i + 3);
        return flipRows(top, w, h, 3);
    };
    struct Case {
        const char* what;
        const std::vector<int>& indices;
        bool neverClear;
        size_t blockSize;
    };
    // Over 4096 codes: the width grows to 12 and the table fills up; one
    // encoder clears then, the other goes on with a full table.
    for (const Case& c : {Case{"noise, clears", noisy, false, 255}, Case{"noise, no clear", noisy, true, 255},
                          Case{"smooth, 1-byte blocks", smooth, false, 1}}) {
        SCOPED_TRACE(c.what);
        // Code size 8 goes with the full 256-entry table; the block size sets how the code stream
        // is split into data blocks.
        Bytes file = gifFile(w, h, table, {}, 8, lzwEncode(c.indices, 8, c.neverClear), c.blockSize);
        Decoded d;
        decode(d, file, "x.gif", &KesTexture::loadGIF);
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.texture.pixels, expected(c.indices));
        EXPECT_EQ(d.texture.pixels, stbBottomUp(file, 3));
    }
}

TEST(LoadGIF, TablesAndRowOrder)
{
    ScratchDir scratch;
    // 1 x 2: the top pixel is index 1, the bottom one index 2.
    Decoded flip;
    // Index 1 is the top row, so after the flip to bottom-up the output starts with grey 2.
    decode(flip, gifFile(1, 2, greyTable(4), {}, 2, lzwEncode({1, 2}, 2)), "f.gif", &KesTexture::loadGIF);
    ASSERT_EQ(flip.result, 0);
    EXPECT_EQ(flip.texture.pixels, (Bytes{2, 2, 2, 1, 1, 1}));

    const Bytes local = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
    Decoded both;
    // The local table wins over the 256-entry global one, so indices 3, 2, 1, 0 read the 40s, 30s,
    // 20s and 10s.
    decode(both, gifFile(4, 1, greyTable(256), local, 2, lzwEncode({3, 2, 1, 0}, 2)), "l.gif",
           &KesTexture::loadGIF);
    ASSERT_EQ(both.result, 0);
    EXPECT_EQ(both.texture.pixels, (Bytes{40, 41, 42, 30, 31, 32, 20, 21, 22, 10, 11, 12}));

    // Indices beyond a 4-entry table read black instead of past the table.
    Decoded beyond;
    decode(beyond, gifFile(2, 1, {}, greyTable(4) , 8, lzwEncode({3, 200}, 8)), "b.gif", &KesTexture::loadGIF);
    ASSERT_EQ(beyond.result, 0);
    EXPECT_EQ(beyond.texture.pixels, (Bytes{3, 3, 3, 0, 0, 0}));

    // Data that end early leave the remaining pixels black.
    Bytes cut = gifFile(4, 1, greyTable(4), {}, 2, packCodes({{4, 3}, {3, 3}}));
    Decoded partial;
    decode(partial, cut, "c.gif", &KesTexture::loadGIF);
    ASSERT_EQ(partial.result, 0);
    EXPECT_EQ(partial.texture.pixels, (Bytes{3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(LoadGIF, RefusesWhatItCannotRead)
{
    const std::string header = "Error KesTexture::loadGIF \n";
    const Bytes good = gifFile(2, 2, greyTable(4), {}, 2, {0x8C, 0x5C});
    Bytes v89 = good;
    // Setting byte 4 to 9 makes the version 89a, which the reader refuses.
    v89[4] = '9';
    Bytes noTables = gifFile(2, 2, {}, {}, 2, {0x8C, 0x5C});
    Bytes bigCode = good;
    bigCode[good.size() - 6] = 12;  // the minimum code size byte
    Bytes zeroSize = good;
    // The image descriptor follows the 13-byte header and the 12-byte table; its width lies 5
    // bytes in, past the separator and the left and top positions.
    zeroSize[13 + 12 + 5] = 0, zeroSize[13 + 12 + 6] = 0;  // image width 0
    // The file ends right after the global table.
    Bytes noSeparator(good.begin(), good.begin() + 13 + 12);
    // Unprintable signature bytes show as ? in the message; the short global table case stops 3
    // bytes into the 12.
    std::vector<Refusal> cases = {
        {"missing", {}, "\tfile not found: x.gif\n"},
        {"89a", v89, "\tunsopported gif format GIF89a\n"},
        {"short signature", {'G', 'I', 'F'}, "\tunsopported gif format GIF\n"},
        {"control bytes", {'G', 'I', 'F', '\n', 0, 'a', 0}, "\tunsopported gif format GIF??a\n"},
        {"no tables", noTables, "\tno color map defined\n"},
        {"code size 12", bigCode, "\tunsupported lzw code size 12\n"},
        {"zero width", zeroSize, "\timage size not supported: 0 x 2\n"},
        {"no image separator", noSeparator, "\tfile truncated: x.gif\n"},
        {"short global table", Bytes(good.begin(), good.begin() + 16), "\tfile truncated: x.gif\n"},
    };
    expectRefusals(cases, "x.gif", &KesTexture::loadGIF, header);
}

// ---- JPEG marker report -----------------------------------------------------

TEST(LoadJPG, ReportsMarkersAndRefusesOtherFiles)
{
    ScratchDir scratch;
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 72, 0, 72, 0, 0,
                  0xFF, 0xFE, 0, 7, 'h', 'e', 'l', 'l', 'o',
                  0xFF, 0xDB, 0, 4, 0, 0,
                  0xFF, 0xC0, 0, 200};  // segment longer than the file
    writeBinaryFile("x.jpg", jpeg);
    CapturingTexture texture;
    // The report still returns 0 and creates no texture; it goes to rep.txt and ends with the
    // truncated segment.
    EXPECT_EQ(texture.loadJPG("x.jpg"), 0);
    EXPECT_EQ(texture.calls, 0);
    // Version bytes 1, 1 read as 1.01, and density bytes 0, 72 read as 72.
    EXPECT_EQ(readTextFile("rep.txt"), "start\nJFIF version 1.01\nunits 1\ndensity 72 x 72\n"
                                       "thumbnail 0 x 0\ncomment: hello\nmarker DB length 4\n"
                                       "marker C0: segment truncated\n");
    // A file that starts like PNG is not JPEG data and is refused with 1.
    writeBinaryFile("y.jpg", {0x89, 'P', 'N', 'G'});
    EXPECT_EQ(texture.loadJPG("y.jpg"), 1);
    EXPECT_EQ(errLog(), "Error KesTexture::loadJPG \n\tnot jpg data file\n");
}
