// The image readers of KesTexture: BMP, TGA, SGI, GIF and the JPEG marker
// report. Each reads the whole file, checks every field it uses against the
// bytes actually there, builds a KesImage and hands it to createTexture.

#include "ByteReader.h"
#include "KesSgiHeader.h"
#include "KesTexture.h"
#include "Platform.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const kBmpError = "Error KesTexture::loadBMP \n";
const char* const kTgaError = "Error KesTexture::loadTGA \n";
const char* const kSgiError = "Error KesTexture::loadRGB \n";
const char* const kGifError = "Error KesTexture::loadGIF \n";
const char* const kJpgError = "Error KesTexture::loadJPG \n";

// Far beyond any texture of the game, small enough that a hostile header
// cannot ask for gigabytes.
constexpr int64_t kMaxSide = 32768;
// That is 2^26, 67,108,864 pixels, or 256 MiB at four bytes each. The per-side limit alone would
// allow 2^30, so for example 16384 x 8192 is refused by this product limit.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

bool sizeAcceptable(int64_t width, int64_t height)
{
    // The product is formed only after both sides are at most 32768, so it fits in 64 bits.
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

bool reportBadSize(const char* header, int64_t width, int64_t height)
{
    if (sizeAcceptable(width, height))
        return false;
    appendErrorLog(header, "\timage size not supported: %lld x %lld\n", (long long)width,
                   (long long)height);
    return true;
}

// It returns 1 so that a reader can hand it straight back as its own result.
int reportTruncated(const char* header, const char* fileName)
{
    appendErrorLog(header, "\tfile truncated: %s\n", fileName);
    return 1;
}

bool readFileOrReport(const char* header, const char* fileName, std::vector<uint8_t>& bytes)
{
    if (fileName && readWholeFile(fileName, bytes))
        return true;
    // A null name is logged as an empty string.
    appendErrorLog(header, "\tfile not found: %s\n", fileName ? fileName : "");
    return false;
}

// ---- BMP ------------------------------------------------------------------

// Bytes of one stored row: BMP rows are padded to a multiple of 4 bytes.
size_t bmpRowStride(int32_t width, int bitsPerPixel)
{
    // Width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes, which is 30 bytes of pixels and 2
    // of padding. Width 5 at 4 bits gives 4 bytes.
    return (size_t(width) * size_t(bitsPerPixel) + 31) / 32 * 4;
}

// Reads an uncompressed BMP into an RGB image, each row from its padded
// position. With only24 set, other depths are refused. 0, or 1 after the
// "err.txt" lines.
int decodeBMP(const char* fileName, KesImage& image, bool only24)
{
    std::vector<uint8_t> bytes;
    if (!readFileOrReport(kBmpError, fileName, bytes))
        return 1;
    ByteReader in(bytes);
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        appendErrorLog(kBmpError, "\tbmp header damaged or unknown : %s\n", fileName);
        return 1;
    }
    // The 14-byte file header is skipped, pixel-data offset included. Pixels are taken right after
    // the info header and the colour table.
    in.skip(14);
    uint32_t headerSize = in.u32le();
    int32_t width = int32_t(in.u32le());
    int32_t height = int32_t(in.u32le());
    in.u16le();  // planes
    int bitsPerPixel = in.u16le();
    if (in.failed())
        return reportTruncated(kBmpError, fileName);
    // Widths and heights are always read as 32-bit fields, so a header shorter than 16 bytes
    // cannot hold them and is refused.
    if (headerSize < 16) {
        appendErrorLog(kBmpError, "\tbmp header damaged or unknown : %s\n", fileName);
        return 1;
    }
    // The compression field follows the bit count in every header but the
    // shortest; run-length data read as plain pixels would be garbage.
    uint32_t compression = headerSize >= 20 ? in.u32le() : 0;
    // Sixteen bytes of the info header have been read so far, or twenty when the compression field
    // was read. A 40-byte header therefore leaves 20 bytes to skip. The subtraction cannot wrap
    // because headerSize is at least 16.
    if (!in.skip(headerSize - (headerSize >= 20 ? 20 : 16)))
        return reportTruncated(kBmpError, fileName);

    bool indexed = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8;
    // With only24 set, only 24-bit files pass. Without it, 1, 4, 8 and 24 bits pass, and 16 and 32
    // bits are refused.
    if ((only24 || !indexed) && bitsPerPixel != 24) {
        appendErrorLog(kBmpError,
                       "\tunsopported bit format only 24 bit supported : file pixelsize= %d\n",
                       bitsPerPixel);
        return 1;
    }
    if (compression != 0) {
        appendErrorLog(kBmpError, "\tcompressed bmp not supported (compression %u): %s\n",
                       unsigned(compression), fileName);
        return 1;
    }
    // Top-down (negative height) files are not supported.
    if (reportBadSize(kBmpError, width, height))
        return 1;

    const uint8_t* table = nullptr;
    if (indexed)
        table = in.take(size_t(4) << bitsPerPixel);
    // The last row may come without its padding.
    const size_t stride = bmpRowStride(width, bitsPerPixel);
    // Width 10 at 4 bits needs (40 + 7) / 8 = 5 bytes of real data per row.
    const size_t rowBytes = (size_t(width) * size_t(bitsPerPixel) + 7) / 8;
    // For example, 10 x 3 pixels at 24 bits need 32 * 2 + 30 = 94 bytes.
    const uint8_t* data = in.take(stride * size_t(height - 1) + rowBytes);
    if (!data || (indexed && !table))
        return reportTruncated(kBmpError, fileName);

    // Rows keep the file's bottom-up order, which is the order glTexImage2D expects.
    image.allocate(width, height, GL_RGB, GL_RGB);
    // This gives 8 pixels per byte at 1 bit, 2 at 4 bits and 1 at 8 bits. The 24-bit case never
    // reaches the division.
    const int perByte = 8 / bitsPerPixel;
    const int mask = (1 << bitsPerPixel) - 1;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* stored = data + stride * size_t(row);
        unsigned char* out = image.pixels + size_t(row) * size_t(width) * 3;
        if (bitsPerPixel == 24) {
            // BMP stores each 24-bit pixel blue first, so the row is copied and then swapRedBlue3
            // runs on it.
            std::memcpy(out, stored, size_t(width) * 3);
            swapRedBlue3(out, width);
            continue;
        }
        for (int32_t i = 0; i < width; ++i) {
            // At 4 bits, pixel 0 uses shift 4 (the high nibble) and pixel 1 uses shift 0. At 1
            // bit, pixel 0 uses shift 7.
            int shift = 8 - bitsPerPixel * (1 + i % perByte);  // high bits first
            const uint8_t* entry = table + 4 * ((stored[i / perByte] >> shift) & mask);
            // Table entries are stored blue, green, red, reserved, so they are reversed into RGB.
            out[3 * i] = entry[2];
            out[3 * i + 1] = entry[1];
            out[3 * i + 2] = entry[0];
        }
    }
    return 0;
}

