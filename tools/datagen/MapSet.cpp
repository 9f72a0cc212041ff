#include "MapSet.h"

#include "ByteBuffer.h"
#include "ImageWriters.h"
#include "ModelSet.h"
#include "ModelTextures.h"
#include "Noise.h"
#include "Random.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace {

constexpr int W = kCourseColumns, H = kCourseRows;
constexpr float kCell = 50.0f;
constexpr float kPi = 3.14159265f;
constexpr float kStartX = 2000.0f, kStartZ = 90.0f;
// Inside the walls the game builds around the course.
constexpr float kWallLeft = 2 * kCell, kWallRight = (W - 3) * kCell;
constexpr float kWallStart = kCell, kWallFar = (H - 2) * kCell;
constexpr float kLength = (H - 1) * kCell;
constexpr float kRaceDrop = 170.0f;
constexpr float kHollowCentreX = 1350.0f, kHollowCentreZ = 650.0f;
constexpr float kHollowRimRise = 40.0f, kHollowDepth = 45.0f;
constexpr float kWoodX = 1000.0f, kWoodZ = 930.0f;

// ---- The shape of the course --------------------------------------------

struct Kicker {
    float z;       // where the ramp starts rising
    float height;  // height of its lip above the slope
};

// Two courses share the generator: the race course, which a rider has to
// steer and collect beers on to win, and an easy one (a straight valley,
// beers on the fall line) that the end-to-end tests race in real time.
struct Course {
    bool easy;
    float amplitude;    // how far the valley floor swings to either side
    float period;       // length of one swing, right and back
    float swingFrom;    // where the swinging starts
    float top, drop;    // the floor's height at the start, and its fall
    float floorHalfWidth;
    std::vector<Kicker> kickers;
    float sideWidth;    // how far the valley sides take to rise
    bool hollow;        // the frozen hollow beside the start
};

const Course kRaceCourse{false, 580.0f, 2400.0f, 700.0f, 200.0f, kRaceDrop, 320.0f,
                         {{650.0f, 16.0f}, {1900.0f, 31.0f}, {2450.0f, 34.0f}}, 800.0f, true};
const Course kEasyCourse{true, 0.0f, 2400.0f, 300.0f, 236.0f, 224.0f, 380.0f, {}, 1300.0f, false};

// The valley's floor line: straight down from the start, then swinging
// right and left.
float centreLine(const Course& c, float z)
{
    float swing = smoothStep(c.swingFrom - 150.0f, c.swingFrom + 350.0f, z);
    // Gentler swings on the steep stretch, where the rider is too fast to
    // turn as tightly.
    if (!c.easy)
        swing *= 1.0f - 0.45f * smoothStep(1600.0f, 2300.0f, z);
    return kStartX + c.amplitude * swing * std::sin(2.0f * kPi * (z - c.swingFrom) / c.period);
}

// Downhill profile 0..1 along the course: steep stretches alternate with
// gentler ones (the steep ones are iced).
float profile(float z)
{
    float u = z / kLength;
    return u + 0.7f * std::sin(6.0f * kPi * u) / (6.0f * kPi);
}

float steepness(float z)
{
    float u = z / kLength;
    return 1.0f + 0.7f * std::cos(6.0f * kPi * u);
}

// The race course falls gently to the second kicker, steeply from there
// (where the rider gathers the speed for the long jumps) and gently again
// to the finish.
float raceProfile(float z)
{
    return 0.1f * std::min(z / 1700.0f, 1.0f) + 0.8f * smoothStep(1700.0f, 2450.0f, z) +
           0.1f * smoothStep(2450.0f, kLength, z);
}

float floorHeight(const Course& c, float z) { return c.top - c.drop * (c.easy ? profile(z) : raceProfile(z)); }

// The hollow left of the start: the start shelf runs into it, the other
// sides rise above the shelf, so a rider that lets the start heading carry
// it there rolls round the hollow before it finds the way out. Its floor is
// iced, so steering out of it is slow too.
constexpr float kHollowX = kHollowCentreX, kHollowZ = kHollowCentreZ, kHollowRadius = 400.0f;

