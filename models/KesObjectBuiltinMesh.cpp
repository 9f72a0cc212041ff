// The model's built-in mesh: a grating, a slab 15 x 14 squares across with
// 24 square holes through it, as an exporter would hand it over: corners
// wound the other way round and flagged 7, some points listed twice.
//
// A closed surface of triangles has an even number of corners (E = 3F/2 and
// V - E + F is even), so its 1052 faces close over 480 points around 24
// holes; the 481st point is the slab's centre, which no face uses.

#include "KesObject.h"

#include "KesMesh.h"
#include "KesVector.h"

#include <algorithm>

namespace {

constexpr int kAcross = 15;  // squares along x
constexpr int kDeep = 14;    // squares along z
constexpr int kLayer = (kAcross + 1) * (kDeep + 1);  // points of the top (and of the bottom)
constexpr int kCentre = 2 * kLayer;                  // the point no face uses
constexpr int kCopied = 119;  // the top's first points, listed again after the centre
constexpr float kMinX = 67.5f, kMaxX = 91.7f;
constexpr float kMinY = 27.4f, kMaxY = 41.8f;
constexpr float kMinZ = -149.0f, kMaxZ = -123.0f;
constexpr uint16_t kFlipFlag = 7;

// The holes: squares (i, z) with i in kHoleColumns and z in kHoleRows, none
// touching another or the rim.
constexpr int kHoleColumns[] = {1, 5, 9, 13};
constexpr int kHoleRows[] = {1, 3, 5, 8, 10, 12};

bool isHole(int i, int z)
{
    return std::find(std::begin(kHoleColumns), std::end(kHoleColumns), i) != std::end(kHoleColumns) &&
           std::find(std::begin(kHoleRows), std::end(kHoleRows), z) != std::end(kHoleRows);
}

bool isSolid(int i, int z)
{
    return i >= 0 && i < kAcross && z >= 0 && z < kDeep && !isHole(i, z);
}

// From a to b in n steps; the last step lands on b exactly.
float lerp(float a, float b, int step, int steps)
{
    return float((double(a) * (steps - step) + double(b) * step) / steps);
}

int pointOf(int i, int z, bool top)
{
    return (top ? 0 : kLayer) + i + z * (kAcross + 1);
}

struct Shape {
    std::vector<float> vertices;
    std::vector<uint16_t> faces;

    KesVector at(int index) const
    {
        return KesVector(vertices[size_t(index) * 3], vertices[size_t(index) * 3 + 1],
                         vertices[size_t(index) * 3 + 2]);
    }
    // The quad a, b, c, d (in order round it) as two triangles facing
    // `outward`, then stored wound the other way for the flag to undo.
    void addQuad(int a, int b, int c, int d, const KesVector& outward)
    {
        const KesVector n = (at(b) - at(a)).cross(at(c) - at(a));
        if (n.dot(outward) < 0.0f)
            std::swap(b, d);
        const int corners[2][3] = {{a, b, c}, {a, c, d}};
        for (const auto& t : corners)
            faces.insert(faces.end(), {uint16_t(t[2]), uint16_t(t[1]), uint16_t(t[0]), kFlipFlag});
    }
};

}  // namespace

void KesObject::builtinMeshShape(std::vector<float>& vertices, std::vector<uint16_t>& faces)
{
    Shape shape;
    for (bool top : {true, false})
        for (int z = 0; z <= kDeep; ++z)
            for (int i = 0; i <= kAcross; ++i)
                shape.vertices.insert(shape.vertices.end(), {lerp(kMinX, kMaxX, i, kAcross), top ? kMaxY : kMinY,
                                                             lerp(kMinZ, kMaxZ, z, kDeep)});
    shape.vertices.insert(shape.vertices.end(),
                          {0.5f * (kMinX + kMaxX), 0.5f * (kMinY + kMaxY), 0.5f * (kMinZ + kMaxZ)});
    const std::vector<float> copies(shape.vertices.begin(), shape.vertices.begin() + kCopied * 3);
    shape.vertices.insert(shape.vertices.end(), copies.begin(), copies.end());

    const KesVector up(0.0f, 1.0f, 0.0f), down(0.0f, -1.0f, 0.0f);
    // Top and bottom, square by square; the top's faces take the copies of
    // its first points (the weld makes them one again).
    auto topPoint = [](int i, int z) {
        const int p = pointOf(i, z, true);
        return p < kCopied ? kCentre + 1 + p : p;
    };
    for (int z = 0; z < kDeep; ++z)
        for (int i = 0; i < kAcross; ++i)
            if (isSolid(i, z))
                shape.addQuad(topPoint(i, z), topPoint(i + 1, z), topPoint(i + 1, z + 1), topPoint(i, z + 1), up);
    for (int z = 0; z < kDeep; ++z)
        for (int i = 0; i < kAcross; ++i)
            if (isSolid(i, z))
                shape.addQuad(pointOf(i, z, false), pointOf(i + 1, z, false), pointOf(i + 1, z + 1, false),
                              pointOf(i, z + 1, false), down);

    // Upright walls wherever a solid square meets no solid square: the rim,
    // then the sides of the holes. Each faces away from the solid square.
    auto wall = [&](int i0, int z0, int i1, int z1, const KesVector& outward) {
        shape.addQuad(pointOf(i0, z0, true), pointOf(i1, z1, true), pointOf(i1, z1, false), pointOf(i0, z0, false),
                      outward);
    };
    for (bool rim : {true, false})
        for (int z = 0; z < kDeep; ++z)
            for (int i = 0; i < kAcross; ++i) {
                if (!isSolid(i, z))
                    continue;
                struct Side {
                    int di, dz;
                    int i0, z0, i1, z1;
                };
                const Side sides[4] = {{0, -1, i, z, i + 1, z},
                                       {0, 1, i, z + 1, i + 1, z + 1},
                                       {-1, 0, i, z, i, z + 1},
                                       {1, 0, i + 1, z, i + 1, z + 1}};
                for (const Side& s : sides) {
                    const int ni = i + s.di, nz = z + s.dz;
                    const bool outside = ni < 0 || ni >= kAcross || nz < 0 || nz >= kDeep;
                    if (outside == rim && !isSolid(ni, nz))
                        wall(s.i0, s.z0, s.i1, s.z1, KesVector(float(s.di), 0.0f, float(s.dz)));
                }
            }
    vertices = std::move(shape.vertices);
    faces = std::move(shape.faces);
}

int KesObject::buildBuiltinMesh()
{
    std::vector<float> vertices;
    std::vector<uint16_t> faces;
    builtinMeshShape(vertices, faces);
    KesMesh* mesh = new KesMesh(this);
    mesh->setVertexCount(int(vertices.size() / 3));
    std::copy(vertices.begin(), vertices.end(), mesh->vertices.begin());
    mesh->setFaceCount(int(faces.size() / 4));
    std::copy(faces.begin(), faces.end(), mesh->faces.begin());
    meshes.push_back(mesh);
    mesh->weldVertices();
    mesh->flipFlaggedFaces();
    mesh->calcNormalsOnly();
    return 0;
}