// RGBA from an RGB image whose alpha comes from the red channel of alphaSource.
void buildRGBA(KesImage& rgba, const KesImage& colour, const KesImage& alphaSource)
{
    rgba.allocate(colour.width, colour.height, GL_RGBA, GL_RGBA);
    size_t count = size_t(colour.width) * size_t(colour.height);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(rgba.pixels + 4 * i, colour.pixels + 3 * i, 3);
        // The caller must make sure both images are the same size. For example, a source pixel
        // with red 200 gives alpha 200.
        rgba.pixels[4 * i + 3] = alphaSource.pixels[3 * i];
    }
}

// ---- TGA ------------------------------------------------------------------

struct TgaHeader {
    int idLength, mapType, imageType, mapLength, mapBits, width, height, depth, descriptor;
};

// Five-bit channels of a 16-bit colour, widened to the full 0..255 range:
// left as 0..31 they would draw a near-black picture.
void decode16(uint8_t lo, uint8_t hi, unsigned char* rgb)
{
    // The top bit of the high byte is ignored. Each five-bit value v becomes v * 255 / 31, so 31
    // gives 255 and 16 gives 131.
    int channels[3] = {(hi & 0x7C) >> 2, ((hi & 0x03) << 3) | (lo >> 5), lo & 0x1F};
    for (int i = 0; i < 3; ++i)
        rgb[i] = (unsigned char)(channels[i] * 255 / 31);
}

