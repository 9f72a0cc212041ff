/*
 * Turns primitive shapes into one indexed triangle mesh. Each add call maps local points through a
 * MeshPlacement into shared vertices and appends triangles, each tagged with a material name.
 * Ellipsoids and limbs are lathes with poles at their ends. A placement with a negative
 * determinant mirrors the shape, so faces swap two corners to keep their outward winding. build
 * copies the lists and gathers the faces into one group per material.
 */
#include "ModelMeshBuilder.h"

#include <cmath>
#include <stdexcept>

namespace {

const float kPi = 3.14159265358979f;

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec3 normalized(Vec3 v)
{
    const float length = std::sqrt(dot(v, v));
    // A zero vector comes back unchanged instead of being divided by zero.
    return length > 0 ? v * (1.0f / length) : v;
}

// Rodrigues' rotation of v about a unit axis.
Vec3 rotate(Vec3 v, Vec3 axis, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1 - c));
}

}  // namespace

MeshPlacement MeshPlacement::at(Vec3 origin)
{
    MeshPlacement p;
    p.origin = origin;
    return p;
}

MeshPlacement MeshPlacement::along(Vec3 from, Vec3 to)
{
    const Vec3 z = normalized(to - from);
    // The helper must not lie near z, or their cross product would vanish; a near-vertical z takes
    // the x axis instead.
    const Vec3 helper = std::fabs(z.z) > 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    const Vec3 x = normalized(cross(helper, z));
    MeshPlacement p;
    p.x = x;
    // y = z × x completes a right-handed frame with determinant +1, so faces are not swapped. From
    // (0,0,0) to (0,0,10) gives x = (0,-1,0), y = (1,0,0).
    p.y = cross(z, x);
    p.z = z;
    p.origin = from;
    return p;
}

MeshPlacement MeshPlacement::scaled(Vec3 factors) const
{
    MeshPlacement p = *this;
    // The origin is not scaled. A negative factor makes the determinant negative, which the add
    // calls treat as a mirror.
    p.x = x * factors.x;
    p.y = y * factors.y;
    p.z = z * factors.z;
    return p;
}

MeshPlacement MeshPlacement::rotated(Vec3 axis, float degrees) const
{
    const Vec3 unit = normalized(axis);
    const float radians = degrees * kPi / 180.0f;
    MeshPlacement p = *this;
    p.x = rotate(x, unit, radians);
    p.y = rotate(y, unit, radians);
    p.z = rotate(z, unit, radians);
    return p;
}

Vec3 MeshPlacement::apply(Vec3 p) const { return origin + x * p.x + y * p.y + z * p.z; }

float MeshPlacement::determinant() const { return dot(x, cross(y, z)); }

ModelMeshBuilder::ModelMeshBuilder(std::string name) : meshName(std::move(name)) {}

uint16_t ModelMeshBuilder::addVertex(Vec3 p)
{
    // Indices are uint16_t, so at most 65535 vertices (indices 0 to 65534) fit before this throws.
    if (vertices.size() >= 0xFFFF)
        throw std::invalid_argument("too many vertices in " + meshName);
    vertices.push_back(p);
    return static_cast<uint16_t>(vertices.size() - 1);
}

void ModelMeshBuilder::addFace(uint16_t a, uint16_t b, uint16_t c, const std::string& material, bool mirrored)
{
    // A mirroring placement turns the winding around; swap two corners back.
    faces.push_back(mirrored ? ModelFace{a, c, b} : ModelFace{a, b, c});
    faceMaterials.push_back(material);
}

