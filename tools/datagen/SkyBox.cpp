#include "SkyBox.h"

#include "ImageWriters.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace {

struct Vec {
    float x, y, z;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec normalise(Vec a) { return a * (1.0f / std::sqrt(dot(a, a))); }

// A face of the sky cube: the cube corners at texture coordinates (0, 0),
// (1, 0) and (0, 1), as the game's sky box draws them.
struct Face {
    const char* name;
    Vec origin, sAxisEnd, tAxisEnd;
    int size;
};

const Face kFaces[] = {
    {"up", {10, 10, 10}, {-10, 10, 10}, {10, 10, -10}, 512},
    {"lt", {10, -10, -10}, {10, -10, 10}, {10, 10, -10}, 512},
    {"ft", {10, -10, 10}, {-10, -10, 10}, {10, 10, 10}, 512},
    {"rt", {-10, -10, 10}, {-10, -10, -10}, {-10, 10, 10}, 512},
    {"bk", {-10, -10, -10}, {10, -10, -10}, {-10, 10, -10}, 512},
    {"dn", {10, -10, -10}, {-10, -10, -10}, {10, -10, 10}, 128},
};

// The cube is drawn turned by -5 degrees about x; the sky is defined in world
// directions so that its horizon lies level in the game.
Vec toWorld(Vec d)
{
    const float a = -5.0f * 3.14159265f / 180.0f;
    return {d.x, d.y * std::cos(a) - d.z * std::sin(a), d.y * std::sin(a) + d.z * std::cos(a)};
}

const Vec kSun = normalise({0.0f, 0.8f, -1.0f});

// Height above the horizon (as a direction's y) of the far mountain range at
// this azimuth; the noise runs round a circle so it closes on itself.
float mountainHeight(Vec d)
{
    float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (len < 1e-5f)
        return 0.0f;
    float cx = d.x / len, cz = d.z / len;
    float n = fractalNoise3(cx * 3.0f + 10.0f, cz * 3.0f + 10.0f, 0.5f, 5, 0.5f, 301);
    float peaks = 1.0f - std::fabs(n - 0.5f) * 2.0f;
    return 0.02f + 0.16f * peaks * peaks;
}

Colour skyColour(Vec d)
{
    const Colour zenith{0.16f, 0.36f, 0.78f}, horizon{0.74f, 0.85f, 0.97f}, haze{0.84f, 0.89f, 0.95f};
    float e = d.y;
    Colour c;
    if (e >= 0.0f)
        c = mix(horizon, zenith, std::pow(std::min(1.0f, e * 1.3f), 0.55f));
    else
        c = mix(horizon, haze, std::min(1.0f, -e * 6.0f));

    float sun = std::max(0.0f, dot(d, kSun));
    c = mix(c, {1.0f, 0.97f, 0.88f}, std::min(1.0f, 0.35f * std::pow(sun, 12.0f) + std::pow(sun, 900.0f) * 2.0f));

    if (e > 0.0f) {
        // Clouds on a flat layer overhead, thinning toward the horizon.
        float k = 1.0f / (e + 0.08f);
        float px = d.x * k * 0.9f, pz = d.z * k * 0.9f;
        float n = fractalNoise3(px, pz, 1.7f, 6, 0.52f, 211);
        float cover = smoothStep(0.48f, 0.72f, n) * smoothStep(0.03f, 0.3f, e);
        float thick = fractalNoise3(px + 0.37f, pz - 0.21f, 3.1f, 4, 0.5f, 223);
        Colour cloud = mix({0.97f, 0.98f, 1.0f}, {0.70f, 0.74f, 0.82f}, smoothStep(0.45f, 0.8f, thick) * 0.8f);
        cloud = mix(cloud, {1.0f, 0.98f, 0.92f}, 0.5f * std::pow(sun, 6.0f));
        c = mix(c, cloud, cover * 0.92f);
    }

    float ridge = mountainHeight(d);
    if (e < ridge && e > -0.2f) {
        float depth = (ridge - e) / ridge;
        float streak = fractalNoise3(d.x * 40.0f, d.y * 60.0f, d.z * 40.0f, 3, 0.5f, 313);
        Colour rock{0.45f, 0.50f, 0.64f}, snow{0.95f, 0.97f, 1.0f};
        float rockiness = smoothStep(0.5f, 0.7f, streak + 0.5f * depth);
        Colour m = mix(snow, rock, rockiness * 0.8f);
        // The range's foot dissolves fully into the haze by the lowest
        // elevation it reaches, or a hard line would run round the sky there.
        m = mix(m, haze, 0.3f + 0.7f * smoothStep(0.0f, 0.2f, -e));
        float edge = std::clamp((ridge - e) * 400.0f, 0.0f, 1.0f);
        c = mix(c, m, edge);
    }
    return c;
}

Picture renderFace(const Face& f)
{
    Picture pic(f.size, f.size, 3);
    Vec sAxis = f.sAxisEnd - f.origin, tAxis = f.tAxisEnd - f.origin;
    for (int y = 0; y < f.size; ++y)
        for (int x = 0; x < f.size; ++x) {
            // Edge pixels sit exactly on the cube's edges, so neighbouring
            // faces agree there.
            float s = static_cast<float>(x) / (f.size - 1);
            float t = 1.0f - static_cast<float>(y) / (f.size - 1);
            Vec d = toWorld(normalise(f.origin + sAxis * s + tAxis * t));
            pic.set(x, y, skyColour(d));
        }
    return pic;
}

} // namespace

void writeSkyBox(const std::string& gameDir)
{
    for (const Face& f : kFaces)
        writeTga(gameDir + "/data/textures/sky3/" + f.name + ".tga", renderFace(f), TgaStorage::RunLength);
}
