/*
 * Paints every model texture, the leaves' mask and the eye frames from noise, and writes each one
 * in the BMP, TGA, GIF87a or SGI format named in ModelTextures.h. Each painter visits every pixel
 * and builds a Colour from tileable fractal noise, smoothStep thresholds and mix blends, then sets
 * it into a Picture. Fixed seeds make every run produce identical pictures. writeModelTextures
 * runs the painters in turn and hands each result to its writer. writeEyeAnimation adds three eye
 * frames and a text list of frame slots.
 */
#include "ModelTextureSet.h"

#include "ByteBuffer.h"
#include "ImageWriters.h"
#include "ModelTextures.h"
#include "Noise.h"
#include "Random.h"
#include "TextRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

float tiled(int x, int y, int size, float cellsX, float cellsY, int octaves, uint32_t seed)
{
    // Spreads cellsX noise cells across size pixels and passes cellsX as the period, so the noise
    // repeats exactly once over the picture and the right edge meets the left. For example, size
    // 128 with 8 cells gives cells 16 pixels wide. Gain 0.5 halves each further octave.
    return fractalNoise2(x * cellsX / size, y * cellsY / size, static_cast<int>(cellsX), static_cast<int>(cellsY),
                         octaves, 0.5f, seed);
}

Picture bark()
{
    const int w = 128, h = 256;
    Picture pic(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Long vertical ridges with darker cracks between them.
            float ridges = fractalNoise2(x * 16.0f / w, y * 2.0f / h, 16, 2, 4, 0.5f, 501);
            // The edges are given in reverse order, which inverts the ramp: crack is 1 where
            // ridges is at or below 0.28 and 0 at or above 0.38.
            float crack = smoothStep(0.38f, 0.28f, ridges);
            float tone = tiled(x, y, w, 4, 8, 3, 502);
            Colour c = mix({0.30f, 0.20f, 0.12f}, {0.50f, 0.37f, 0.24f}, tone);
            c = mix(c, {0.12f, 0.08f, 0.05f}, crack);
            // Brightness is scaled from 0.85 upward as ridges grows, so ridge tops read lighter
            // than the valleys.
            pic.set(x, y, scale(c, 0.85f + 0.3f * ridges));
        }
    return pic;
}

// Fir twigs: dark green needles on a cut-out shape; the mask is black where
// there are needles (drawn) and white in the gaps (cut away).
void leaves(Picture& colour, Picture& mask)
{
    const int size = 128;
    colour = Picture(size, size, 3);
    mask = Picture(size, size, 3);
    Random rng(601);
    std::vector<float> cover(static_cast<size_t>(size) * size, 0.0f);
    // Branches radiate downward and outward from the top centre; needles
    // stick out on both sides of each branch.
    for (int b = 0; b < 9; ++b) {
        // Branch b starts on the centre line at 0.05 + 0.1b of the height, reaching 108.8 px for b
        // = 8. Odd and even branches point right and left alternately, and lower branches are
        // longer: 32 px for b = 0 and 83.2 px for b = 8.
        float ox = size * 0.5f, oy = size * (0.05f + 0.1f * b);
        float dir = (b % 2 == 0 ? -1.0f : 1.0f);
        float length = size * (0.25f + 0.05f * b);
        for (float t = 0; t < length; t += 0.5f) {
            // Each branch drops 0.35 px for every pixel it runs outward.
            float bx = ox + dir * t, by = oy + t * 0.35f;
            for (int side = -1; side <= 1; side += 2)
                for (float n = 0; n < 7.0f - t / length * 3.0f; n += 0.5f) {
                    // t advances in half-pixel steps, so int(t * 2) counts the steps. Needles grow
                    // only on every third step, about every 1.5 px along the branch.
                    if (static_cast<int>(t * 2) % 3 != 0)
                        continue;
                    int px = static_cast<int>(bx + dir * n * 0.5f), py = static_cast<int>(by + side * n);
                    // Branches and needles run past the picture edges, so each write is
                    // bounds-checked.
                    if (px >= 0 && py >= 0 && px < size && py < size)
                        cover[static_cast<size_t>(py) * size + px] = 1.0f;
                }
            int px = static_cast<int>(bx), py = static_cast<int>(by);
            if (px >= 0 && py >= 0 && px < size && py < size)
                cover[static_cast<size_t>(py) * size + px] = 1.0f;
        }
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float n = tiled(x, y, size, 8, 8, 3, 602);
            Colour c = mix({0.05f, 0.22f, 0.10f}, {0.18f, 0.42f, 0.20f}, n);
            // Snow appears only where a coarser noise passes 0.7 and is full above 0.85. It is
            // blended at 0.8, so some green always shows through.
            float snowy = smoothStep(0.7f, 0.85f, tiled(x, y, size, 4, 4, 3, 603));
            c = mix(c, {0.92f, 0.95f, 1.0f}, snowy * 0.8f);
            colour.set(x, y, c);
            // Coverage is only 0 or 1. Covered pixels become black (drawn) and all others white
            // (cut away).
            float v = cover[static_cast<size_t>(y) * size + x] > 0.5f ? 0.0f : 1.0f;
            mask.set(x, y, {v, v, v});
        }
}