class TgaDecoder {
public:
    TgaDecoder(ByteReader& reader, const TgaHeader& header) : in(reader), h(header) {}

    // A null problem means the read ran off the end of the data. Only readMap and readIndexed set
    // it.
    const char* problem = nullptr;  // detail line of a refusal, with one %d
    int problemValue = 0;

    // A failed read either found a refusal of its own or ran off the end.
    int reportFailure(const char* fileName) const
    {
        if (!problem)
            return reportTruncated(kTgaError, fileName);
        appendErrorLog(kTgaError, problem, problemValue);
        return 1;
    }

    bool readMap()
    {
        if (h.mapType != 1)
            return true;
        // Entries of 15 bits are refused along with any width other than 16, 24 or 32.
        if (h.mapBits != 16 && h.mapBits != 24 && h.mapBits != 32) {
            problem = "\tunsupported color map entry size %d\n";
            problemValue = h.mapBits;
            return false;
        }
        const uint8_t* raw = in.take(size_t(h.mapLength) * size_t(h.mapBits / 8));
        if (!raw)
            return false;
        // Every entry starts fully opaque, so only 32-bit maps bring their own alpha.
        map.assign(size_t(h.mapLength) * 4, 255);
        for (int i = 0; i < h.mapLength; ++i) {
            unsigned char* entry = map.data() + 4 * i;
            if (h.mapBits == 16) {
                decode16(raw[2 * i], raw[2 * i + 1], entry);
                continue;
            }
            // Stored entries are blue, green, red, then alpha at 32 bits.
            const uint8_t* bgr = raw + i * (h.mapBits / 8);
            entry[0] = bgr[2];
            entry[1] = bgr[1];
            entry[2] = bgr[0];
            if (h.mapBits == 32)
                entry[3] = bgr[3];
        }
        return true;
    }

    bool indexed() const { return h.imageType == 1 || h.imageType == 9; }

    bool depthAcceptable() const
    {
        // Type 1 allows indices of up to 16 bits, read from two bytes. Type 9 allows up to 8 bits.
        if (h.imageType == 1)
            return h.depth >= 1 && h.depth <= 16;
        if (h.imageType == 9)
            return h.depth >= 1 && h.depth <= 8;
        return h.depth == 16 || h.depth == 24 || h.depth == 32;
    }

    int outputChannels() const
    {
        // Type 1 always yields RGB, even with a 32-bit map. Only type 9 takes alpha from a 32-bit
        // map.
        if (h.imageType == 1)
            return 3;
        if (h.imageType == 9)
            return h.mapBits == 32 ? 4 : 3;
        // 16-bit pixels become RGB, and their attribute bit is dropped.
        return h.depth == 32 ? 4 : 3;
    }

    // One pixel value from the file into out (outputChannels() bytes).
    bool readValue(unsigned char* out, int channels)
    {
        if (indexed())
            return readIndexed(out, channels);
        // That is 2, 3 or 4 bytes for depths 16, 24 and 32.
        const uint8_t* raw = in.take(size_t(h.depth / 8));
        if (!raw)
            return false;
        if (h.depth == 16) {
            decode16(raw[0], raw[1], out);
            return true;
        }
        out[0] = raw[2];
        out[1] = raw[1];
        out[2] = raw[0];
        if (h.depth == 32)
            out[3] = raw[3];
        return true;
    }

    bool decodeRaw(unsigned char* out, size_t count, int channels)
    {
        for (size_t i = 0; i < count; ++i)
            if (!readValue(out + i * channels, channels))
                return false;
        return true;
    }

