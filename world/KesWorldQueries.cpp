// The material map and the questions the race asks the terrain: height and
// material at a point, the trial move against the collision mesh and the
// camera's clearance above the ground.

#include "KesWorld.h"

#include "KesBufferBinding.h"
#include "KesInstance.h"
#include "KesPackedBmp.h"
#include "Platform.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kMatMapError = "Error KesWorld::loadMatMap \n";

// A grid coordinate limited to 0..last; NaN counts as 0.
float clampToGrid(float f, int last)
{
    if (!(f > 0.0f))
        return 0.0f;
    return f < float(last) ? f : float(last);
}

bool bufferObjectsAvailable()
{
    return glGenBuffersARB != nullptr;
}

}  // namespace

// ---- Material map -----------------------------------------------------------

void KesWorld::materialFromPixels(const uint8_t* pixels, int pictureWidth, int gridColumns, int gridRows,
                                  std::vector<float>& weights, std::vector<float>& blendColours)
{
    auto pixel = [&](int x, int z) { return pixels + (size_t(x) + size_t(z) * size_t(pictureWidth)) * 3; };
    weights.assign(size_t(gridColumns) * size_t(gridRows) * 3, 0.0f);
    for (int z = 0; z < gridRows; ++z)
        for (int x = 0; x < gridColumns; ++x) {
            const uint8_t* bgr = pixel(x, z);
            const float blue = bgr[0], green = bgr[1], red = bgr[2];
            const float sum = red + green + blue;
            float* w = weights.data() + (size_t(x) + size_t(z) * size_t(gridColumns)) * 3;
            if (sum == 0.0f) {
                w[0] = 1.0f;  // black paints pure snow
                continue;
            }
            w[0] = red / sum;
            w[1] = green / sum;
            w[2] = blue / sum;
        }

    // Grass against snow in RGB, ice in alpha: the blend factors of the
    // terrain's texture units.
    auto colour = [&](int x, int z, float* out) {
        const uint8_t* bgr = pixel(x, z);
        const float blue = bgr[0], green = bgr[1], red = bgr[2];
        const float sum = red + green + blue;
        if (sum == 0.0f) {
            std::fill(out, out + 4, 0.0f);
            return;
        }
        const float grass = red + green == 0.0f ? 0.0f : green / (red + green);
        out[0] = out[1] = out[2] = grass;
        out[3] = blue / sum;
    };
    blendColours.assign(size_t(2) * size_t(gridColumns) * size_t(gridRows - 1) * 4, 0.0f);
    float* out = blendColours.data();
    for (int z = 0; z < gridRows - 1; ++z)
        for (int x = 0; x < gridColumns; ++x) {
            colour(x, z, out);
            colour(x, z + 1, out + 4);
            out += 8;
        }
}

int KesWorld::loadMatMap(const char* path)
{
    delete[] materialWeights;
    materialWeights = nullptr;
    if (blendColourBuffer != 0)
        glDeleteBuffersARB(1, &blendColourBuffer);
    blendColourBuffer = 0;

    KesPackedBmp picture;
    const KesPackedBmpStatus status = readPacked24Bmp(path, picture);
    if (status == KesPackedBmpStatus::notFound) {
        appendErrorLog("Error loadMatMap \n", "\tfile not found: %s\n", path);
        return 1;
    }
    if (status != KesPackedBmpStatus::ok) {
        logPacked24BmpFailure(kMatMapError, status, path, picture);
        return 1;
    }
    if (!heights || picture.width < columns || picture.height < rows) {
        appendErrorLog(kMatMapError, "\tmaterial map %d x %d smaller than the course %d x %d : %s\n",
                       picture.width, picture.height, columns, rows, path);
        return 1;
    }

    std::vector<float> weights;
    std::vector<float> blendColours;
    materialFromPixels(picture.pixels.data(), picture.width, columns, rows, weights, blendColours);
    materialWeights = new float[weights.size()];
    std::copy(weights.begin(), weights.end(), materialWeights);
    // Without a GL context (tests) the weights alone are kept.
    if (bufferObjectsAvailable()) {
        blendColourBuffer = uploadStaticArray(blendColours.data(), blendColours.size());
    }
    return 0;
}

// ---- Height and material at a point -----------------------------------------