// Holstein fur as palette indices: cream with black patches, fine hair.
void fur(std::vector<uint8_t>& indices, Palette& palette, int size)
{
    // The palette is a linear ramp from near-black to cream, so a larger index is always a lighter
    // shade.
    for (int i = 0; i < 256; ++i) {
        float t = i / 255.0f;
        Colour c = mix({0.06f, 0.05f, 0.05f}, {0.97f, 0.94f, 0.88f}, t);
        palette[static_cast<size_t>(i)] = {toByte(c.r), toByte(c.g), toByte(c.b)};
    }
    indices.assign(static_cast<size_t>(size) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float patches = tiled(x, y, size, 4, 4, 4, 701);
            // The narrow 0.56 to 0.6 band keeps the patch edges sharp.
            float black = smoothStep(0.56f, 0.6f, patches);
            // Using 64 cells across but only 16 down makes the noise cells four times taller than
            // wide. This gives vertical hair streaks.
            float hair = fractalNoise2(x * 64.0f / size, y * 16.0f / size, 64, 16, 2, 0.5f, 702);
            // Cream areas run from 0.82 at hair 0 to 1.0 at hair 1. Black patches run from 0.05 to
            // 0.17 over the same hair range.
            float v = (1.0f - black) * (0.82f + 0.18f * hair) + black * (0.05f + 0.12f * hair);
            indices[static_cast<size_t>(y) * size + x] = toByte(v);
        }
}

Picture skin()
{
    const int size = 128;
    Picture pic(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float n = tiled(x, y, size, 8, 8, 4, 801);
            // Fine 32-cell noise scales brightness from 0.9 upward to suggest pores.
            float pores = tiled(x, y, size, 32, 32, 2, 802);
            Colour c = mix({0.28f, 0.45f, 0.16f}, {0.45f, 0.62f, 0.25f}, n);
            pic.set(x, y, scale(c, 0.9f + 0.15f * pores));
        }
    return pic;
}

Picture cloth()
{
    const int size = 128;
    Picture pic(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A knitted stripe pattern: red and blue bands with a weave.
            bool red = (y / 16) % 2 == 0;
            // The two sine factors repeat every 8 columns and every 4 rows, modulating brightness
            // by up to 0.15 around 0.85.
            float weave = 0.85f + 0.15f * std::sin((x % 8) * kPi / 4.0f) * std::sin((y % 4) * kPi / 2.0f + 0.5f);
            float wool = tiled(x, y, size, 16, 16, 2, 901);
            // y / 16 switches bands every 16 rows. There are eight bands over 128 rows, so the top
            // and bottom bands differ in colour and the stripes tile vertically.
            Colour c = red ? Colour{0.72f, 0.12f, 0.10f} : Colour{0.12f, 0.22f, 0.55f};
            pic.set(x, y, scale(c, weave * (0.85f + 0.25f * wool)));
        }
    return pic;
}