float hollowHeight(const Course& c, float x, float z, float terrain)
{
    const float dx = x - kHollowX, dz = z - kHollowZ;
    const float r = std::sqrt(dx * dx + dz * dz);
    if (r > kHollowRadius + 300.0f)
        return terrain;
    // Open toward the start, walled elsewhere.
    const float towardStart = (dx * (kStartX - kHollowX) + dz * (kStartZ - kHollowZ)) /
                              (std::max(r, 1.0f) * std::hypot(kStartX - kHollowX, kStartZ - kHollowZ));
    const float open = smoothStep(0.55f, 0.95f, towardStart);
    const float shelf = floorHeight(c, kStartZ) + 1.0f;
    const float rim = shelf + kHollowRimRise * (1.0f - open);
    const float floor = shelf - kHollowDepth;
    if (r <= kHollowRadius)
        return floor + (rim - floor) * smoothStep(0.0f, kHollowRadius, r) * smoothStep(0.0f, kHollowRadius, r);
    const float outside = smoothStep(kHollowRadius, kHollowRadius + 300.0f, r);
    return std::max(terrain, rim + (terrain - rim) * outside);
}

// Ramp across the valley floor: a rise to a lip, then a drop below the
// slope (so the rider takes off) and back.
float kickerHeight(const Course& c, float x, float z)
{
    float across = std::fabs(x - centreLine(c, z));
    float width = 1.0f - smoothStep(c.floorHalfWidth - 120.0f, c.floorHalfWidth, across);
    float sum = 0.0f;
    for (const Kicker& k : c.kickers) {
        float r = z - k.z;
        float h = 0.0f;
        if (r > 0.0f && r <= 200.0f)
            h = k.height * (r / 200.0f) * (r / 200.0f);
        else if (r > 200.0f && r <= 300.0f)
            h = k.height - (k.height + 10.0f) * smoothStep(200.0f, 300.0f, r);
        else if (r > 300.0f && r < 550.0f)
            h = -10.0f * (1.0f - smoothStep(300.0f, 550.0f, r));
        sum += h * width;
    }
    return sum;
}

bool nearKicker(const Course& c, float z, float before, float after)
{
    for (const Kicker& k : c.kickers)
        if (z > k.z - before && z < k.z + after)
            return true;
    return false;
}

struct Bump {
    float x, z, height, radius;
};

std::vector<Bump> makeBumps(const Course& c)
{
    Random rng(2024);
    std::vector<Bump> bumps;
    if (c.easy)
        return bumps;
    for (float z = 500.0f; z < kLength - 300.0f; z += 180.0f) {
        if (nearKicker(c, z, 150.0f, 600.0f))
            continue;
        float offset = rng.range(-260.0f, 260.0f);
        bumps.push_back({centreLine(c, z) + offset, z + rng.range(-40.0f, 40.0f), rng.range(6.0f, 11.0f),
                         rng.range(70.0f, 110.0f)});
    }
    return bumps;
}

// The valley sides rise toward the side walls.
float sideRise(const Course& c, float x, float z)
{
    float d = std::fabs(x - centreLine(c, z)) - c.floorHalfWidth;
    if (d <= 0.0f)
        return 0.0f;
    float room = 255.0f - floorHeight(c, z);
    float rise = std::min(room - 2.0f, 30.0f + 0.25f * (c.top - floorHeight(c, z)) + 40.0f);
    float t = std::min(1.0f, d / c.sideWidth);
    float ripples = 6.0f * (fractalNoise2(x / 300.0f, z / 300.0f, 0, 0, 3, 0.5f, 77) - 0.5f);
    return std::max(0.0f, rise * t * t * (3.0f - 2.0f * t) + ripples * t);
}

std::vector<float> buildHeights(const Course& c)
{
    std::vector<Bump> bumps = makeBumps(c);
    std::vector<float> heights(static_cast<size_t>(W) * H);
    for (int gz = 0; gz < H; ++gz)
        for (int gx = 0; gx < W; ++gx) {
            float x = gx * kCell, z = gz * kCell;
            float h = floorHeight(c, z) + sideRise(c, x, z) + kickerHeight(c, x, z);
            if (c.hollow)
                h = hollowHeight(c, x, z, h);
            for (const Bump& b : bumps) {
                float dx = x - b.x, dz = z - b.z;
                h += b.height * std::exp(-(dx * dx + dz * dz) / (2.0f * b.radius * b.radius));
            }
            h += 2.0f * (fractalNoise2(x / 200.0f, z / 200.0f, 0, 0, 3, 0.5f, 99) - 0.5f);
            heights[static_cast<size_t>(gz) * W + gx] = std::round(std::clamp(h, 0.0f, 255.0f));
        }
    return heights;
}

