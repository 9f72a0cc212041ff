#pragma once
// Builds closed low-poly meshes from primitives (boxes, lathes, ellipsoids,
// limbs). Every primitive is a closed surface whose faces share their corner
// vertices and turn counter-clockwise seen from outside, so the shadow
// volumes find every edge twice and the normals come out smooth.

#include "ModelScene.h"

#include <string>
#include <vector>

// An affine placement p' = origin + x·p.x + y·p.y + z·p.z.
struct MeshPlacement {
    Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Vec3 origin;

    static MeshPlacement at(Vec3 origin);
    // From the point `from` along `to`-`from` (the local z axis).
    static MeshPlacement along(Vec3 from, Vec3 to);
    MeshPlacement scaled(Vec3 factors) const;          // scales the local axes
    MeshPlacement rotated(Vec3 axis, float degrees) const;  // turns the axes about the origin
    Vec3 apply(Vec3 p) const;
    float determinant() const;
};

// One ring of a lathe: radius and height along the local z axis. `material`
// covers the band from this ring to the next one (and the bottom cap).
struct LatheRing {
    float radius = 0;
    float z = 0;
    std::string material;
};

class ModelMeshBuilder {
public:
    explicit ModelMeshBuilder(std::string name);

    void addBox(const MeshPlacement& where, Vec3 half, const std::string& material);
    // A surface of revolution about the local z axis. A ring of radius 0 at
    // either end is a pole; otherwise the end is closed by a flat cap.
    void addLathe(const MeshPlacement& where, const std::vector<LatheRing>& rings, int sides);
    void addEllipsoid(const MeshPlacement& where, Vec3 radii, int sides, int stacks, const std::string& material);
    // A tapered, round-ended limb from `from` to `to`.
    void addLimb(Vec3 from, Vec3 to, float fromRadius, float toRadius, int sides, const std::string& material);

    // Planar texture coordinates for the vertices from `firstVertex` on:
    // u = (p - origin)·uAxis + 0.5, v = (p - origin)·vAxis + 0.5. Vertices
    // never projected keep (0, 0); a mesh with no projection has none.
    void projectUvs(Vec3 uAxis, Vec3 vAxis, Vec3 origin = {}, size_t firstVertex = 0);
    size_t vertexCount() const { return vertices.size(); }
    // The mesh; material "" means the mesh keeps no face groups at all.
    ModelMesh build() const;

private:
    uint16_t addVertex(Vec3 p);
    void addFace(uint16_t a, uint16_t b, uint16_t c, const std::string& material, bool mirrored);

    std::string meshName;
    std::vector<Vec3> vertices;
    std::vector<ModelFace> faces;
    std::vector<std::string> faceMaterials;
    std::vector<std::pair<float, float>> uvs;
};