    // Packets may cross rows; decoding stops once every pixel is filled.
    bool decodeRunLength(unsigned char* out, size_t count, int channels)
    {
        size_t filled = 0;
        while (filled < count) {
            uint8_t packet = in.u8();
            if (in.failed())
                return false;
            // Packet 0x83 repeats one value 4 times, and 0x02 is followed by 3 separate values. A
            // run that goes past the image is cut short, and extra raw values are left unread.
            size_t run = size_t(packet & 0x7F) + 1;
            if (run > count - filled)
                run = count - filled;
            if (packet & 0x80) {
                unsigned char value[4];
                if (!readValue(value, channels))
                    return false;
                for (size_t k = 0; k < run; ++k, ++filled)
                    std::memcpy(out + filled * channels, value, channels);
            } else {
                for (size_t k = 0; k < run; ++k, ++filled)
                    if (!readValue(out + filled * channels, channels))
                        return false;
            }
        }
        return true;
    }

private:
    bool readIndexed(unsigned char* out, int channels)
    {
        int index;
        if (h.imageType == 1 && h.depth > 8) {
            uint8_t lo = in.u8();
            uint8_t hi = in.u8();
            // Little-endian, with the high byte masked to depth bits. Depth 12 keeps hi & 0x0F.
            index = lo | (hi & (0xFF >> (16 - h.depth))) << 8;
        } else {
            index = in.u8();
            if (h.imageType == 1)
                index &= 0xFF >> (8 - h.depth);
        }
        if (in.failed())
            return false;
        if (index >= h.mapLength) {
            problem = "\tcolor index %d outside the color map\n";
            problemValue = index;
            return false;
        }
        // Only channels bytes of the RGBA entry are copied, so an RGB output drops the map's
        // alpha.
        std::memcpy(out, map.data() + 4 * index, channels);
        return true;
    }

    ByteReader& in;
    // Only references are held, so the decoder must not outlive the reader or the header.
    const TgaHeader& h;
    std::vector<unsigned char> map;  // R, G, B, A per entry
};

TgaHeader readTgaHeader(ByteReader& in)
{
    // Zeroed first, so a header cut short still gives defined fields. The caller then reports it
    // through in.failed.
    TgaHeader h{};
    h.idLength = in.u8();
    h.mapType = in.u8();
    h.imageType = in.u8();
    in.u16le();  // first map entry
    h.mapLength = in.u16le();
    h.mapBits = in.u8();
    in.u16le();  // x origin
    in.u16le();  // y origin
    h.width = in.u16le();
    h.height = in.u16le();
    h.depth = in.u8();
    h.descriptor = in.u8();
    return h;
}

// ---- SGI ------------------------------------------------------------------

// Decodes one run-length row of one channel into the interleaved image.
// A zero count ends the row early; the rest of it stays zero.
bool decodeSgiRow(ByteReader& in, unsigned char* row, int width, int channels)
{
    int x = 0;
    while (x < width) {
        uint8_t packet = in.u8();
        if (in.failed())
            return false;
        // A set high bit means that many literal bytes follow. Otherwise the next byte is repeated
        // that many times. The low seven bits give the count.
        int count = packet & 0x7F;
        if (count == 0)
            return true;
        // Only what fits in the row is written, but all literal bytes are still consumed and x
        // moves on by the full count.
        int used = count < width - x ? count : width - x;
        if (packet & 0x80) {
            const uint8_t* run = in.take(size_t(count));
            if (!run)
                return false;
            for (int k = 0; k < used; ++k)
                row[size_t(x + k) * channels] = run[k];
        } else {
            uint8_t value = in.u8();
            if (in.failed())
                return false;
            for (int k = 0; k < used; ++k)
                row[size_t(x + k) * channels] = value;
        }
        x += count;
    }
    return true;
}

void setSgiFormat(KesImage& image, int width, int height, int channels, bool runLength)
{
    // Four channels give RGBA and one run-length channel gives luminance. Every other case gives
    // RGB, including one verbatim channel that is widened.
    if (channels == 4)
        image.allocate(width, height, GL_RGBA, GL_RGBA);
    else if (channels == 1 && runLength)
        image.allocate(width, height, GL_LUMINANCE8, GL_LUMINANCE);
    else
        image.allocate(width, height, GL_RGB, GL_RGB);
}

}  // namespace

// ---- BMP readers ----------------------------------------------------------

int KesTexture::loadBMP(const char* fileName)
{
    KesImage image;
    if (decodeBMP(fileName, image, false) != 0)
        return 1;
    return createTexture(image);
}

int KesTexture::loadBMPAlpha(const char* fileName)
{
    sourceFile = fileName ? fileName : "";
    KesImage colour;
    if (decodeBMP(fileName, colour, true) != 0)
        return 1;
    KesImage image;
    buildRGBA(image, colour, colour);
    return createTexture(image);
}