// The game's own height query: the grid cell's lower or upper triangle.
float heightAt(const std::vector<float>& heights, float x, float z)
{
    float fx = x / kCell, fz = z / kCell;
    int i = static_cast<int>(fx), j = static_cast<int>(fz);
    float dx = fx - i, dz = fz - j;
    auto v = [&](int a, int b) { return heights[static_cast<size_t>(b) * W + a]; };
    if (dx == 0.0f && dz == 0.0f)
        return v(i, j);
    if (dz < 1.0f - dx)
        return (1.0f - dx - dz) * v(i, j) + dx * v(i + 1, j) + dz * v(i, j + 1);
    return (dx + dz - 1.0f) * v(i + 1, j + 1) + (1.0f - dz) * v(i + 1, j) + (1.0f - dx) * v(i, j + 1);
}

// ---- Height map -----------------------------------------------------------

void writeHeightMap(const std::string& path, const std::vector<float>& heights)
{
    // SGI rows are stored bottom first; the game reads file row 0 as z = 0,
    // so grid row z goes to picture row H - 1 - z.
    Picture pic(W, H, 1);
    for (int gz = 0; gz < H; ++gz)
        for (int gx = 0; gx < W; ++gx)
            pic.at(gx, H - 1 - gz)[0] = static_cast<uint8_t>(heights[static_cast<size_t>(gz) * W + gx]);
    writeSgi(path, pic, SgiStorage::Verbatim);
}

// ---- Material map -----------------------------------------------------------

// Snow, grass and ice weights at a grid point (they sum to 1).
void materialAt(const Course& c, float x, float z, float& snow, float& grass, float& ice)
{
    float across = std::fabs(x - centreLine(c, z));
    // Ice lanes on the steep, fast stretches (not right at the start, where
    // the rider has to find the line).
    float fast = smoothStep(0.95f, 1.6f, steepness(z)) * smoothStep(350.0f, 600.0f, z);
    float onLine = 1.0f - smoothStep(100.0f, 320.0f, across);
    float streaks = fractalNoise2(x / 120.0f, z / 500.0f, 0, 0, 3, 0.5f, 131);
    // On the race course the ice lies on the steep stretch beside the line,
    // not on it: a rider that keeps to the line steers freely, one that runs
    // wide barely.
    if (!c.easy) {
        fast = smoothStep(1650.0f, 1850.0f, z) * (1.0f - smoothStep(2350.0f, 2550.0f, z));
        onLine = smoothStep(200.0f, 280.0f, across) * (1.0f - smoothStep(340.0f, 440.0f, across));
    }
    ice = smoothStep(0.1f, 0.85f, fast * onLine * (0.55f + 0.45f * streaks));

    // Grass patches, mostly on the valley sides where the wind strips the snow.
    float patches = fractalNoise2(x / 300.0f, z / 300.0f, 0, 0, 4, 0.5f, 137);
    float onSides = smoothStep(350.0f, 700.0f, across);
    // Soft edges: the terrain blends between grid points, so a sharp edge
    // would show every cell as a step.
    float threshold = 0.66f - 0.04f * onSides;
    grass = smoothStep(threshold, threshold + 0.16f, patches) * (0.6f + 0.4f * onSides);
    grass = std::min(grass, 1.0f - ice);
    snow = std::max(0.0f, 1.0f - ice - grass);
}

void writeMaterialMap(const std::string& path, const Course& c)
{
    // One pixel per grid point; the game reads stored row z for grid row z.
    Picture pic(W, H, 3);
    for (int gz = 0; gz < H; ++gz)
        for (int gx = 0; gx < W; ++gx) {
            float snow, grass, ice;
            materialAt(c, gx * kCell, gz * kCell, snow, grass, ice);
            pic.set(gx, H - 1 - gz, {snow, grass, ice});
        }
    writeBmp(path, pic);
}

