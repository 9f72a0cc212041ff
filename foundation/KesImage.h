#pragma once
// One decoded picture as OpenGL takes it, and the pixel helpers around it.

#include <GL/glew.h>

// Width, height, the GL formats and the owned pixel bytes: one byte per
// channel, channels interleaved, rows packed without padding, bottom row
// first. Whoever fills `pixels` allocates them with new[]; the image frees
// them.
class KesImage {
public:
    int width = 0;
    int height = 0;
    GLint components = GL_RGB;  // internal format: GL_RGB, GL_RGBA or GL_LUMINANCE8
    GLenum format = GL_RGB;     // pixel format: GL_RGB, GL_RGBA or GL_LUMINANCE
    GLenum type = GL_UNSIGNED_BYTE;
    unsigned char* pixels = nullptr;

    KesImage() = default;
    ~KesImage();
    KesImage(const KesImage&) = delete;
    KesImage& operator=(const KesImage&) = delete;

    // Takes the source's header; the rows come out mirrored top to bottom.
    // Only RGB and RGBA images get pixels, anything else ends with none.
    void copyFlipped(const KesImage& source);
    // Takes the source's header and a copy of width * height * 3 bytes.
    void copyRGB(const KesImage& source);

    // Drops the pixels and allocates width * height * bytesPerPixel zeroed
    // bytes for the given size and formats.
    void allocate(int newWidth, int newHeight, GLint newComponents, GLenum newFormat);
    // 1, 3 or 4 from `format`.
    int bytesPerPixel() const;
};

// Exchange byte 0 and byte 2 of n 3-byte (or 4-byte) pixels in place.
void swapRedBlue3(unsigned char* bytes, int n);
void swapRedBlue4(unsigned char* bytes, int n);

// Writes an RGB image as an uncompressed 24-bit BMP (rows padded to 4 bytes, bottom row
// first). Turns the image's own pixels into B, G, R order on the way.
// Returns 0, or 1 with a line in "err.txt" when the file cannot be written.
int saveBMP(const char* path, KesImage& image);