// The value at world (x, z) on the triangle of the cell that holds it, so it
// matches the drawn and collided surface. Positions off the grid are moved
// to its nearest edge; on the grid nothing changes.
float KesWorld::interpolate(const float* values, int stride, int channel, float x, float z) const
{
    const float fx = clampToGrid(x / cellSizeX, columns - 1);
    const float fz = clampToGrid(z / cellSizeZ, rows - 1);
    const int i = std::min(int(fx), columns - 2);
    const int j = std::min(int(fz), rows - 2);
    const float dx = fx - float(i);
    const float dz = fz - float(j);
    auto v = [&](int a, int b) { return values[(size_t(a) + size_t(b) * size_t(columns)) * stride + channel]; };
    if (dx == 0.0f && dz == 0.0f)
        return v(i, j);
    if (dz < 1.0f - dx)
        return (1.0f - dx - dz) * v(i, j) + dx * v(i + 1, j) + dz * v(i, j + 1);
    return (dx + dz - 1.0f) * v(i + 1, j + 1) + (1.0f - dz) * v(i + 1, j) + (1.0f - dx) * v(i, j + 1);
}

bool KesWorld::groundRange(float x0, float z0, float x1, float z1, float& lowest, float& highest) const
{
    if (!heights || columns < 2 || rows < 2)
        return false;
    const float lastX = float(columns - 1) * cellSizeX;
    const float lastZ = float(rows - 1) * cellSizeZ;
    if (!(x0 >= 0.0f && z0 >= 0.0f && x1 <= lastX && z1 <= lastZ && x0 <= x1 && z0 <= z1))
        return false;
    const int i0 = std::max(0, int(std::floor(x0 / cellSizeX)));
    const int i1 = std::min(columns - 1, int(std::ceil(x1 / cellSizeX)));
    const int j0 = std::max(0, int(std::floor(z0 / cellSizeZ)));
    const int j1 = std::min(rows - 1, int(std::ceil(z1 / cellSizeZ)));
    lowest = heights[size_t(i0) + size_t(j0) * size_t(columns)];
    highest = lowest;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const float h = heights[size_t(i) + size_t(j) * size_t(columns)];
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    return true;
}

bool KesWorld::hidesUnderGround(const float eye[3], const float low[3], const float high[3]) const
{
    // The eye at least 2 units above every ground point within one unit
    // across keeps the near plane (1 unit away) out of the ground; a box at
    // least a unit under the lowest ground point around it is then behind
    // the ground from wherever the eye looks.
    constexpr float kEyeClearance = 2.0f;
    constexpr float kDepthMargin = 1.0f;
    if (stripVertexBuffer == 0 || wireframe)
        return false;
    float lowest = 0.0f, highest = 0.0f;
    if (!groundRange(eye[0] - 1.0f, eye[2] - 1.0f, eye[0] + 1.0f, eye[2] + 1.0f, lowest, highest) ||
        !(eye[1] - kEyeClearance > highest))
        return false;
    return groundRange(low[0], low[2], high[0], high[2], lowest, highest) && high[1] < lowest - kDepthMargin;
}

float KesWorld::getHeight(float x, float z) const
{
    if (!heights)
        return 0.0f;
    return interpolate(heights, 1, 0, x, z);
}

float KesWorld::getMaterialWeight(float x, float z, KesGroundType type) const
{
    if (!materialWeights || !heights)
        return 0.0f;
    return interpolate(materialWeights, 3, int(type), x, z);
}

float KesWorld::getMaterialWeight(const float* position, KesGroundType type) const
{
    return getMaterialWeight(position[0], position[2], type);
}

void KesWorld::getGrassIce(const float* position, float* grass, float* ice) const
{
    *grass = getMaterialWeight(position, KesGroundType::grass);
    *ice = getMaterialWeight(position, KesGroundType::ice);
}

float KesWorld::getSlideFactor(float x, float z) const
{
    if (!materialWeights || !heights)
        return 0.0f;
    return 1.2f - getMaterialWeight(x, z, KesGroundType::grass) + getMaterialWeight(x, z, KesGroundType::ice);
}

float KesWorld::getSlideFactor(const float* position) const
{
    return getSlideFactor(position[0], position[2]);
}

// ---- Collision queries --------------------------------------------------------

namespace {

const float kProbeRadius = 5.0f;

struct ProbeContact {
    KesVector normal;  // from the surface towards the probe
    float depth;
};

}  // namespace

