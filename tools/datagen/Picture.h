/*
 * Holds an 8-bit raster of width × height pixels with 1, 3 or 4 interleaved channels, zero-filled
 * at construction, and converts float colours to bytes when writing and back when reading.
 * Painting code writes through set or blend; blend reads the pixel with get, mixes toward the new
 * colour and writes it back, so repeated calls build up coverage.
 */
#pragma once
// A plain raster the generator paints into: rows top row first, channels
// interleaved (1 grey, 3 RGB, 4 RGBA). Writers turn it into file order.

#include <algorithm>
#include <cstdint>
#include <vector>

struct Colour {
    float r = 0, g = 0, b = 0;
};

inline Colour mix(const Colour& a, const Colour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Colour scale(const Colour& c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

inline uint8_t toByte(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    // Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128 after truncation.
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

class Picture {
public:
    Picture() = default;
    Picture(int width, int height, int channels)
        : w(width), h(height), ch(channels), px(static_cast<size_t>(width) * height * channels, 0)
    {
    }

    int width() const { return w; }
    int height() const { return h; }
    int channels() const { return ch; }
    const std::vector<uint8_t>& bytes() const { return px; }
    std::vector<uint8_t>& bytes() { return px; }

    // Row-major offset: pixel (2, 1) of a 4-wide RGB picture starts at byte (1·4 + 2)·3 = 18.
    // Callers must pass coordinates inside the picture; only blend checks them.
    uint8_t* at(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * ch]; }
    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * ch]; }

    void set(int x, int y, const Colour& c, float alpha = 1.0f)
    {
        uint8_t* p = at(x, y);
        if (ch == 1) {
            // A grey picture stores the plain average of the three components.
            p[0] = toByte((c.r + c.g + c.b) / 3.0f);
            return;
        }
        p[0] = toByte(c.r);
        p[1] = toByte(c.g);
        p[2] = toByte(c.b);
        if (ch == 4)
            p[3] = toByte(alpha);
    }

    Colour get(int x, int y) const
    {
        const uint8_t* p = at(x, y);
        if (ch == 1)
            return {p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f};
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }

    // Paints c over the pixel with coverage a (0..1).
    void blend(int x, int y, const Colour& c, float a)
    {
        // Out-of-range pixels and zero coverage are skipped, so shape painters may run past the
        // picture's edges.
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f)
            return;
        set(x, y, mix(get(x, y), c, std::min(a, 1.0f)));
    }

private:
    int w = 0, h = 0, ch = 3;
    std::vector<uint8_t> px;
};
