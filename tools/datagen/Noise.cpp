/*
 * Value noise: hashUnit gives each integer lattice point a value, and valueNoise2 and valueNoise3
 * blend the surrounding corners using a quintic fade. The fractal versions sum octaves at doubled
 * frequency and gain-scaled amplitude, then divide by the total amplitude, so several octaves stay
 * in the one-octave range. Only the 2-D version wraps lattice coordinates to a period, which is
 * what lets the textures tile.
 */
#include "Noise.h"

#include "Random.h"

#include <cmath>

namespace {

float fade(float t)
{
    // The curve 6t^5 - 15t^4 + 10t^3 has zero slope and curvature at 0 and 1, so cell borders show
    // no creases. fade(0.5) is 0.5.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

int wrap(int v, int period)
{
    // A period of zero or less turns wrapping off.
    if (period <= 0)
        return v;
    int m = v % period;
    // C++ % keeps the sign of the dividend, so -1 % 8 is -1, which this line corrects to 7.
    return m < 0 ? m + period : m;
}

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace

float smoothStep(float edge0, float edge1, float x)
{
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

float valueNoise2(float x, float y, int periodX, int periodY, uint32_t seed)
{
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = fade(x - fx), ty = fade(y - fy);
    int x0 = wrap(ix, periodX), x1 = wrap(ix + 1, periodX);
    int y0 = wrap(iy, periodY), y1 = wrap(iy + 1, periodY);
    float a = hashUnit(x0, y0, 0, seed), b = hashUnit(x1, y0, 0, seed);
    float c = hashUnit(x0, y1, 0, seed), d = hashUnit(x1, y1, 0, seed);
    return lerp(lerp(a, b, tx), lerp(c, d, tx), ty);
}

float fractalNoise2(float x, float y, int periodX, int periodY, int octaves, float gain, uint32_t seed)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        // Each octave offsets the seed by 101, so no octave repeats another.
        sum += amplitude * valueNoise2(x, y, periodX, periodY, seed + 101u * o);
        total += amplitude;
        amplitude *= gain;
        x *= 2.0f;
        y *= 2.0f;
        // Periods double with the coordinates, so every octave still repeats over the same span.
        // Period 8 over x in 0..8 becomes period 16 over 0..16.
        periodX *= 2;
        periodY *= 2;
    }
    // With three octaves at gain 0.5, the total is 1 + 0.5 + 0.25 = 1.75.
    return sum / total;
}

float valueNoise3(float x, float y, float z, uint32_t seed)
{
    float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    float tx = fade(x - fx), ty = fade(y - fy), tz = fade(z - fz);
    float v[2][2][2];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                v[k][j][i] = hashUnit(ix + i, iy + j, iz + k, seed);
    float a = lerp(lerp(v[0][0][0], v[0][0][1], tx), lerp(v[0][1][0], v[0][1][1], tx), ty);
    float b = lerp(lerp(v[1][0][0], v[1][0][1], tx), lerp(v[1][1][0], v[1][1][1], tx), ty);
    return lerp(a, b, tz);
}

float fractalNoise3(float x, float y, float z, int octaves, float gain, uint32_t seed)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * valueNoise3(x, y, z, seed + 101u * o);
        total += amplitude;
        amplitude *= gain;
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
    }
    return sum / total;
}