// The border walls as the four upright planes they stand in, each holding the
// probe on the inside at any height, even with its centre already past the
// plane. The mesh alone cannot do that: it shows a wall only to a probe whose
// centre is inside, and a probe that touches the ground and a wall (or two
// walls in a corner) may report the ground first, or the wall not at all, so
// the probe sank through one wall a sub-step at a time. A course too small to
// hold the probe between its walls has no walls that count.
int KesWorld::wallContacts(const KesVector& probe, KesVector normals[2], float depths[2]) const
{
    const float left = 2.0f * cellSizeX;
    const float right = float(columns - 3) * cellSizeX;
    const float start = cellSizeZ;
    const float far = float(rows - 2) * cellSizeZ;
    if (right - left <= 2.0f * kProbeRadius || far - start <= 2.0f * kProbeRadius)
        return 0;
    int count = 0;
    auto reach = [&](float inside, KesVector inward) {
        const float depth = kProbeRadius - inside;
        if (depth > 0.0f) {
            normals[count] = inward;
            depths[count] = depth;
            ++count;
        }
    };
    // The probe fits between each pair, so it reaches at most one of them.
    if (probe.x - left < right - probe.x)
        reach(probe.x - left, KesVector(1.0f, 0.0f, 0.0f));
    else
        reach(right - probe.x, KesVector(-1.0f, 0.0f, 0.0f));
    if (probe.z - start < far - probe.z)
        reach(probe.z - start, KesVector(0.0f, 0.0f, 1.0f));
    else
        reach(far - probe.z, KesVector(0.0f, 0.0f, -1.0f));
    return count;
}

// A heading that runs into walls goes on along them at the slope it had:
// only its horizontal part into a wall goes, and what is left is stretched
// back to full length, so a rider is not sent up (or down) the wall. Head on
// into a wall, or into a corner, nothing horizontal is left to steer: the
// rider turns level away from the walls instead of sticking there.
KesVector KesWorld::alongTheWalls(const KesVector& heading, const KesVector* normals, int count)
{
    const float length = heading.length();
    float rise = length > 0.0f ? heading.y / length : 0.0f;
    KesVector level(heading.x, 0.0f, heading.z);
    for (int i = 0; i < count; ++i) {
        const float into = level.dot(normals[i]);
        if (into < 0.0f)
            level = level - normals[i] * into;
    }
    if (level.length() < 1e-3f * std::max(length, 1e-3f)) {
        level = KesVector();
        for (int i = 0; i < count; ++i)
            level = level + normals[i];
        rise = 0.0f;
    }
    level.normalize();
    return level * std::sqrt(1.0f - rise * rise) + KesVector(0.0f, rise, 0.0f);
}

int KesWorld::collideWithTerrain(KesInstance* player, KesVector* newDirection, float* step, float* normal,
                                 float* depth, int* finish)
{
    const KesVector direction = player->direction;
    const KesVector probe = player->transform.getTranslation() + direction * *step;
    *depth = 0.0f;
    // A world without terrain has no finish line: with no rows every
    // position would lie past it.
    if (!probeSphere || !terrainGeom)
        return 1;
    if (probe.z > float(rows - 2) * cellSizeZ - kProbeRadius)
        *finish = 1;

    ProbeContact contacts[3];
    int count = 0;
    dGeomSetPosition(probeSphere, probe.x, probe.y, probe.z);
    // The sphere goes first, so each normal points from the terrain towards
    // it: moving the sphere along it by the depth separates the two. The
    // first contact with the ground counts; the walls answer below.
    dContactGeom found[5];
    const int foundCount = dCollide(probeSphere, terrainGeom, 5, found, sizeof(dContactGeom));
    const int groundTriangles = terrainIndexCount() / 3;
    for (int i = 0; i < foundCount; ++i)
        if (found[i].side2 < groundTriangles) {
            const dContactGeom& ground = found[i];
            contacts[count++] = {KesVector(float(ground.normal[0]), float(ground.normal[1]), float(ground.normal[2])),
                                 float(ground.depth)};
            break;
        }
    KesVector wallNormals[2];
    float wallDepths[2];
    const int walls = wallContacts(probe, wallNormals, wallDepths);
    for (int i = 0; i < walls; ++i)
        contacts[count++] = {wallNormals[i], wallDepths[i]};
    if (count == 0)
        return 1;

    // Each contact shortens the step by |cos| x depth (cos between its normal
    // and the heading) and pushes the probe out along its normal.
    KesVector push;
    for (int i = 0; i < count; ++i) {
        const ProbeContact& contact = contacts[i];
        const float g = contact.normal.dot(direction);
        if (g > 0.0f)
            *step -= g * contact.depth;
        else
            *step += g * contact.depth;
        push = push + contact.normal * contact.depth;
    }
    // The ground takes its normal part out of the heading.
    KesVector slide = direction;
    if (walls < count)
        slide = slide - contacts[0].normal * slide.dot(contacts[0].normal);
    if (walls > 0)
        slide = alongTheWalls(slide, wallNormals, walls);
    slide.normalize();
    *newDirection = slide;
    if (count == 1) {
        normal[0] = contacts[0].normal.x;
        normal[1] = contacts[0].normal.y;
        normal[2] = contacts[0].normal.z;
        *depth = contacts[0].depth;
        return 0;
    }
    // Several contacts: one push that moves the probe out of all of them.
    *depth = push.normalizeLength();
    toArray(push, normal);
    return 0;
}

