/*
 * Holds the pixel storage of KesImage and a BMP writer that reads it. allocate and both copy
 * methods delete the old array before anything else, and leave pixels either null or sized from
 * the header fields they just set. saveBMP builds a 54-byte header with the little-endian putU16
 * and putU32, then writes the packed rows with padding and logs any failure.
 */
#include "KesImage.h"

#include "Platform.h"

#include <cstdio>
#include <cstring>

KesImage::~KesImage() { delete[] pixels; }

int KesImage::bytesPerPixel() const
{
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_LUMINANCE:
        return 1;
    default:
        return 3;
    }
}

void KesImage::allocate(int newWidth, int newHeight, GLint newComponents, GLenum newFormat)
{
    delete[] pixels;
    width = newWidth;
    height = newHeight;
    components = newComponents;
    format = newFormat;
    type = GL_UNSIGNED_BYTE;
    // The trailing () zero-fills the array, and the size is multiplied in size_t: a 30000 by 30000
    // RGBA image gives 3600000000 bytes, past the int range.
    pixels = new unsigned char[size_t(width) * size_t(height) * size_t(bytesPerPixel())]();
}

static void copyHeader(KesImage& to, const KesImage& from)
{
    to.width = from.width;
    to.height = from.height;
    to.components = from.components;
    to.format = from.format;
    to.type = from.type;
}

void KesImage::copyFlipped(const KesImage& source)
{
    copyHeader(*this, source);
    delete[] pixels;
    pixels = nullptr;
    int pixelSize;
    if (components == GL_RGB)
        pixelSize = 3;
    else if (components == GL_RGBA)
        pixelSize = 4;
    else
        return;
    if (!source.pixels || width <= 0 || height <= 0)
        return;
    size_t row = size_t(width) * pixelSize;
    pixels = new unsigned char[row * height];
    for (int i = 0; i < height; ++i)
        std::memcpy(pixels + row * i, source.pixels + row * (height - 1 - i), row);
}

void KesImage::copyRGB(const KesImage& source)
{
    copyHeader(*this, source);
    delete[] pixels;
    pixels = nullptr;
    if (!source.pixels || width <= 0 || height <= 0)
        return;
    size_t bytes = size_t(width) * size_t(height) * 3;
    pixels = new unsigned char[bytes];
    std::memcpy(pixels, source.pixels, bytes);
}

void swapRedBlue3(unsigned char* bytes, int n)
{
    for (int i = 0; i < n; ++i, bytes += 3) {
        unsigned char red = bytes[0];
        bytes[0] = bytes[2];
        bytes[2] = red;
    }
}

void swapRedBlue4(unsigned char* bytes, int n)
{
    for (int i = 0; i < n; ++i, bytes += 4) {
        unsigned char red = bytes[0];
        bytes[0] = bytes[2];
        bytes[2] = red;
    }
}

// Low byte first, as BMP stores its fields: 310 becomes the bytes 54 then 1.
static void putU16(unsigned char* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

static void putU32(unsigned char* at, uint32_t value)
{
    putU16(at, value);
    putU16(at + 2, value >> 16);
}

int saveBMP(const char* path, KesImage& image)
{
    // Rows are padded to a multiple of 4 bytes, as every BMP reader expects.
    const uint32_t rowBytes = uint32_t(image.width) * 3;
    // Rounds up to a multiple of 4: width 5 gives rowBytes 15 and stride 16, so one padding byte
    // per row.
    const uint32_t stride = (rowBytes + 3) / 4 * 4;
    uint32_t pixelBytes = stride * uint32_t(image.height);
    unsigned char header[54] = {'B', 'M'};
    // The offsets follow the BMP layout: file size at 2, pixel data offset at 10, a 40-byte info
    // header from 14, width and height at 18 and 22, planes and bits per pixel at 26 and 28, image
    // size at 34.
    putU32(header + 2, pixelBytes + 54);
    putU32(header + 10, 54);
    putU32(header + 14, 40);
    putU32(header + 18, uint32_t(image.width));
    putU32(header + 22, uint32_t(image.height));
    putU16(header + 26, 1);
    putU16(header + 28, 24);
    putU32(header + 34, pixelBytes);
    putU32(header + 38, 3780);
    putU32(header + 42, 3780);

    FILE* file = openFile(path, "wb");
    if (!file) {
        appendErrorLog("Error saveBMP \n", "\tcannot write file: %s\n", path);
        return 1;
    }
    if (image.pixels)
        swapRedBlue3(image.pixels, image.width * image.height);
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    const unsigned char padding[3] = {0, 0, 0};
    // Source rows sit rowBytes apart because the image keeps them packed. Nothing is written when
    // pixelBytes is 0, and once written is false the && chain skips every later write.
    for (int row = 0; row < image.height && pixelBytes > 0; ++row) {
        written = written && image.pixels &&
                  std::fwrite(image.pixels + size_t(row) * rowBytes, 1, rowBytes, file) == rowBytes &&
                  std::fwrite(padding, 1, stride - rowBytes, file) == stride - rowBytes;
    }
    // A failing fclose can mean buffered bytes never reached the file, so it counts as a failed
    // write.
    if (std::fclose(file) != 0)
        written = false;
    if (!written) {
        appendErrorLog("Error saveBMP \n", "\tcannot write file: %s\n", path);
        return 1;
    }
    return 0;
}