Picture label()
{
    const int w = 256, h = 128;
    Picture pic(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float paper = tiled(x, y, w, 16, 8, 3, 1001);
            Colour c = mix({0.93f, 0.86f, 0.62f}, {0.98f, 0.93f, 0.75f}, paper);
            // Red 8-row borders run along the top and bottom, with thin gold lines at rows 12 and
            // 115 just inside them.
            bool border = y < 8 || y >= h - 8;
            bool thinLine = y == 12 || y == h - 13;
            if (border)
                c = {0.62f, 0.08f, 0.06f};
            if (thinLine)
                c = {0.75f, 0.55f, 0.1f};
            pic.set(x, y, c);
        }
    TextRenderer bold(dejaVuBoldPath());
    const std::string name = "KESTRUN";
    // Each line of text is centred by taking its measured width at the given size from the picture
    // width and halving the rest.
    bold.draw(pic, name, (w - bold.textWidth(name, 40)) / 2, 68, 40, {0.55f, 0.08f, 0.05f});
    TextRenderer plain(dejaVuSansPath());
    const std::string kind = "snow lager";
    plain.draw(pic, kind, (w - plain.textWidth(kind, 22)) / 2, 100, 22, {0.2f, 0.15f, 0.1f});
    return pic;
}

Picture glass()
{
    const int size = 64;
    Picture pic(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size;
            // The highlight is a narrow Gaussian peaking at u = 0.3. At u = 0.36 it has fallen to
            // exp(-1), about 0.37. Only u varies, so every row is identical.
            float shine = std::exp(-std::pow((u - 0.3f) / 0.06f, 2.0f));
            Colour c = mix({0.30f, 0.16f, 0.04f}, {0.55f, 0.33f, 0.10f}, 0.5f + 0.5f * std::sin(u * kPi));
            pic.set(x, y, mix(c, {1.0f, 0.95f, 0.85f}, shine * 0.7f));
        }
    return pic;
}

Picture stone()
{
    const int size = 128;
    // The picture has one channel, so the grey level is written straight into that single byte.
    Picture pic(size, size, 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float n = tiled(x, y, size, 8, 8, 5, 1101);
            float speckle = tiled(x, y, size, 64, 64, 1, 1102);
            float v = 0.45f + 0.35f * n + 0.1f * (speckle - 0.5f);
            pic.at(x, y)[0] = toByte(v);
        }
    return pic;
}

Picture wood()
{
    const int size = 128;
    Picture pic(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // u and v are measured from the picture centre, each in -0.5 to 0.5, so r is the
            // distance from the middle.
            float u = (x + 0.5f) / size - 0.5f, v = (y + 0.5f) / size - 0.5f;
            float wobble = 0.03f * (tiled(x, y, size, 4, 4, 2, 1201) - 0.5f);
            float r = std::sqrt(u * u + v * v) + wobble;
            // The rings repeat 14 times per unit of radius, about 6.6 rings out to the rim at r =
            // 0.47.
            float rings = 0.5f + 0.5f * std::sin(r * 2.0f * kPi * 14.0f);
            Colour c = mix({0.62f, 0.44f, 0.26f}, {0.80f, 0.63f, 0.40f}, rings);
            // Beyond r = 0.47, the corners and a band about 4 px wide at each edge midpoint become
            // dark bark.
            if (r > 0.47f)
                c = {0.30f, 0.20f, 0.12f};  // the bark rim
            pic.set(x, y, c);
        }
    return pic;
}

Picture mushroom()
{
    const int size = 64;
    // The picture has four channels, and every pixel is set with alpha 1.0, so the mushroom is
    // fully opaque.
    Picture pic(size, size, 4);
    Random rng(1301);
    std::vector<std::pair<float, float>> dots;
    // Nine dot centres are drawn once from a fixed seed, with v between 0.1 and 0.6, which keeps
    // them inside the red cap above v = 0.7. Each dot has radius sqrt(0.006), about 0.077 of the
    // width.
    for (int i = 0; i < 9; ++i)
        dots.push_back({rng.range(0.1f, 0.9f), rng.range(0.1f, 0.6f)});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            Colour c = v < 0.7f ? Colour{0.80f, 0.08f, 0.06f} : Colour{0.95f, 0.92f, 0.82f};
            for (auto [dx, dy] : dots)
                if ((u - dx) * (u - dx) + (v - dy) * (v - dy) < 0.006f)
                    c = {0.98f, 0.97f, 0.94f};
            pic.set(x, y, c, 1.0f);
        }
    return pic;
}

Picture horn()
{
    const int size = 64;
    Picture pic(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // sin(y * 0.6) repeats about every 10.5 rows, giving horizontal growth rings.
            float rings = 0.5f + 0.5f * std::sin(y * 0.6f);
            Colour c = mix({0.85f, 0.80f, 0.66f}, {0.95f, 0.92f, 0.82f}, rings);
            pic.set(x, y, c);
        }
    return pic;
}

