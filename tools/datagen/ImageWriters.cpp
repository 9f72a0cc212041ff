/*
 * Serialises Picture pixels, or GIF colour indices, into BMP, TGA, SGI and GIF87a layouts,
 * building each file in a ByteBuffer and passing it to writeFileBytes. Each writer first checks
 * its input shape and then writes a fixed header field by field. The pixel data follows in the
 * format's own row and channel order. The run-length helpers encode one row at a time, and
 * GifCodeStream packs 9-bit codes into bytes, least significant bit first.
 */
#include "ImageWriters.h"

#include "ByteBuffer.h"

#include <stdexcept>

namespace {

// Returns as soon as the channel count matches an allowed value; otherwise it throws an error that
// names the path.
void requireChannels(const Picture& p, std::initializer_list<int> allowed, const std::string& path)
{
    for (int c : allowed)
        if (p.channels() == c)
            return;
    throw std::runtime_error("unsupported channel count for " + path);
}

// One pixel of a row in the file's channel order (BGR or BGRA for TGA).
std::vector<uint8_t> tgaPixel(const Picture& p, int x, int y)
{
    const uint8_t* s = p.at(x, y);
    if (p.channels() == 4)
        return {s[2], s[1], s[0], s[3]};
    return {s[2], s[1], s[0]};
}

void appendTgaRunLengthRow(ByteBuffer& out, const Picture& p, int y)
{
    const int w = p.width();
    int x = 0;
    while (x < w) {
        int run = 1;
        // A run grows while the next pixel equals the first. It stops at 128 because the packet
        // header holds run - 1 in 7 bits.
        while (x + run < w && run < 128 && tgaPixel(p, x + run, y) == tgaPixel(p, x, y))
            ++run;
        if (run >= 2) {
            // A run packet has its high bit set and run - 1 in the low bits, followed by one
            // pixel. For example, 5 equal pixels give 0x84 and then the pixel.
            out.u8(0x80 | (run - 1));
            auto px = tgaPixel(p, x, y);
            out.bytes(px.data(), px.size());
            x += run;
            continue;
        }
        // Literal packet: up to the next pair of equal pixels.
        int count = 1;
        // The literal packet stops before a pair of equal pixels, so that pair can start a run
        // packet on the next pass. A lone final pixel joins the literal.
        while (x + count < w && count < 128 &&
               !(x + count + 1 < w && tgaPixel(p, x + count, y) == tgaPixel(p, x + count + 1, y)))
            ++count;
        // A literal header holds count - 1 with the high bit clear.
        out.u8(count - 1);
        for (int i = 0; i < count; ++i) {
            auto px = tgaPixel(p, x + i, y);
            out.bytes(px.data(), px.size());
        }
        x += count;
    }
}

// One SGI row: runs of equal bytes as (count, value), others as literal
// packets (0x80 | count, bytes...), closed by a 0 byte.
std::vector<uint8_t> sgiRunLengthRow(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out;
    size_t x = 0, n = row.size();
    while (x < n) {
        size_t run = 1;
        // SGI counts fit in 7 bits, so a run stops at 127. Runs shorter than 3 go into literal
        // packets instead.
        while (x + run < n && run < 127 && row[x + run] == row[x])
            ++run;
        if (run >= 3) {
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        size_t count = 0;
        // The literal packet ends before three equal bytes, which the next pass then packs as a
        // run.
        while (x + count < n && count < 127 &&
               !(x + count + 2 < n && row[x + count] == row[x + count + 1] && row[x + count] == row[x + count + 2]))
            ++count;
        out.push_back(static_cast<uint8_t>(0x80 | count));
        out.insert(out.end(), row.begin() + static_cast<long>(x), row.begin() + static_cast<long>(x + count));
        x += count;
    }
    // A zero count ends the row.
    out.push_back(0);
    return out;
}

class GifCodeStream {
public:
    // Places the code's bits above the pending ones and moves each completed byte to the output.
    // At most 7 bits stay pending, so a 9-bit code still fits in the 32-bit accumulator.
    void put(int code, int width)
    {
        bits |= static_cast<uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            bytes.push_back(static_cast<uint8_t>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    // Pads the last partial byte with zero bits and resets the bit state. The collected bytes stay
    // in the stream after they are returned.
    std::vector<uint8_t> finish()
    {
        if (count > 0)
            bytes.push_back(static_cast<uint8_t>(bits & 0xFF));
        bits = 0;
        count = 0;
        return bytes;
    }

private:
    uint32_t bits = 0;
    int count = 0;
    std::vector<uint8_t> bytes;
};

} // namespace

void writeBmp(const std::string& path, const Picture& picture)
{
    requireChannels(picture, {3}, path);
    const int w = picture.width(), h = picture.height();
    if (w % 4 != 0)
        throw std::runtime_error("BMP width must be a multiple of 4: " + path);
    // Rows are packed with no padding. Because the width is a multiple of 4, w * 3 is also a
    // multiple of 4.
    const uint32_t imageSize = static_cast<uint32_t>(w) * h * 3;
    ByteBuffer out;
    out.text("BM");
    // The file size is the pixel bytes plus the 14-byte file header and the 40-byte info header.
    // The pixel data starts at offset 54.
    out.le32(imageSize + 54);
    out.le32(0);
    out.le32(54);
    out.le32(40);
    out.le32(w);
    out.le32(h);
    out.le16(1);
    out.le16(24);
    out.le32(0);
    out.le32(imageSize);
    out.le32(3780);
    out.le32(3780);
    out.le32(0);
    out.le32(0);
    // Rows are written bottom first, with each pixel's bytes in B, G, R order.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = picture.at(x, y);
            out.u8(p[2]);
            out.u8(p[1]);
            out.u8(p[0]);
        }
    writeFileBytes(path, out.data);
}

void writeTga(const std::string& path, const Picture& picture, TgaStorage storage, TgaRowOrder order)
{
    requireChannels(picture, {3, 4}, path);
    const int w = picture.width(), h = picture.height();
    const bool topFirst = order == TgaRowOrder::TopFirst;
    ByteBuffer out;
    out.u8(0);                                          // no image ID
    out.u8(0);                                          // no colour map
    // Type 10 is run-length true colour and type 2 is uncompressed. The colour-map fields that
    // follow stay zero.
    out.u8(storage == TgaStorage::RunLength ? 10 : 2);  // true colour
    out.le16(0);
    out.le16(0);
    out.u8(0);
    out.le16(0);
    out.le16(0);
    out.le16(w);
    out.le16(h);
    out.u8(picture.channels() * 8);
    // Bit 5 marks rows stored top first. The value 8 in the low bits declares the alpha bits of
    // 32-bit pixels.
    out.u8((topFirst ? 0x20 : 0x00) | (picture.channels() == 4 ? 8 : 0));
    for (int i = 0; i < h; ++i) {
        int y = topFirst ? i : h - 1 - i;
        if (storage == TgaStorage::RunLength) {
            appendTgaRunLengthRow(out, picture, y);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            auto px = tgaPixel(picture, x, y);
            out.bytes(px.data(), px.size());
        }
    }
    writeFileBytes(path, out.data);
}

void writeSgi(const std::string& path, const Picture& picture, SgiStorage storage)
{
    requireChannels(picture, {1, 3, 4}, path);
    const int w = picture.width(), h = picture.height(), z = picture.channels();
    ByteBuffer out;
    // 474 is the SGI magic number. Every SGI field is big-endian. The next fields are the storage
    // flag, one byte per channel, and a dimension of 2 for a single channel or 3 for several.
    out.be16(474);
    out.u8(storage == SgiStorage::RunLength ? 1 : 0);
    out.u8(1);
    out.be16(z == 1 ? 2 : 3);
    out.be16(w);
    out.be16(h);
    out.be16(z);
    // These fields give a pixel range of 0..255, four dummy bytes, an 80-byte name and a colour
    // map field. The padding then fills the header out to 512 bytes.
    out.be32(0);
    out.be32(255);
    out.zeros(4);
    out.zeros(80);
    out.be32(0);
    out.zeros(404);

    auto row = [&](int channel, int fileRow) {
        std::vector<uint8_t> r(static_cast<size_t>(w));
        int y = h - 1 - fileRow;  // file rows run bottom to top
        for (int x = 0; x < w; ++x)
            r[x] = picture.at(x, y)[channel];
        return r;
    };

    if (storage == SgiStorage::Verbatim) {
        for (int c = 0; c < z; ++c)
            for (int r = 0; r < h; ++r) {
                auto bytes = row(c, r);
                out.bytes(bytes.data(), bytes.size());
            }
        writeFileBytes(path, out.data);
        return;
    }

    // Run-length files follow the header with a start-offset table and then a length table, each
    // with one 4-byte entry per row of each channel, indexed channel * h + row. Both tables are
    // reserved as zeros and patched as each row is packed.
    const size_t tableEntries = static_cast<size_t>(h) * z;
    const size_t startTable = out.size();
    out.zeros(tableEntries * 4);
    const size_t lengthTable = out.size();
    out.zeros(tableEntries * 4);
    for (int c = 0; c < z; ++c)
        for (int r = 0; r < h; ++r) {
            auto packed = sgiRunLengthRow(row(c, r));
            size_t index = static_cast<size_t>(c) * h + r;
            // The offset is the absolute file position of this row's packed bytes, which is the
            // buffer size before they are appended.
            out.patchBe32(startTable + index * 4, static_cast<uint32_t>(out.size()));
            out.patchBe32(lengthTable + index * 4, static_cast<uint32_t>(packed.size()));
            out.bytes(packed.data(), packed.size());
        }
    writeFileBytes(path, out.data);
}

void writeGif87a(const std::string& path, int width, int height, const std::vector<uint8_t>& indices,
                 const Palette& palette)
{
    if (indices.size() != static_cast<size_t>(width) * height)
        throw std::runtime_error("GIF index count does not match its size: " + path);
    ByteBuffer out;
    out.text("GIF87a");
    out.le16(width);
    out.le16(height);
    out.u8(0xF7);  // global table of 256 entries, 8 bits of colour resolution
    out.u8(0);
    out.u8(0);
    // A Palette always has 256 entries, matching the table size declared in the flags byte.
    for (const auto& entry : palette)
        out.bytes(entry.data(), 3);
    out.u8(0x2C);
    out.le16(0);
    out.le16(0);
    out.le16(width);
    out.le16(height);
    out.u8(0);  // no local table, not interlaced

    const int minCodeSize = 8, clearCode = 256, endCode = 257;
    // After a clear, the decoder's next table entry is 258, and each literal except the first adds
    // one entry. So 254 literals end with the next entry at 511, and codes still fit in 9 bits.
    const int literalsPerClear = 254;  // keeps the decoder's table below 512 entries
    out.u8(minCodeSize);
    GifCodeStream codes;
    for (size_t i = 0; i < indices.size(); ++i) {
        // A clear code opens the stream because i = 0 triggers one. Every index then goes out as a
        // plain literal code.
        if (i % literalsPerClear == 0)
            codes.put(clearCode, 9);
        codes.put(indices[i], 9);
    }
    codes.put(endCode, 9);
    std::vector<uint8_t> data = codes.finish();
    // Image data goes into sub-blocks of at most 255 bytes, each led by its length. A zero-length
    // block ends the data, and 0x3B ends the file.
    for (size_t pos = 0; pos < data.size(); pos += 255) {
        size_t n = std::min<size_t>(255, data.size() - pos);
        out.u8(static_cast<uint32_t>(n));
        out.bytes(data.data() + pos, n);
    }
    out.u8(0);
    out.u8(0x3B);
    writeFileBytes(path, out.data);
}
