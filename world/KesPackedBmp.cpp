/*
 * Turns the bytes of a packed 24-bit BMP into a picture and reports why a read failed.
 * readPacked24Bmp loads the file and hands its bytes to parsePacked24Bmp, which checks the headers
 * in order and returns the first status that fails; logPacked24BmpFailure turns that status into
 * error-log lines.
 */
#include "KesPackedBmp.h"

#include "ByteReader.h"
#include "Platform.h"

KesPackedBmpStatus parsePacked24Bmp(const std::vector<uint8_t>& bytes, KesPackedBmp& picture)
{
    // Cleared first, so every early return leaves no pixels and zero sizes.
    picture = KesPackedBmp();
    ByteReader in(bytes);
    const uint8_t* magic = in.take(2);
    if (!magic || magic[0] != 'B' || magic[1] != 'M')
        return KesPackedBmpStatus::notBmp;
    // The 12 bytes after "BM" complete the 14-byte file header, whose pixel-data offset is not
    // used.
    in.skip(12);
    const uint32_t infoSize = in.u32le();
    const int32_t width = int32_t(in.u32le());
    const int32_t height = int32_t(in.u32le());
    in.u16le();  // planes
    const int bitCount = in.u16le();
    if (in.failed())
        return KesPackedBmpStatus::notBmp;
    // Stored before the 24-bit check so that a notTwentyFour log can print the bit count.
    picture.bitCount = bitCount;
    if (bitCount != 24)
        return KesPackedBmpStatus::notTwentyFour;
    if (width <= 0 || height <= 0)
        return KesPackedBmpStatus::badSize;
    // The fields read so far take 16 bytes of the info header, and the rest is skipped: 24 bytes
    // for a 40-byte header, for example.
    if (infoSize > 16 && !in.skip(infoSize - 16))
        return KesPackedBmpStatus::shortPixels;
    // 64-bit product: two large sides must not wrap into a small size.
    const uint64_t pixelBytes = uint64_t(width) * uint64_t(height) * 3;
    // Rows are not padded, so a 3 x 2 picture needs exactly 18 bytes; any bytes after them are
    // ignored.
    if (pixelBytes > in.remaining())
        return KesPackedBmpStatus::shortPixels;
    const uint8_t* data = in.take(size_t(pixelBytes));
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(data, data + pixelBytes);
    return KesPackedBmpStatus::ok;
}

KesPackedBmpStatus readPacked24Bmp(const char* path, KesPackedBmp& picture)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        picture = KesPackedBmp();
        return KesPackedBmpStatus::notFound;
    }
    return parsePacked24Bmp(bytes, picture);
}

void logPacked24BmpFailure(const char* header, KesPackedBmpStatus status, const char* path,
                           const KesPackedBmp& picture)
{
    switch (status) {
    case KesPackedBmpStatus::ok:
        break;
    case KesPackedBmpStatus::notFound:
        appendErrorLog(header, "\tfile not found: %s\n", path);
        break;
    case KesPackedBmpStatus::notBmp:
        appendErrorLog(header, "\tbmp header damaged or unknown : %s\n", path);
        break;
    case KesPackedBmpStatus::notTwentyFour:
        appendErrorLog(header, "\tunsopported bit format only 24 bit supported : file pixelsize= %d\n",
                       picture.bitCount);
        break;
    case KesPackedBmpStatus::badSize:
        appendErrorLog(header, "\tbmp size not positive : %s\n", path);
        break;
    case KesPackedBmpStatus::shortPixels:
        appendErrorLog(header, "\tbmp pixel data too short : %s\n", path);
        break;
    }
}