// ---- Scenery ------------------------------------------------------------------

struct SceneryType {
    int id;
    const char* model;
    uint8_t r, g, b;
};
const SceneryType kTree{1, "tree.3DS", 0, 160, 0};
const SceneryType kColumn{2, "saeule.3DS", 200, 200, 200};
const SceneryType kRoot{3, "root_1.3DS", 140, 70, 20};
const SceneryType kMushrooms{4, "mushrooms_1.3DS", 230, 30, 30};
const SceneryType kSceneryTypes[] = {kTree, kColumn, kRoot, kMushrooms};

// The placement bitmap has four pixels per cell side. The game mirrors it
// across x: column j lands at x = (width - j) * 12.5.
constexpr int kPlaceScale = 4;
constexpr int PW = W * kPlaceScale, PH = H * kPlaceScale;
constexpr float kPixel = kCell / kPlaceScale;

struct Placement {
    int row, column;  // stored row (z) and column of the bitmap
    const SceneryType* type;
    float scale, spin;
};

class Scenery {
public:
    bool add(float x, float z, const SceneryType& type, float scale, float spin)
    {
        if (x < kWallLeft + 30.0f || x > kWallRight - 30.0f || z < kWallStart + 60.0f || z > kWallFar - 30.0f)
            return false;
        int column = static_cast<int>(std::lround(PW - x / kPixel));
        int row = static_cast<int>(std::lround(z / kPixel));
        for (const Placement& p : placements)
            if (std::abs(p.row - row) < 3 && std::abs(p.column - column) < 3)
                return false;  // keep copies apart (and one colour per pixel)
        placements.push_back({row, column, &type, scale, spin});
        return true;
    }

    static float xOf(const Placement& p) { return (PW - p.column) * kPixel; }
    static float zOf(const Placement& p) { return p.row * kPixel; }

    std::vector<Placement> placements;
};

bool nearFeature(const Course& c, float x, float z)
{
    return nearKicker(c, z, 100.0f, 650.0f) && std::fabs(x - centreLine(c, z)) < c.floorHalfWidth + 40.0f;
}

void placeScenery(Scenery& s, const Course& c)
{
    Random rng(3141);
    auto size = [&](float lo, float hi) { return modeltex::kScenerySize * rng.range(lo, hi); };
    auto spin = [&]() { return std::round(rng.range(0.0f, 360.0f)); };
    // The hollow stays clear: a rider rolling round in it loses time, not
    // its energy.
    auto place = [&](float x, float z, const SceneryType& type, float scale, float turn) {
        const float dx = x - kHollowX, dz = z - kHollowZ;
        if (c.hollow && dx * dx + dz * dz < (kHollowRadius + 40.0f) * (kHollowRadius + 40.0f))
            return false;
        return s.add(x, z, type, scale, turn);
    };

    // Gates of columns at the start and at the finish.
    s.add(kStartX - 160.0f, 160.0f, kColumn, size(1.0f, 1.0f), 0.0f);
    s.add(kStartX + 160.0f, 160.0f, kColumn, size(1.0f, 1.0f), 0.0f);
    float finishZ = kWallFar - 120.0f;
    s.add(centreLine(c, finishZ) - 260.0f, finishZ, kColumn, size(1.0f, 1.0f), 0.0f);
    s.add(centreLine(c, finishZ) + 260.0f, finishZ, kColumn, size(1.0f, 1.0f), 0.0f);

    // Trees line both edges of the valley floor...
    for (float z = 350.0f; z < kWallFar - 60.0f; z += rng.range(70.0f, 130.0f))
        for (int side = -1; side <= 1; side += 2) {
            float x = centreLine(c, z) + side * rng.range(390.0f, 520.0f);
            place(x, z, kTree, size(0.8f, 1.2f), spin());
        }
    // ...stand in loose groups on the slopes...
    for (int i = 0; i < 70; ++i) {
        float z = rng.range(300.0f, kWallFar - 60.0f);
        int side = rng.below(2) ? 1 : -1;
        float x = centreLine(c, z) + side * rng.range(560.0f, 1700.0f);
        place(x, z, kTree, size(0.8f, 1.3f), spin());
    }
    // ...a wood stands beyond the hollow, where a rider that never steered
    // leaves it over its far rim...
    if (c.hollow)
        for (int k = 0; k < 12; ++k)
            for (int row = 0; row < 2; ++row) {
                const float x = kWoodX - 80.0f * k + 25.0f * row + rng.range(-6.0f, 6.0f);
                const float z = kWoodZ + 32.0f * k + 45.0f * row + rng.range(-6.0f, 6.0f);
                s.add(x, z, kTree, size(0.9f, 1.2f), spin());
            }
    // ...and a few stand on the line itself, where no kicker's run-up or
    // landing leaves the rider without room to steer round them.
    const float onLine[] = {470.0f, 610.0f, 1450.0f, 1600.0f, 1720.0f, 3130.0f};
    for (float z : onLine) {
        if (c.easy)
            break;
        float x = centreLine(c, z) + (rng.below(2) ? 1.0f : -1.0f) * rng.range(110.0f, 150.0f);
        if (!nearFeature(c, x, z))
            place(x, z, kTree, size(0.9f, 1.1f), spin());
    }
    for (int i = 0; i < 12; ++i) {
        float z = rng.range(400.0f, kWallFar - 100.0f);
        int side = rng.below(2) ? 1 : -1;
        place(centreLine(c, z) + side * rng.range(330.0f, 900.0f), z, kRoot, size(0.8f, 1.2f), spin());
    }
    for (int i = 0; i < 14; ++i) {
        float z = rng.range(400.0f, kWallFar - 100.0f);
        int side = rng.below(2) ? 1 : -1;
        place(centreLine(c, z) + side * rng.range(340.0f, 1000.0f), z, kMushrooms, size(0.8f, 1.2f), spin());
    }
}

