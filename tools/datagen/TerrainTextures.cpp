/*
 * Paints the three 256×256 RGB terrain textures procedurally and writes them as TGA files. Each
 * texture is built pixel by pixel from layers of fractal noise sampled through tiled(), which maps
 * pixel positions onto a whole number of noise cells. The layers are blended between fixed colours
 * with mix, smoothStep and scale. Every noise layer and the random speckle generator use fixed
 * seeds, so the output doesn't change between runs.
 */
#include "TerrainTextures.h"

#include "ImageWriters.h"
#include "Noise.h"
#include "Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSize = 256;
constexpr int kPeriod = 8;  // noise cells across the texture: the pattern wraps

// Spreads cellsAcross noise cells over the texture width and passes that count as the period in
// both directions. For example, 8 gives coordinates from 0 to 7.97 across a row. A non-integer
// count would be truncated in the period but not in the coordinates.
float tiled(int x, int y, float cellsAcross, int octaves, float gain, uint32_t seed)
{
    float f = cellsAcross / kSize;
    int period = static_cast<int>(cellsAcross);
    return fractalNoise2(x * f, y * f, period, period, octaves, gain, seed);
}

Picture snow()
{
    Picture pic(kSize, kSize, 3);
    Random rng(4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float drift = tiled(x, y, kPeriod, 5, 0.55f, 41);
            float grain = tiled(x, y, 64, 2, 0.5f, 42);
            float ripple = tiled(x, y, 32, 3, 0.5f, 43);
            Colour shadow{0.86f, 0.90f, 0.97f}, light{0.97f, 0.98f, 1.0f};
            // Drift and ripple are weighted 60/40. After the smooth step, the blend toward light
            // runs from 0.35 to 1.0, so even the deepest hollow keeps some brightness.
            Colour c = mix(shadow, light, 0.35f + 0.65f * smoothStep(0.2f, 0.8f, 0.6f * drift + 0.4f * ripple));
            c = scale(c, 0.97f + 0.04f * grain);
            pic.set(x, y, c);
        }
    // The 260 pure-white sparkles are placed at seeded random positions after the base pass, so
    // they overwrite it. A position can repeat.
    for (int i = 0; i < 260; ++i) {
        int x = rng.below(kSize), y = rng.below(kSize);
        pic.set(x, y, {1.0f, 1.0f, 1.0f});
    }
    return pic;
}

Picture grass()
{
    Picture pic(kSize, kSize, 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float patch = tiled(x, y, kPeriod, 4, 0.5f, 51);
            float dry = smoothStep(0.55f, 0.8f, tiled(x, y, 4, 3, 0.5f, 52));
            // Blades: noise stretched along one direction, fine across it.
            float f = 64.0f / kSize;
            float blades = fractalNoise2(x * f * 2.0f, y * f * 0.5f, 128, 32, 2, 0.5f, 53);
            Colour lush = mix({0.16f, 0.32f, 0.08f}, {0.34f, 0.55f, 0.16f}, patch);
            // Dry areas, where the coarse noise passes 0.55, shift up to 70% toward straw.
            Colour c = mix(lush, {0.52f, 0.48f, 0.24f}, dry * 0.7f);
            // The blade brightness factor ranges from 0.7 to 1.25 for noise in 0..1, so the
            // darkest gaps are about 30% darker.
            c = scale(c, 0.7f + 0.55f * blades);
            pic.set(x, y, c);
        }
    return pic;
}

// A sphere map: the reflection of a pale sky in a glossy surface, with a
// bright highlight and a few frosty streaks, filled to the corners.
Picture ice()
{
    Picture pic(kSize, kSize, 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The coordinates are taken at pixel centres in -1..1, with v pointing up.
            float u = (x + 0.5f) / kSize * 2.0f - 1.0f, v = 1.0f - (y + 0.5f) / kSize * 2.0f;
            // The radius is clamped at 1, so the corners outside the unit circle take the rim
            // colour instead of extrapolating.
            float r = std::min(1.0f, std::sqrt(u * u + v * v));
            Colour c = mix({0.78f, 0.90f, 0.98f}, {0.45f, 0.65f, 0.85f}, r * r);
            // The highlight is centred at u = -0.35, v = 0.4, the upper left. Its sharp core falls
            // off ten times faster than the soft sheen around it.
            float hx = u + 0.35f, hy = v - 0.4f;
            float highlight = std::exp(-(hx * hx + hy * hy) / 0.03f);
            float sheen = std::exp(-(hx * hx + hy * hy) / 0.3f) * 0.25f;
            float streak = tiled(x, y, 4, 4, 0.6f, 61);
            // Adding y/3 to x shears the frost noise diagonally.
            float frost = smoothStep(0.6f, 0.8f, tiled(x + y / 3, y, 16, 3, 0.5f, 62));
            c = mix(c, {1.0f, 1.0f, 1.0f}, std::min(1.0f, highlight + sheen + 0.15f * frost));
            c = scale(c, 0.92f + 0.12f * streak);
            pic.set(x, y, c);
        }
    return pic;
}

} // namespace

void writeTerrainTextures(const std::string& gameDir)
{
    const std::string dir = gameDir + "/data/textures/";
    writeTga(dir + "snow4.tga", snow(), TgaStorage::RunLength);
    writeTga(dir + "grass11.tga", grass(), TgaStorage::RunLength);
    writeTga(dir + "ice8.tga", ice(), TgaStorage::Raw);
}