int KesTexture::loadBMP(const char* colourFile, const char* maskFile)
{
    KesImage colour;
    KesImage mask;
    if (decodeBMP(colourFile, colour, true) != 0 || decodeBMP(maskFile, mask, true) != 0)
        return 1;
    if (mask.width != colour.width || mask.height != colour.height) {
        appendErrorLog(kBmpError, "\tmask size differs from the picture: %s\n", maskFile);
        return 1;
    }
    KesImage image;
    buildRGBA(image, colour, mask);
    return createTexture(image);
}

// ---- TGA reader -----------------------------------------------------------

int KesTexture::loadTGA(const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (!readFileOrReport(kTgaError, fileName, bytes))
        return 1;
    ByteReader in(bytes);
    TgaHeader h = readTgaHeader(in);
    if (in.failed())
        return reportTruncated(kTgaError, fileName);
    if (h.imageType != 1 && h.imageType != 2 && h.imageType != 9 && h.imageType != 10) {
        appendErrorLog(kTgaError, "\tunknown file type %d\n", h.imageType);
        std::exit(1);
    }
    if (reportBadSize(kTgaError, h.width, h.height))
        return 1;
    // The image ID field sits between the header and the colour map and is not used.
    if (!in.skip(size_t(h.idLength)))
        return reportTruncated(kTgaError, fileName);

    TgaDecoder decoder(in, h);
    if (!decoder.readMap())
        return decoder.reportFailure(fileName);
    // Types 1 and 9 need a colour map with at least one entry.
    if (decoder.indexed() && (h.mapType != 1 || h.mapLength == 0)) {
        appendErrorLog(kTgaError, "\tno color map in a color-mapped file: %s\n", fileName);
        return 1;
    }
    if (!decoder.depthAcceptable()) {
        appendErrorLog(kTgaError, "\tunsupported pixel depth %d\n", h.depth);
        return 1;
    }

    const int channels = decoder.outputChannels();
    KesImage image;
    if (channels == 4)
        image.allocate(h.width, h.height, GL_RGBA, GL_RGBA);
    else
        image.allocate(h.width, h.height, GL_RGB, GL_RGB);
    const size_t count = size_t(h.width) * size_t(h.height);
    // Types 9 and 10 are run-length encoded, and 1 and 2 are stored raw.
    bool decoded = h.imageType >= 9 ? decoder.decodeRunLength(image.pixels, count, channels)
                                    : decoder.decodeRaw(image.pixels, count, channels);
    if (!decoded)
        return decoder.reportFailure(fileName);

    // Bit 5 marks the first stored row as the top one. Those images are flipped so that every
    // texture starts at the bottom row. Bit 4 (right-to-left) is not looked at.
    if (h.descriptor & 0x20) {
        KesImage flipped;
        flipped.copyFlipped(image);
        return createTexture(flipped);
    }
    return createTexture(image);
}

// ---- SGI reader -----------------------------------------------------------

