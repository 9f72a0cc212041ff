/*
 * Builds image files byte by byte for the texture-reader tests: BMP in 24-bit and indexed forms,
 * TGA headers, SGI files stored verbatim or run-length encoded, and GIF with its own LZW encoder
 * and bit packer. BMP, TGA and GIF fields go through the little-endian put16/put32, and SGI fields
 * through the big-endian variants. CapturingTexture records what a reader passes to createTexture,
 * loadFrom writes the bytes to the working directory and calls one reader method on that texture,
 * and mutateBytes plus fuzzIterations drive the randomised runs.
 */
#include "ImageFixtures.h"

#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <map>

// Keeps only the most recent image and counts the calls. It copies width * height * bytesPerPixel
// bytes, or none when pixels is null, and always reports success with 0.
int CapturingTexture::createTexture(const KesImage& image)
{
    ++calls;
    width = image.width;
    height = image.height;
    components = image.components;
    format = image.format;
    size_t bytes = image.pixels ? size_t(image.width) * image.height * image.bytesPerPixel() : 0;
    pixels.assign(image.pixels, image.pixels + bytes);
    return 0;
}

// Writes the low 16 bits of v, low byte first; put32 writes two such halves, low half first.
static void put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

static void put32(Bytes& out, uint32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}

// The same as put16, but high byte first, as SGI headers need.
static void put16be(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

static void put32be(Bytes& out, uint32_t v)
{
    put16be(out, v >> 16);
    put16be(out, v);
}

// Writes the 14-byte file header and the start of the info header: size, width, height, 1 plane
// and bit count. The file size is offset plus dataBytes, with offset = 14 + infoSize + tableBytes;
// for a 24-bit image with a 40-byte info header the pixel data starts at 54.
Bytes bmpHeaders(int width, int height, int bitsPerPixel, uint32_t infoSize, size_t tableBytes,
                 size_t dataBytes)
{
    Bytes out = {'B', 'M'};
    uint32_t offset = 14 + infoSize + uint32_t(tableBytes);
    put32(out, offset + uint32_t(dataBytes));
    put32(out, 0);
    put32(out, offset);
    put32(out, infoSize);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);
    put16(out, uint32_t(bitsPerPixel));
    out.resize(14 + infoSize, 0);  // compression 0 and the unused fields
    return out;
}

// Stored bytes of one row of bits-per-pixel data.
static size_t bmpRowBytes(int width, int bits, bool padded)
{
    // Rounds the row up to whole bytes, then to a multiple of 4 when padded. For example, 3 pixels
    // at 24 bits take 9 bytes, padded to 12; 5 pixels at 1 bit take 1 byte, padded to 4.
    size_t bytes = (size_t(width) * bits + 7) / 8;
    return padded ? (bytes + 3) / 4 * 4 : bytes;
}