// One frame of the eye: white eyeball, dark pupil, eyelid closed by
// `closed` (0 open, 1 shut) coming down from the top.
Picture eye(float closed)
{
    const int size = 64;
    Picture pic(size, size, 3);
    const Colour lid{0.36f, 0.55f, 0.20f}, white{0.97f, 0.97f, 0.93f}, iris{0.75f, 0.45f, 0.05f};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // u and v run from -1 to 1 across the picture, so r is 1 at the middle of each edge.
            float u = (x + 0.5f) / size * 2.0f - 1.0f, v = (y + 0.5f) / size * 2.0f - 1.0f;
            float r = std::sqrt(u * u + v * v);
            Colour c = white;
            if (r < 0.42f)
                c = iris;
            if (r < 0.2f)
                c = {0.03f, 0.03f, 0.03f};
            // A small white glint of radius about 0.09 sits up and to the left of the pupil
            // centre.
            if ((u + 0.12f) * (u + 0.12f) + (v + 0.12f) * (v + 0.12f) < 0.008f)
                c = {1.0f, 1.0f, 1.0f};
            // The lid edge moves from v = -1 (nothing covered) at closed 0 to v = 1 (the whole
            // frame) at closed 1. Closed 0.55 gives 0.1, covering a little over half. The lashes
            // are skipped when closed is 0, so the open frame has none.
            float lidEdge = -1.0f + 2.0f * closed;
            if (v < lidEdge)
                c = lid;
            else if (v < lidEdge + 0.08f && closed > 0.0f)
                c = {0.1f, 0.15f, 0.05f};  // the lashes
            pic.set(x, y, c);
        }
    return pic;
}

void writeEyeAnimation(const std::string& gameDir)
{
    const std::string dir = gameDir + "/data/textures/";
    // The three frames use different TGA storage and row orders, and each differs from the default
    // settings in at least one of them.
    writeTga(dir + "auge1.tga", eye(0.0f), TgaStorage::Raw, TgaRowOrder::TopFirst);
    writeTga(dir + "auge2.tga", eye(0.55f), TgaStorage::RunLength, TgaRowOrder::TopFirst);
    writeTga(dir + "auge3.tga", eye(1.0f), TgaStorage::RunLength);
    // Each line is one frame slot; the eye stays open for most of them and
    // blinks over three. Names must match the models' texture names exactly.
    std::string list;
    // The list holds 27 slots in all: 24 open, then the half-closed, shut and half-closed frames.
    for (int i = 0; i < 24; ++i)
        list += "data/textures/auge1.tga\n";
    list += "data/textures/auge2.tga\n";
    list += "data/textures/auge3.tga\n";
    list += "data/textures/auge2.tga\n";
    writeFileText(dir + "auge.txt", list);
}

} // namespace

void writeModelTextures(const std::string& gameDir)
{
    const std::string dir = gameDir + "/data/textures/";
    writeBmp(dir + modeltex::kBark, bark());
    Picture leafColour, leafMask;
    leaves(leafColour, leafMask);
    writeTga(dir + modeltex::kLeaves, leafColour, TgaStorage::RunLength);
    // kLeavesMaskPath already includes the texture directory, so it is joined to gameDir directly.
    // This places the mask at the path a .mat file names.
    writeBmp(gameDir + "/" + modeltex::kLeavesMaskPath, leafMask);
    std::vector<uint8_t> furIndices;
    // Value-initialised so that every palette entry starts at zero before fur fills all 256.
    Palette furPalette{};
    fur(furIndices, furPalette, 128);
    // The size 128 passed here must match the size fur used to fill the index buffer.
    writeGif87a(dir + modeltex::kFur, 128, 128, furIndices, furPalette);
    writeSgi(dir + modeltex::kSkin, skin(), SgiStorage::RunLength);
    writeTga(dir + modeltex::kCloth, cloth(), TgaStorage::Raw);
    writeBmp(dir + modeltex::kLabel, label());
    writeBmp(dir + modeltex::kGlass, glass());
    writeSgi(dir + modeltex::kStone, stone(), SgiStorage::RunLength);
    writeBmp(dir + modeltex::kWood, wood());
    writeTga(dir + modeltex::kMushroom, mushroom(), TgaStorage::Raw);
    writeBmp(dir + modeltex::kHorn, horn());
    writeEyeAnimation(gameDir);
}