int KesTexture::loadRGB(const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (!readFileOrReport(kSgiError, fileName, bytes))
        return 1;
    ByteReader in(bytes);
    KesSgiHeader header;
    if (!header.readOrReport(in, kSgiError))
        return 1;
    const int storage = header.storage;
    const int width = header.width;
    const int height = header.height;
    const int channels = header.channels;
    if (in.failed())
        return reportTruncated(kSgiError, fileName);
    if (channels != 1 && channels != 3 && channels != 4) {
        appendErrorLog(kSgiError, "\tzsize not supported: %d\n", channels);
        return 1;
    }
    if (reportBadSize(kSgiError, width, height))
        return 1;

    KesImage image;
    const size_t planeSize = size_t(width) * size_t(height);
    // Storage 0 holds whole channel planes one after another. A single channel is spread into all
    // three RGB bytes, so a value of 90 becomes (90, 90, 90).
    if (storage == 0) {
        const uint8_t* planes = in.take(planeSize * channels);
        if (!planes)
            return reportTruncated(kSgiError, fileName);
        setSgiFormat(image, width, height, channels, false);
        const int outChannels = channels == 1 ? 3 : channels;
        for (size_t i = 0; i < planeSize; ++i)
            for (int c = 0; c < outChannels; ++c)
                image.pixels[i * outChannels + c] = planes[(channels == 1 ? 0 : c) * planeSize + i];
        return createTexture(image);
    }

    // A run-length file has a table of row offsets and then a table of row lengths, each with one
    // big-endian 32-bit value per row and channel. The lengths are skipped, since a row ends by
    // its own data.
    const size_t rows = size_t(height) * channels;
    const uint8_t* starts = in.take(rows * 4);
    if (!starts || !in.skip(rows * 4))
        return reportTruncated(kSgiError, fileName);
    // One run-length channel makes a luminance image, while one verbatim channel is widened to RGB
    // above.
    setSgiFormat(image, width, height, channels, true);
    for (int c = 0; c < channels; ++c) {
        for (int r = 0; r < height; ++r) {
            // Offsets count from the start of the file and are listed channel by channel. Row r of
            // channel c is entry c * height + r.
            const uint32_t offset = bigEndian32(starts + 4 * (size_t(c) * height + r));
            // Each row is written at its channel's byte with a step of channels bytes, which
            // interleaves the planes.
            unsigned char* row = image.pixels + size_t(r) * width * channels + c;
            if (!in.seek(offset) || !decodeSgiRow(in, row, width, channels))
                return reportTruncated(kSgiError, fileName);
        }
    }
    return createTexture(image);
}

// ---- GIF reader -----------------------------------------------------------

namespace {

// Codes have at most 12 bits, so the table has 4096 entries.
constexpr int kGifTableSize = 4096;

// Writes one colour-table entry at the pixel count; indices beyond the 256
// entries of the table stay black.
void writeGifPixel(KesImage& image, int& pixelCount, int index, const unsigned char* colourTable)
{
    // Pixels past the end of the image are dropped, so overlong data cannot write outside it.
    if (pixelCount >= image.width * image.height)
        return;
    if (index < 256)
        std::memcpy(image.pixels + 3 * size_t(pixelCount), colourTable + 3 * index, 3);
    ++pixelCount;
}

class GifDecoder {
public:
    // With a minimum code size of 8, the clear code is 256 and the end code is 257. Codes start 9
    // bits wide and the first new entry is 258.
    GifDecoder(KesImage& output, int minCodeSize, const unsigned char* colours)
        : image(output), codeSize(minCodeSize), clearCode(1 << minCodeSize),
          endCode(clearCode + 1), colourTable(colours), prefix(kGifTableSize),
          suffix(kGifTableSize)
    {
        reset();
    }

    // Feeds the data sub-blocks; ends at the end code, a zero-length block,
    // the end of the file or when every pixel is written.
    void run(ByteReader& in)
    {
        // Codes are packed low bit first, so each new byte goes above the bits still waiting.
        uint32_t bits = 0;
        int bitCount = 0;
        while (in.has(1)) {
            size_t length = in.u8();
            if (length == 0)
                return;
            // A block announced longer than the data left is cut to what is there, so a file cut
            // short still decodes as far as it goes.
            if (length > in.remaining())
                length = in.remaining();
            const uint8_t* block = in.take(length);
            for (size_t i = 0; i < length; ++i) {
                bits |= uint32_t(block[i]) << bitCount;
                bitCount += 8;
                while (bitCount >= codeWidth) {
                    int code = int(bits & ((1u << codeWidth) - 1));
                    bits >>= codeWidth;
                    bitCount -= codeWidth;
                    if (!handle(code))
                        return;
                }
            }
        }
    }

private:
    void reset()
    {
        codeWidth = codeSize + 1;
        nextCode = clearCode + 2;
        // nextCode runs one ahead of the next free slot. Each new entry gets its prefix at once
        // but its last character only when the next code arrives. The width therefore grows at
        // 2^width + 1, for example at 513 while codes are 9 bits.
        threshold = (1 << codeWidth) + 1;
    }