// Swaps each RGB triple to BGR and stores the first width pixels first, which a BMP with positive
// height shows as its bottom row. A trailing partial triple is ignored, and pixels that rgb does
// not cover stay zero.
Bytes bmp24(int width, int height, const Bytes& rgb, bool padded)
{
    const size_t stride = bmpRowBytes(width, 24, padded);
    Bytes data(stride * size_t(height), 0);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        size_t pixel = i / 3;
        uint8_t* at = data.data() + (pixel / size_t(width)) * stride + (pixel % size_t(width)) * 3;
        at[0] = rgb[i + 2];
        at[1] = rgb[i + 1];
        at[2] = rgb[i];
    }
    Bytes out = bmpHeaders(width, height, 24, 40, 0, data.size());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes bmpIndexed(int width, int height, int bits, const Bytes& paletteRgb, const std::vector<int>& indices,
                 bool padded)
{
    // The palette always has 2^bits entries of B, G, R, 0; entries paletteRgb lacks are black.
    size_t entries = size_t(1) << bits;
    const size_t stride = bmpRowBytes(width, bits, padded);
    // Packed rows run on bit by bit across row ends; padded rows start on
    // their own 4-byte boundary.
    size_t dataBytes = padded ? stride * size_t(height) : (indices.size() * bits + 7) / 8;
    Bytes out = bmpHeaders(width, height, bits, 40, entries * 4, dataBytes);
    for (size_t e = 0; e < entries; ++e) {
        bool known = 3 * e + 2 < paletteRgb.size();
        out.push_back(known ? paletteRgb[3 * e + 2] : 0);
        out.push_back(known ? paletteRgb[3 * e + 1] : 0);
        out.push_back(known ? paletteRgb[3 * e] : 0);
        out.push_back(0);
    }
    Bytes data(dataBytes, 0);
    int perByte = 8 / bits;
    for (size_t i = 0; i < indices.size(); ++i) {
        size_t row = i / size_t(width), column = i % size_t(width);
        size_t bit = padded ? row * stride * 8 + column * bits : i * bits;
        // The shift puts the first index of each byte in its high bits. At 4 bits, slot 0 shifts
        // by 4 and slot 1 by 0; at 1 bit, slot 0 shifts by 7. Since stride * 8 is a multiple of
        // bits, bit / bits % perByte gives the slot for padded rows too.
        data[bit / 8] |= uint8_t(indices[i] << (8 - bits * (1 + int(bit / bits % perByte))));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The 18 header bytes are, in order: id length, map type, image type, first map entry 0, map
// length, map entry bits, origin (0, 0), width, height, depth and descriptor. idLength bytes of
// 'i' follow as the image id.
Bytes tgaHeader(int imageType, int width, int height, int depth, int descriptor, int mapType,
                int mapLength, int mapBits, int idLength)
{
    Bytes out = {uint8_t(idLength), uint8_t(mapType), uint8_t(imageType)};
    put16(out, 0);
    put16(out, uint32_t(mapLength));
    out.push_back(uint8_t(mapBits));
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(width));
    put16(out, uint32_t(height));
    out.push_back(uint8_t(depth));
    out.push_back(uint8_t(descriptor));
    out.resize(out.size() + idLength, 'i');
    return out;
}

// Storage is 0 in sgiVerbatim and 1 in sgiRunLength. One byte per channel, 2 dimensions for one
// channel and 3 otherwise, and a value range of 0 to 255; zero fill then takes the header to 512
// bytes.
Bytes sgiHeader(int storage, int width, int height, int channels)
{
    Bytes out = {0x01, 0xDA, uint8_t(storage), 1};
    put16be(out, channels == 1 ? 2 : 3);
    put16be(out, uint32_t(width));
    put16be(out, uint32_t(height));
    put16be(out, uint32_t(channels));
    put32be(out, 0);
    put32be(out, 255);
    out.resize(512, 0);  // dummy, name, colour map 0, padding
    return out;
}

// Each plane is height * width bytes, and the planes are written one channel after another.
Bytes sgiVerbatim(int width, int height, const std::vector<Bytes>& planes)
{
    Bytes out = sgiHeader(0, width, height, int(planes.size()));
    for (const Bytes& plane : planes)
        out.insert(out.end(), plane.begin(), plane.end());
    return out;
}

// One row as packets: runs of equal bytes repeat, the rest copies.
static Bytes sgiRow(const uint8_t* row, int width)
{
    Bytes out;
    int x = 0;
    // A run of 3 or more equal bytes, at most 127, becomes a count byte and a value. Otherwise a
    // literal packet 0x80 | n copies n bytes, stopping before the next triple. For example, {5, 5,
    // 5, 5, 1, 2} becomes 04 05 82 01 02, and the 0 pushed after the loop ends the row.
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 127 && row[x + run] == row[x])
            ++run;
        if (run >= 3) {
            out.push_back(uint8_t(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        int copy = 0;
        while (x + copy < width && copy < 127 &&
               !(x + copy + 2 < width && row[x + copy] == row[x + copy + 1] &&
                 row[x + copy] == row[x + copy + 2]))
            ++copy;
        if (copy == 0)
            copy = 1;
        out.push_back(uint8_t(0x80 | copy));
        out.insert(out.end(), row + x, row + x + copy);
        x += copy;
    }
    out.push_back(0);
    return out;
}

// Rows are indexed by channel * height + row, and both offset tables are built in that order. When
// reversed is set, the encoded rows are laid out in the file last first, so a reader has to follow
// the start table rather than read the rows in sequence.
Bytes sgiRunLength(int width, int height, const std::vector<Bytes>& planes, bool reversed)
{
    int channels = int(planes.size());
    size_t rows = size_t(height) * channels;
    Bytes out = sgiHeader(1, width, height, channels);
    std::vector<Bytes> encoded(rows);
    for (int c = 0; c < channels; ++c)
        for (int r = 0; r < height; ++r)
            encoded[size_t(c) * height + r] = sgiRow(planes[c].data() + size_t(r) * width, width);
    std::vector<uint32_t> start(rows), length(rows);
    // The row data starts after the 512-byte header and two tables of 4 bytes per row. With 1
    // channel and 2 rows, the first row starts at 528.
    uint32_t offset = uint32_t(512 + rows * 8);
    for (size_t k = 0; k < rows; ++k) {
        size_t i = reversed ? rows - 1 - k : k;
        start[i] = offset;
        length[i] = uint32_t(encoded[i].size());
        offset += length[i];
    }
    for (uint32_t s : start)
        put32be(out, s);
    for (uint32_t l : length)
        put32be(out, l);
    for (size_t k = 0; k < rows; ++k) {
        const Bytes& row = encoded[reversed ? rows - 1 - k : k];
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Returns the table-present bit plus the smallest size field whose table of 2^(bits+1) entries
// holds all given colours. 2 colours give 0x80; 3 or 4 colours give 0x81. The table bytes are
// written as given, without filling up to that size.
static int tableFlags(const Bytes& table)
{
    if (table.empty())
        return 0;
    int entries = int(table.size() / 3);
    int bits = 0;
    while ((2 << bits) < entries)
        ++bits;
    return 0x80 | bits;
}

// Lays out a GIF87a with a logical screen of the image's size, then the global table, one image
// descriptor at (0, 0) with its local table, the minimum code size, the data in length-prefixed
// sub-blocks, an empty block and the trailer. blockSize must be between 1 and 255 for the loop to
// advance and each length to fit its byte.
Bytes gifFile(int width, int height, const Bytes& globalTable, const Bytes& localTable,
              int minCodeSize, const Bytes& lzwData, size_t blockSize)
{
    Bytes out = {'G', 'I', 'F', '8', '7', 'a'};
    put16(out, uint32_t(width));
    put16(out, uint32_t(height));
    out.push_back(uint8_t(tableFlags(globalTable)));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), globalTable.begin(), globalTable.end());
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(width));
    put16(out, uint32_t(height));
    out.push_back(uint8_t(tableFlags(localTable)));
    out.insert(out.end(), localTable.begin(), localTable.end());
    out.push_back(uint8_t(minCodeSize));
    for (size_t i = 0; i < lzwData.size(); i += blockSize) {
        size_t n = std::min(blockSize, lzwData.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), lzwData.begin() + long(i), lzwData.begin() + long(i + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

// Packs the codes least significant bit first, each at its own width. For example, (4, 3), (5, 3),
// (1, 3) fill 9 bits with 108, which gives the bytes 0x6C and then 0x00. Fewer than 8 bits are
// left over before each code, so a code of up to 12 bits fits in the 32-bit buffer.
Bytes packCodes(const std::vector<std::pair<int, int>>& codes)
{
    Bytes out;
    uint32_t bits = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        bits |= uint32_t(code) << count;
        count += width;
        while (count >= 8) {
            out.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        out.push_back(uint8_t(bits));
    return out;
}

// The clear code is 2^m, the end code is clear + 1, and new strings take codes from end + 1 on.
// The width grows once next passes 2^width, up to 12 bits. With m = 2, the pixels {1, 1, 1, 1}
// give the codes 4, 1, 6, 1, 5, all 3 bits wide. An empty input gives only the clear and end
// codes.
Bytes lzwEncode(const std::vector<int>& indices, int m, bool neverClear)
{
    const int clear = 1 << m;
    const int end = clear + 1;
    std::vector<std::pair<int, int>> codes;
    std::map<std::pair<int, int>, int> table;  // (prefix code, pixel) -> code
    int width = m + 1;
    int next = end + 1;
    codes.push_back({clear, width});
    int current = -1;
    for (int pixel : indices) {
        if (current < 0) {
            current = pixel;
            continue;
        }
        auto found = table.find({current, pixel});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        codes.push_back({current, width});
        if (next < 4096) {
            table[{current, pixel}] = next++;
            if (next > (1 << width) && width < 12)
                ++width;
        } else if (!neverClear) {
            codes.push_back({clear, width});
            table.clear();
            width = m + 1;
            next = end + 1;
        }
        current = pixel;
    }
    if (current >= 0)
        codes.push_back({current, width});
    codes.push_back({end, width});
    return packCodes(codes);
}

std::string errLog() { return readTextFile("err.txt"); }

// The reader is a pointer to a KesTexture member, called on the capturing texture with the
// relative file name just written.
int loadFrom(const Bytes& bytes, const char* name, int (KesTexture::*reader)(const char*),
             CapturingTexture& texture)
{
    writeBinaryFile(name, bytes);
    return (texture.*reader)(name);
}

// The variable overrides the count only when it parses to a positive number; otherwise fallback is
// used.
int fuzzIterations(int fallback)
{
    const char* text = std::getenv("KES_FUZZ_ITERATIONS");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : fallback;
}

// Makes one to four edits, each of one kind: a bit flip, a value from the small table, a random
// byte, a truncation at the chosen position, the insertion of 1 to 8 copies of one random byte, or
// the removal of up to 16 bytes. When the input is empty the position is 0, so only insertion
// changes it. The same generator state always yields the same result.
Bytes mutateBytes(const Bytes& seed, std::mt19937& random)
{
    Bytes out = seed;
    int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
        size_t at = out.empty() ? 0 : random() % out.size();
        switch (random() % 6) {
        case 0:
            if (!out.empty())
                out[at] ^= uint8_t(1u << (random() % 8));
            break;
        case 1: {
            static const uint8_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x2C, 0x20, 0x10};
            if (!out.empty())
                out[at] = interesting[random() % sizeof interesting];
            break;
        }
        case 2:
            if (!out.empty())
                out[at] = uint8_t(random());
            break;
        case 3:
            out.resize(at);  // truncation
            break;
        case 4:
            out.insert(out.begin() + long(at), size_t(1 + random() % 8), uint8_t(random()));
            break;
        default:
            if (out.size() > 1)
                out.erase(out.begin() + long(at), out.begin() + long(std::min(out.size(), at + 1 + random() % 16)));
            break;
        }
    }
    return out;
}