void ModelMeshBuilder::addBox(const MeshPlacement& where, Vec3 half, const std::string& material)
{
    const bool mirrored = where.determinant() < 0;
    uint16_t corner[8];
    for (int i = 0; i < 8; ++i) {
        // Bit 0 picks the x sign, bit 1 the y sign and bit 2 the z sign: corner 5 is (+x, -y, +z).
        const Vec3 local{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        corner[i] = addVertex(where.apply(local));
    }
    // Each side as a quad, counter-clockwise seen from outside.
    static const int sides[6][4] = {
        {0, 2, 3, 1},  // -z
        {4, 5, 7, 6},  // +z
        {0, 1, 5, 4},  // -y
        {2, 6, 7, 3},  // +y
        {0, 4, 6, 2},  // -x
        {1, 3, 7, 5},  // +x
    };
    for (const auto& q : sides) {
        addFace(corner[q[0]], corner[q[1]], corner[q[2]], material, mirrored);
        addFace(corner[q[0]], corner[q[2]], corner[q[3]], material, mirrored);
    }
}

void ModelMeshBuilder::addLathe(const MeshPlacement& where, const std::vector<LatheRing>& rings, int sides)
{
    if (rings.size() < 2 || sides < 3)
        throw std::invalid_argument("lathe needs two rings and three sides: " + meshName);
    const bool mirrored = where.determinant() < 0;
    const size_t last = rings.size() - 1;

    // Vertex indices: a pole is one vertex, a ring `sides` vertices.
    std::vector<std::vector<uint16_t>> ringVertices(rings.size());
    for (size_t i = 0; i < rings.size(); ++i) {
        const LatheRing& ring = rings[i];
        if (ring.radius <= 0) {
            if (i != 0 && i != last)
                throw std::invalid_argument("a pole must end the lathe: " + meshName);
            // Every slot of a pole ring holds one index, so the band loop sees a == b or c == d
            // there and drops the collapsed triangle, leaving a fan.
            ringVertices[i].assign(sides, addVertex(where.apply({0, 0, ring.z})));
            continue;
        }
        for (int j = 0; j < sides; ++j) {
            const float angle = 2 * kPi * j / sides;
            ringVertices[i].push_back(
                addVertex(where.apply({ring.radius * std::cos(angle), ring.radius * std::sin(angle), ring.z})));
        }
    }

    for (size_t i = 0; i < last; ++i) {
        const std::string& material = rings[i].material;
        for (int j = 0; j < sides; ++j) {
            const int k = (j + 1) % sides;
            const uint16_t a = ringVertices[i][j], b = ringVertices[i][k];
            const uint16_t c = ringVertices[i + 1][k], d = ringVertices[i + 1][j];
            if (a != b)
                addFace(a, b, c, material, mirrored);
            if (c != d)
                addFace(a, c, d, material, mirrored);
        }
    }

    // A flat cap adds its own centre vertex. The bottom fan runs j+1 before j, opposite to the top
    // fan, so the two caps face away from each other.
    if (rings[0].radius > 0) {
        const uint16_t centre = addVertex(where.apply({0, 0, rings[0].z}));
        for (int j = 0; j < sides; ++j)
            addFace(centre, ringVertices[0][(j + 1) % sides], ringVertices[0][j], rings[0].material, mirrored);
    }
    // The top cap takes the last band's material, so the last ring's own material is never read.
    if (rings[last].radius > 0) {
        const uint16_t centre = addVertex(where.apply({0, 0, rings[last].z}));
        for (int j = 0; j < sides; ++j)
            addFace(centre, ringVertices[last][j], ringVertices[last][(j + 1) % sides], rings[last - 1].material,
                    mirrored);
    }
}

void ModelMeshBuilder::addEllipsoid(const MeshPlacement& where, Vec3 radii, int sides, int stacks,
                                    const std::string& material)
{
    std::vector<LatheRing> rings;
    for (int i = 0; i <= stacks; ++i) {
        const float angle = kPi * i / stacks;
        // The end rings are forced to radius 0 because sin(kPi) in float is not exactly 0 and
        // would otherwise give a tiny flat cap instead of a pole.
        const float radius = (i == 0 || i == stacks) ? 0.0f : std::sin(angle);
        rings.push_back({radius, -std::cos(angle), material});
    }
    // With 3 stacks, the unit rings sit at z -1, -0.5, 0.5, 1 with radii 0, 0.87, 0.87, 0; scaling
    // the axes by radii stretches them.
    addLathe(where.scaled(radii), rings, sides);
}

void ModelMeshBuilder::addLimb(Vec3 from, Vec3 to, float fromRadius, float toRadius, int sides,
                               const std::string& material)
{
    const float length = std::sqrt(dot(to - from, to - from));
    // The poles reach 0.6 of each radius past the end points, which rounds the ends: a start
    // radius of 3.5 puts the pole 2.1 behind from.
    addLathe(MeshPlacement::along(from, to),
             {{0, -0.6f * fromRadius, material},
              {fromRadius, 0, material},
              {toRadius, length, material},
              {0, length + 0.6f * toRadius, material}},
             sides);
}

void ModelMeshBuilder::projectUvs(Vec3 uAxis, Vec3 vAxis, Vec3 origin, size_t firstVertex)
{
    // resize keeps earlier coordinates and pads only new vertices with (0, 0), so calls with
    // different firstVertex can project parts of the mesh differently.
    uvs.resize(vertices.size(), {0.0f, 0.0f});
    for (size_t i = firstVertex; i < vertices.size(); ++i) {
        const Vec3 p = vertices[i] - origin;
        uvs[i] = {dot(p, uAxis) + 0.5f, dot(p, vAxis) + 0.5f};
    }
}

ModelMesh ModelMeshBuilder::build() const
{
    ModelMesh mesh;
    mesh.name = meshName;
    mesh.vertices = vertices;
    mesh.faces = faces;
    if (!uvs.empty()) {
        mesh.uvs = uvs;
        mesh.uvs.resize(vertices.size(), {0.0f, 0.0f});
    }
    for (size_t f = 0; f < faces.size(); ++f) {
        const std::string& material = faceMaterials[f];
        if (material.empty())
            continue;
        ModelGroup* group = nullptr;
        // A linear search per face gives each material one group, in order of first use, with face
        // indices ascending.
        for (ModelGroup& g : mesh.groups)
            if (g.material == material)
                group = &g;
        if (!group) {
            mesh.groups.push_back({material, {}});
            group = &mesh.groups.back();
        }
        group->faces.push_back(static_cast<uint16_t>(f));
    }
    // A mesh whose faces all have an empty material keeps no groups; mixing empty and named
    // materials throws.
    if (!mesh.groups.empty())
        for (const std::string& material : faceMaterials)
            if (material.empty())
                throw std::invalid_argument("every face of a grouped mesh needs a material: " + meshName);
    return mesh;
}