    bool handle(int code)
    {
        if (code == endCode)
            return false;
        if (code == clearCode) {
            reset();
            return true;
        }
        if (code < clearCode) {
            // Entries stop being made once all 4096 are in use; decoding
            // goes on with the table as it is.
            if (nextCode < kGifTableSize)
                prefix[nextCode] = uint16_t(code);
            // The entry still pending, at nextCode - 1, is completed with this literal. The new
            // entry at nextCode gets the literal as its prefix.
            if (nextCode <= kGifTableSize) {
                suffix[nextCode - 1] = uint16_t(code);
                ++nextCode;
            }
            writeGifPixel(image, pixelCount, code, colourTable);
        } else if (code > endCode && code < nextCode) {
            if (nextCode < kGifTableSize)
                prefix[nextCode] = uint16_t(code);
            KesTexture::emitGIFString(image, codeSize, nextCode, pixelCount, prefix.data(),
                                      suffix.data(), code, colourTable);
        } else {
            return true;  // not a code in use: skipped
        }
        // The width stops at 12 bits. After that the table stays full until a clear code resets
        // it.
        if (nextCode >= threshold && codeWidth < 12) {
            ++codeWidth;
            threshold = (1 << codeWidth) + 1;
        }
        // Decoding stops as soon as every pixel has been written.
        return pixelCount < image.width * image.height;
    }

    KesImage& image;
    const int codeSize;
    const int clearCode;
    const int endCode;
    const unsigned char* colourTable;
    std::vector<uint16_t> prefix;
    std::vector<uint16_t> suffix;
    int codeWidth = 0;
    int nextCode = 0;
    int threshold = 0;
    int pixelCount = 0;
};

// Reads a colour table of 2^((flags & 7) + 1) entries into the 256-entry
// table when flags has 0x80; false when the file is too short.
bool readGifTable(ByteReader& in, int flags, unsigned char* table, bool& present)
{
    if (!(flags & 0x80))
        return true;
    // Flags with low bits 7 give 3 << 8 = 768 bytes, which is 256 entries. Low bits 1 give 12
    // bytes, which is 4 entries.
    size_t bytes = size_t(3) << ((flags & 7) + 1);
    const uint8_t* raw = in.take(bytes);
    if (!raw)
        return false;
    // The table is zeroed first, so entries that a short table does not fill draw black.
    std::memset(table, 0, 256 * 3);
    std::memcpy(table, raw, bytes);
    present = true;
    return true;
}

}  // namespace

void KesTexture::emitGIFString(KesImage& image, int clearBits, int& nextCode, int& pixelCount,
                               uint16_t* prefix, uint16_t* suffix, int code,
                               const unsigned char* colourTable)
{
    const int clearCode = 1 << clearBits;
    const int first = prefix[code];
    // Every entry's prefix is an earlier entry, so the chain ends.
    if (first > clearCode && first < code) {
        emitGIFString(image, clearBits, nextCode, pixelCount, prefix, suffix, first, colourTable);
    } else {
        // For the code that names the pending entry itself, this is where that entry gets the
        // string's first character, before its last character is read below. The same step
        // completes the pending entry for any other code too.
        if (nextCode <= kGifTableSize) {
            suffix[nextCode - 1] = uint16_t(first);
            ++nextCode;
        }
        writeGifPixel(image, pixelCount, first, colourTable);
    }
    // The chain is written first character first. The recursion goes as deep as the string is
    // long, at most one level per table entry.
    writeGifPixel(image, pixelCount, suffix[code], colourTable);
}