void writePlacementBitmap(const std::string& path, const Scenery& s)
{
    // Stored row i is the picture's row PH - 1 - i (BMP rows run bottom up).
    Picture pic(PW, PH, 3);
    for (const Placement& p : s.placements) {
        uint8_t* px = pic.at(p.column, PH - 1 - p.row);
        px[0] = p.type->r;
        px[1] = p.type->g;
        px[2] = p.type->b;
    }
    writeBmp(path, pic);
}

std::string formatNumber(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

void writeObjectMap(const std::string& path, const Scenery& s)
{
    std::string text =
        "twin_paths scenery. Types: id, model under data/models/, placement colour r g b.\n"
        "Then one transform per copy, in the order the placement bitmap is scanned\n"
        "(rows from the first stored row, columns left to right): id scale rotX rotZ rotY dx dy dz.\n"
        "dy lifts a model, which the game centres on its middle, until its base meets the ground.\n"
        "#\n";
    for (const SceneryType& t : kSceneryTypes)
        text += std::to_string(t.id) + " " + t.model + " " + std::to_string(t.r) + " " + std::to_string(t.g) + " " +
                std::to_string(t.b) + "\n";
    text += "#\n";
    // The lift grows with the scale; one model build per type is enough.
    std::map<int, float> liftPerScale;
    for (const SceneryType& t : kSceneryTypes)
        liftPerScale[t.id] = sceneryLift(t.model, 1.0f);
    std::vector<Placement> ordered = s.placements;
    std::sort(ordered.begin(), ordered.end(), [](const Placement& a, const Placement& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // The game gives the fourth copy of each model a collision box of more
    // than twice the width: turned square to the course, it still meets a
    // rider face on.
    std::map<const char*, int> copiesOfModel;
    for (const Placement& p : ordered) {
        // The game scales by the number as written, so lift by that one too.
        const std::string scale = formatNumber(p.scale);
        const float lift = liftPerScale.at(p.type->id) * std::strtof(scale.c_str(), nullptr);
        const float spin = ++copiesOfModel[p.type->model] == 4 ? 90.0f * std::round(p.spin / 90.0f) : p.spin;
        text += std::to_string(p.type->id) + " " + scale + " " + formatNumber(modeltex::kSceneryTurnX) + " " +
                formatNumber(spin) + " 0 0 " + formatNumber(lift) + " 0\n";
    }
    writeFileText(path, text);
}

// ---- Beers ------------------------------------------------------------------

// Past a kicker's lip the rider flies over the drop and the dip: a beer on
// the ground there could not be reached, so it waits where the rider lands.
// Its ramp stays clear too, for the run-up to the lip.
float clearOfFlights(const Course& c, float z)
{
    for (const Kicker& k : c.kickers) {
        // The higher the lip, the longer the flight.
        const float landing = k.z + 200.0f + 9.0f * k.height;
        if (z > k.z + 200.0f && z < landing)
            return landing + 10.0f;
        // Nor on the ramp, where the rider lines up for the lip.
        if (z > k.z - 60.0f && z <= k.z + 200.0f)
            return landing + 10.0f;
    }
    return z;
}

// Beers sit along the best line, one every so much
// of the line's length, so the swings hold as many as the straights.
void writeBeers(const std::string& path, const Course& c, const std::vector<float>& heights, const Scenery& s)
{
    const float offsets[] = {0.0f, 45.0f, -30.0f, 0.0f, -60.0f, 25.0f, 70.0f, -15.0f, 0.0f, -45.0f, 35.0f, 0.0f};
    const float spacing = c.easy ? 250.0f : 230.0f;
    std::string text;
    int i = 0;
    float travelled = spacing - 330.0f;
    for (float z = kStartZ; z < kWallFar - 150.0f; z += 5.0f) {
        float dx = centreLine(c, z + 5.0f) - centreLine(c, z);
        travelled += std::sqrt(dx * dx + 25.0f);
        if (travelled < spacing || clearOfFlights(c, z) != z)
            continue;
        travelled = 0.0f;
        float x = centreLine(c, z) + offsets[i++ % 12] * (c.easy ? 1.0f : 0.0f);
        bool blocked = false;
        for (const Placement& p : s.placements)
            blocked = blocked || (std::fabs(Scenery::xOf(p) - x) < 40.0f && std::fabs(Scenery::zOf(p) - z) < 40.0f);
        if (blocked)
            x += 60.0f;
        // The game draws it 10 higher: its middle then stands 8 above the
        // snow, near the height of a rider's middle, so a rider that rides
        // through it takes it.
        float y = heightAt(heights, x, z) - 2.0f;
        text += formatNumber(x) + " " + formatNumber(y) + " " + formatNumber(z) + "\n";
    }
    writeFileText(path, text);
}

// A light-map cache is named after the course and its light-map settings,
// a cache of the baked scenery shadows after the course, its tiles and the
// light; any of them belongs to an older course.
bool isCourseCache(const std::string& name)
{
    auto framed = [&name](const std::string& prefix, const std::string& suffix) {
        return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    // "twin_paths_" + texels per cell, passes, radius and light, + ".bmp";
    // the material map "twin_paths_conv.bmp" has no number there.
    const std::string prefix = "twin_paths_";
    const bool lightMap =
        framed(prefix, ".bmp") && std::isdigit(static_cast<unsigned char>(name[prefix.size()]));
    return lightMap || framed(prefix + "shadows_", ".bake");
}

void removeCourseCaches(const std::string& mapDir)
{
    namespace fs = std::filesystem;
    if (!fs::exists(mapDir))
        return;
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(mapDir))
        if (isCourseCache(entry.path().filename().string()))
            stale.push_back(entry.path());
    for (const auto& p : stale)
        fs::remove(p);
}

void writeCourse(const std::string& dir, const Course& c)
{
    std::filesystem::create_directories(dir);
    removeCourseCaches(dir);
    std::vector<float> heights = buildHeights(c);
    writeHeightMap(dir + "twin_paths.rgb", heights);
    writeMaterialMap(dir + "twin_paths_conv.bmp", c);
    Scenery scenery;
    placeScenery(scenery, c);
    writePlacementBitmap(dir + "twin_paths.bmp", scenery);
    writeObjectMap(dir + "twin_paths.txt", scenery);
    writeBeers(dir + "twin_paths_beer.txt", c, heights, scenery);
}

} // namespace

void writeMapSet(const std::string& gameDir)
{
    writeCourse(gameDir + "/data/maps/", kRaceCourse);
    writeCourse(gameDir + "/" + kEasyCourseDir + "/", kEasyCourse);
}
