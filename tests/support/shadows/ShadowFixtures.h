#pragma once
// Hand-made meshes for the shadow tests: shared-index triangles and boxes
// (neighbours are found by index), with face normals and edge lists built,
// and optionally one range in a real vertex buffer for drawing.

#include "KesBufferBinding.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "TestSupport.h"

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <vector>

struct Tri {
    uint16_t a, b, c;
};

// Appends a mesh of those vertices and faces (flag words 0) to the model,
// with normals and its edge list.
inline KesMesh* addShadowMesh(KesObject& model, const std::vector<float>& xyz, const std::vector<Tri>& tris)
{
    KesMesh* mesh = new KesMesh(&model);
    mesh->setVertexCount(int(xyz.size() / 3));
    std::copy(xyz.begin(), xyz.end(), mesh->vertices.begin());
    mesh->setFaceCount(int(tris.size()));
    for (size_t f = 0; f < tris.size(); ++f) {
        mesh->faces[4 * f] = tris[f].a;
        mesh->faces[4 * f + 1] = tris[f].b;
        mesh->faces[4 * f + 2] = tris[f].c;
    }
    mesh->calcBoundingBox();
    mesh->calcNormals();
    mesh->buildEdgeList();
    model.meshes.push_back(mesh);
    return mesh;
}

// A triangle in the plane y = 0 facing +y.
inline std::vector<float> upTriangleVertices()
{
    return {0, 0, 0, 0, 0, 1, 1, 0, 0};
}

// An axis-aligned box from lo to hi: 8 shared corners (bit 0 x, bit 1 y,
// bit 2 z), 12 outward, counter-clockwise faces.
inline std::vector<float> boxVertices(std::array<float, 3> lo, std::array<float, 3> hi)
{
    std::vector<float> xyz;
    for (int c = 0; c < 8; ++c) {
        xyz.push_back((c & 1) ? hi[0] : lo[0]);
        xyz.push_back((c & 2) ? hi[1] : lo[1]);
        xyz.push_back((c & 4) ? hi[2] : lo[2]);
    }
    return xyz;
}

inline std::vector<Tri> boxFaces()
{
    return {
        {1, 3, 7}, {1, 7, 5},  // +x
        {0, 4, 6}, {0, 6, 2},  // -x
        {2, 6, 7}, {2, 7, 3},  // +y
        {0, 1, 5}, {0, 5, 4},  // -y
        {4, 5, 7}, {4, 7, 6},  // +z
        {0, 2, 3}, {0, 3, 1},  // -z
    };
}

// The model's vertices of every mesh, expanded to triangles, in one range
// of one vertex buffer each (opens the test window when needed).
inline void uploadShadowModel(KesObject& model)
{
    ensureGlContext();
    std::vector<float> positions;
    for (KesMesh* mesh : model.meshes) {
        mesh->rangeStarts.assign(1, int(positions.size() / 9));
        mesh->rangeCounts.assign(1, mesh->faceCount);
        for (int f = 0; f < mesh->faceCount; ++f)
            for (int corner = 0; corner < 3; ++corner)
                for (int i = 0; i < 3; ++i)
                    positions.push_back(mesh->vertices[size_t(mesh->faces[4 * f + corner]) * 3 + i]);
    }
    model.faceCount = int(positions.size() / 9);
    auto upload = [](const std::vector<float>& data) { return uploadStaticArray(data.data(), data.size()); };
    model.positionsBuffer = upload(positions);
    model.normalsBuffer = upload(std::vector<float>(positions.size(), 0.0f));
    model.texCoordsBuffer = upload(std::vector<float>(positions.size() / 3 * 2, 0.0f));
}

inline void releaseShadowModel(KesObject& model)
{
    const GLuint buffers[3] = {model.positionsBuffer, model.normalsBuffer, model.texCoordsBuffer};
    glDeleteBuffersARB(3, buffers);
    model.positionsBuffer = model.normalsBuffer = model.texCoordsBuffer = 0;
}