int KesTexture::loadGIF(const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (!readFileOrReport(kGifError, fileName, bytes))
        return 1;
    ByteReader in(bytes);
    char signature[7] = {};
    // Control bytes would break the log's line structure: shown as '?'.
    for (size_t i = 0; i < 6 && i < bytes.size(); ++i)
        signature[i] = bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '?';
    if (bytes.size() < 6 || std::memcmp(signature, "GIF87a", 6) != 0) {
        appendErrorLog(kGifError, "\tunsopported gif format %s\n", signature);
        return 1;
    }
    in.skip(6);
    in.u16le();  // screen width and height: the image's own are used
    in.u16le();
    int screenFlags = in.u8();
    in.u8();  // background colour
    in.u8();  // aspect ratio
    unsigned char globalTable[256 * 3] = {};
    unsigned char localTable[256 * 3] = {};
    bool hasGlobal = false;
    bool hasLocal = false;
    if (in.failed() || !readGifTable(in, screenFlags, globalTable, hasGlobal))
        return reportTruncated(kGifError, fileName);

    // Extension blocks are not parsed: everything up to the image separator
    // is passed over.
    while (in.has(1) && in.u8() != 0x2C) {
    }
    in.u16le();  // left
    in.u16le();  // top
    int width = in.u16le();
    int height = in.u16le();
    int imageFlags = in.u8();
    if (in.failed() || !readGifTable(in, imageFlags, localTable, hasLocal))
        return reportTruncated(kGifError, fileName);
    // The local table is used when present, and the global one otherwise.
    if (!hasGlobal && !hasLocal) {
        appendErrorLog(kGifError, "\tno color map defined\n");
        return 1;
    }
    if (reportBadSize(kGifError, width, height))
        return 1;
    int minCodeSize = in.u8();
    if (in.failed())
        return reportTruncated(kGifError, fileName);
    // A code size outside 1..8 would make clear codes that the 12-bit table cannot hold.
    if (minCodeSize < 1 || minCodeSize > 8) {
        appendErrorLog(kGifError, "\tunsupported lzw code size %d\n", minCodeSize);
        return 1;
    }

    // GIF rows run top-first, so the decoded picture is flipped to start at the bottom row. Pixels
    // the data never reach stay as allocate leaves them.
    KesImage topFirst;
    topFirst.allocate(width, height, GL_RGB, GL_RGB);
    GifDecoder decoder(topFirst, minCodeSize, hasLocal ? localTable : globalTable);
    decoder.run(in);
    KesImage image;
    image.copyFlipped(topFirst);
    return createTexture(image);
}

// ---- JPEG marker report ---------------------------------------------------

int KesTexture::loadJPG(const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (!readFileOrReport(kJpgError, fileName, bytes))
        return 1;
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        appendErrorLog(kJpgError, "\tnot jpg data file\n");
        return 1;
    }
    // The report goes to "rep.txt" in the working directory and replaces any earlier one.
    FILE* report = std::fopen("rep.txt", "w");
    if (!report)
        return 1;
    std::fputs("start\n", report);
    ByteReader in(bytes);
    in.skip(2);
    // Bytes other than 0xFF are passed over, and runs of 0xFF fill bytes are skipped to reach the
    // marker.
    while (in.has(2)) {
        if (in.u8() != 0xFF)
            continue;
        int marker = in.u8();
        while (marker == 0xFF && in.has(1))
            marker = in.u8();
        if (marker == 0xD9) {
            std::fputs("end of image\n", report);
            break;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;  // no segment follows these
        int length = in.u16be();
        // The length counts its own two bytes, so 16 announces a 14-byte segment. A length below 2
        // is treated as truncated.
        const uint8_t* segment = length >= 2 ? in.take(size_t(length - 2)) : nullptr;
        if (!segment) {
            std::fprintf(report, "marker %02X: segment truncated\n", marker);
            break;
        }
        size_t size = size_t(length - 2);
        // The five compared bytes include the zero that ends "JFIF". The 14 bytes required cover
        // everything read up to the thumbnail size.
        if (marker == 0xE0 && size >= 14 && std::memcmp(segment, "JFIF", 5) == 0) {
            std::fprintf(report, "JFIF version %d.%02d\n", segment[5], segment[6]);
            std::fprintf(report, "units %d\n", segment[7]);
            std::fprintf(report, "density %d x %d\n", segment[8] << 8 | segment[9],
                         segment[10] << 8 | segment[11]);
            std::fprintf(report, "thumbnail %d x %d\n", segment[12], segment[13]);
        } else if (marker == 0xFE) {
            std::fputs("comment: ", report);
            std::fwrite(segment, 1, size, report);
            std::fputs("\n", report);
        } else {
            std::fprintf(report, "marker %02X length %d\n", marker, length);
        }
        // The report stops at the start of scan, since the marker bytes after it are compressed
        // data, not segments.
        if (marker == 0xDA)
            break;  // entropy-coded data follow; nothing more to report
    }
    std::fclose(report);
    // No texture is created and glName is unchanged, so 0 here only means the report was written.
    return 0;
}