bool KesWorld::moveStep(KesInstance* player, float* step, int* finish)
{
    KesVector newDirection;
    float normal[3] = {0.0f, 0.0f, 0.0f};
    float depth = 0.0f;
    if (collideWithTerrain(player, &newDirection, step, normal, &depth, finish) != 0) {
        player->move(*step);
        return false;
    }
    player->slide(*step, newDirection, depth, KesVector(normal));
    return true;
}

// A ray straight up from 10 below the eye: it meets the surface (from
// beneath, so back faces must count) exactly when the eye is less than 10
// above the ground. The ray lives for this one query.
int KesWorld::castUpRay(const KesVector& eye, dContactGeom* hit)
{
    if (!terrainGeom)
        return 0;
    dGeomID ray = dCreateRay(nullptr, 10000.0);
    dGeomRaySetBackfaceCull(ray, 0);
    dGeomRaySetFirstContact(ray, 0);
    dGeomRaySetClosestHit(ray, 1);
    dGeomRaySet(ray, eye.x, eye.y - 10.0f, eye.z, 0.0, 1.0, 0.0);
    int hits = dCollide(ray, terrainGeom, 1, hit, sizeof(dContactGeom));
    if (hits == 0) {
        // ODE lets a vertical ray that runs exactly along a grid line of
        // constant z slip between the triangles on either side; a second
        // ray a thousandth of a unit away decides.
        dGeomRaySet(ray, eye.x + 0.001f, eye.y - 10.0f, eye.z + 0.001f, 0.0, 1.0, 0.0);
        hits = dCollide(ray, terrainGeom, 1, hit, sizeof(dContactGeom));
        hit->pos[0] = eye.x;
        hit->pos[2] = eye.z;
    }
    dGeomDestroy(ray);
    return hits;
}

int KesWorld::keepAboveGround(KesVector& eye)
{
    // Past the grid's edge (a camera behind a rider at the start or the far
    // wall) the ray meets nothing: the nearest edge of the grid serves, as
    // for the height, so the eye never looks up from under the course.
    const bool offTheGrid = eye.x < 0.0f || eye.x > float(columns - 1) * cellSizeX || eye.z < 0.0f ||
                            eye.z > float(rows - 1) * cellSizeZ;
    if (heights && offTheGrid) {
        const float lowest = getHeight(eye.x, eye.z) + 10.0f;
        if (!(eye.y < lowest))
            return 0;
        eye.y = lowest;
        return 1;
    }
    dContactGeom hit;
    const int hits = castUpRay(eye, &hit);
    if (hits > 0)
        eye.y = float(hit.pos[1]) + 10.0f;
    return hits;
}

int KesWorld::findGroundPoint(const KesVector& eye, KesVector* point)
{
    dContactGeom hit;
    const int hits = castUpRay(eye, &hit);
    if (hits > 0)
        point->set(float(hit.pos[0]), float(hit.pos[1]), float(hit.pos[2]));
    return hits;
}

void KesWorld::terrainNearCallback(void* data, dGeomID geom1, dGeomID geom2)
{
    if (dGeomIsSpace(geom1) || dGeomIsSpace(geom2)) {
        dSpaceCollide2(geom1, geom2, data, &KesWorld::terrainNearCallback);
        return;
    }
    KesTerrainContact* slot = static_cast<KesTerrainContact*>(data);
    if (slot->collecting == 0)
        return;
    dContactGeom contacts[5];
    const int found = dCollide(geom1, geom2, 5, contacts, sizeof(dContactGeom));
    for (int i = 0; i < found; ++i)
        slot->contact = contacts[i];
}
