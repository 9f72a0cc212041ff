/*
 * Holds one mesh's geometry and turns it into triangles in the model's shared buffers. The setters
 * size the arrays, and getChunkData and getFaceList hand out raw pointers into them to be filled.
 * The owning model then runs validateIndices, weldVertices and calcNormals in that order, before
 * the fill methods copy faces, by material group or whole, into its buffers and record one range
 * each. calcBoundingBox, getTransformedBounds and calcWorldMatrix derive the raw box, the placed
 * box and the final mesh matrix, and the dump methods write text files for inspection.
 */
#include "KesMesh.h"

#include "KesKeyframeNode.h"
#include "KesObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

void setTriple(float out[3], float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Grows the box per axis to take in p, so the box must first be seeded from a real point, as both
// callers here do.
void widenBox(float min[3], float max[3], const float p[3])
{
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], p[i]);
        max[i] = std::max(max[i], p[i]);
    }
}

}  // namespace

KesMesh::KesMesh()
{
    init();
}

KesMesh::KesMesh(KesObject* ownerModel)
{
    init();
    owner = ownerModel;
}

void KesMesh::init()
{
    owner = nullptr;
    node = nullptr;
    std::memset(name, 0, sizeof name);
    vertexCount = texCoordCount = faceCount = 0;
    vertices.clear();
    vertexNormals.clear();
    texCoords.clear();
    faces.clear();
    faceNormals.clear();
    setTriple(localaxis_x, 1, 0, 0);
    setTriple(localaxis_y, 0, 1, 0);
    setTriple(localaxis_z, 0, 0, 1);
    setTriple(center, 0, 0, 0);
    setTriple(bboxMin, 0, 0, 0);
    setTriple(bboxMax, 0, 0, 0);
    maskTexture = 0;
}

void KesMesh::setNameChar(char c, int position)
{
    // The bound of size minus one keeps the last byte zero: with a 20-byte name, position 19 and
    // above are dropped.
    if (position >= 0 && position < int(sizeof name) - 1)
        name[position] = c;
}

void KesMesh::setVertexCount(int n)
{
    // Negative counts become 0, and assign discards earlier contents and zero-fills: n = 5 gives
    // 15 floats.
    vertexCount = std::max(n, 0);
    vertices.assign(size_t(vertexCount) * 3, 0.0f);
}

void KesMesh::setTexCoordCount(int n)
{
    texCoordCount = std::max(n, 0);
    texCoords.assign(size_t(texCoordCount) * 2, 0.0f);
}

void KesMesh::setFaceCount(int n)
{
    faceCount = std::max(n, 0);
    // Four words a face, the three corners and then the flag word; face normals are resized with
    // them.
    faces.assign(size_t(faceCount) * 4, 0);
    faceNormals.assign(size_t(faceCount) * 3, 0.0f);
}

void KesMesh::addMaterialGroup(const char* groupName, int n)
{
    // Value-initialized and copied with one byte to spare, so a name of 20 or more characters is
    // cut to 19 and stays terminated.
    std::array<char, 20> stored{};
    std::strncpy(stored.data(), groupName, stored.size() - 1);
    groupNames.push_back(stored);
    groupFaceCounts.push_back(std::max(n, 0));
    // The group's face indices start zeroed; getFaceList(1) exposes only the last group, so each
    // group must be filled before the next is added.
    groupFaces.emplace_back(size_t(std::max(n, 0)), uint16_t(0));
}

float* KesMesh::getChunkData(int kind)
{
    switch (kind) {
    // Empty arrays, kind 2 and unknown kinds give null; a later set...Count call can reallocate
    // and leave an earlier pointer dangling.
    case 0: return vertices.empty() ? nullptr : vertices.data();
    case 1: return texCoords.empty() ? nullptr : texCoords.data();
    case 3: return localaxis_x;
    case 4: return localaxis_y;
    case 5: return localaxis_z;
    case 6: return center;
    default: return nullptr;
    }
}

uint16_t* KesMesh::getFaceList(int kind)
{
    if (kind == 0)
        return faces.empty() ? nullptr : faces.data();
    if (kind == 1 && !groupFaces.empty())
        return groupFaces.back().data();
    return nullptr;
}

void KesMesh::buildLocalMatrix()
{
    meshMatrix.setFromAxesInverted(localaxis_x, localaxis_y, localaxis_z, center);
}

void KesMesh::calcBoundingBox()
{
    // An empty mesh keeps its previous box, all zeros after init; otherwise vertex 0 seeds the box
    // so widening starts from a real point.
    if (vertexCount == 0)
        return;
    std::memcpy(bboxMin, &vertices[0], sizeof bboxMin);
    std::memcpy(bboxMax, &vertices[0], sizeof bboxMax);
    for (int i = 1; i < vertexCount; ++i)
        widenBox(bboxMin, bboxMax, &vertices[size_t(i) * 3]);
}

void KesMesh::validateIndices()
{
    // newIndex maps each old face number to its compacted number, or to -1 when dropped. Example:
    // with 8 vertices and face 1 naming vertex 9, faces 0, 2 and 3 become 0, 1 and 2, and a group
    // [1, 3] becomes [2].
    std::vector<int> newIndex(size_t(faceCount), -1);
    int kept = 0;
    for (int f = 0; f < faceCount; ++f) {
        const uint16_t* face = &faces[size_t(f) * 4];
        if (face[0] >= vertexCount || face[1] >= vertexCount || face[2] >= vertexCount)
            continue;
        // kept never exceeds f, so copying a face down never overwrites one not yet read.
        std::copy(face, face + 4, &faces[size_t(kept) * 4]);
        newIndex[f] = kept++;
    }
    if (kept != faceCount) {
        faceCount = kept;
        faces.resize(size_t(kept) * 4);
        // The old normals belong to the old numbering, so they are zeroed at the new size until
        // calcNormals fills them.
        faceNormals.assign(size_t(kept) * 3, 0.0f);
    }
    for (size_t g = 0; g < groupFaces.size(); ++g) {
        std::vector<uint16_t>& list = groupFaces[g];
        size_t out = 0;
        // Entries past the old face array or naming a dropped face are removed, and the stored
        // count follows the shortened list.
        for (uint16_t index : list)
            if (index < newIndex.size() && newIndex[index] >= 0)
                list[out++] = uint16_t(newIndex[index]);
        list.resize(out);
        groupFaceCounts[g] = int(out);
    }
}

void KesMesh::weldVertices()
{
    // Every vertex index among the first faceCount words of the face array
    // (a quarter of it, flag words included) becomes the first vertex with
    // exactly the same coordinates. Models rely on this exact behaviour for
    // their texture seams. Done through a map, so a hostile mesh of many
    // coincident vertices costs no more than a plain one.
    std::vector<uint16_t> first(static_cast<size_t>(vertexCount));
    std::map<std::array<float, 3>, uint16_t> seen;  // -0 and +0 compare equal
    for (int v = 0; v < vertexCount; ++v) {
        const float* p = &vertices[size_t(v) * 3];
        // A NaN key would break the map's ordering, so such a vertex maps only to itself.
        if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) {
            first[v] = uint16_t(v);  // equal to nothing, itself included
            continue;
        }
        // emplace keeps an existing entry, so a repeat gets the earliest index: if vertices 0 and
        // 3 share (1, 2, 3), first[3] is 0.
        first[v] = seen.emplace(std::array<float, 3>{p[0], p[1], p[2]}, uint16_t(v)).first->second;
    }
    const size_t words = std::min(size_t(faceCount), faces.size());
    for (size_t w = 0; w < words; ++w)
        if (faces[w] < vertexCount)
            faces[w] = first[faces[w]];
}

void KesMesh::calcNormals()
{
    if (faceCount == 0 || vertexCount == 0)
        return;
    vertexNormals.assign(size_t(vertexCount) * 3, 0.0f);
    faceNormals.assign(size_t(faceCount) * 3, 0.0f);
    for (int f = 0; f < faceCount; ++f) {
        const uint16_t* face = &faces[size_t(f) * 4];
        float* normal = &faceNormals[size_t(f) * 3];
        // Corner indices must lie inside the vertex array, which assembly secures by running
        // validateIndices first.
        calcNormal(&vertices[size_t(face[0]) * 3], &vertices[size_t(face[1]) * 3],
                   &vertices[size_t(face[2]) * 3], normal);
        for (int corner = 0; corner < 3; ++corner) {
            // Each corner's vertex sums the normals of every face using it, giving a shared vertex
            // a blended direction.
            float* sum = &vertexNormals[size_t(face[corner]) * 3];
            for (int i = 0; i < 3; ++i)
                sum[i] += normal[i];
        }
    }
    for (int v = 0; v < vertexCount; ++v) {
        float* n = &vertexNormals[size_t(v) * 3];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A zero sum stays zero instead of being divided by zero.
        if (length > 0)
            for (int i = 0; i < 3; ++i)
                n[i] /= length;
    }
}

void KesMesh::calcNormalsOnly()
{
    calcNormals();
}

// Example: cursor 10 and count 4 record a range starting at triangle 10, move the cursor to 14 and
// return the new range's index.
int KesMesh::recordRange(int& cursor, int count)
{
    rangeStarts.push_back(cursor);
    rangeCounts.push_back(count);
    cursor += count;
    return int(rangeStarts.size()) - 1;
}

// Triangle slot s fills floats 9s to 9s+8 of positions and normals and 6s to 6s+5 of texture
// coordinates, so slot 2 writes positions 18 to 26; the flag word is not read.
void KesMesh::writeTriangle(int slot, const uint16_t* face, float* positions, float* normals,
                            float* texCoordsOut) const
{
    static const float noNormal[3] = {0, 0, 0};
    for (int corner = 0; corner < 3; ++corner) {
        const size_t v = face[corner];
        std::memcpy(&positions[size_t(slot) * 9 + corner * 3], &vertices[v * 3], 3 * sizeof(float));
        // Before calcNormals has run the normal array is empty, and zero normals are written.
        const float* n = vertexNormals.empty() ? noNormal : &vertexNormals[v * 3];
        std::memcpy(&normals[size_t(slot) * 9 + corner * 3], n, 3 * sizeof(float));
        if (texCoordsOut) {
            // A mesh with fewer coordinates than vertices reads (0, 0) for the rest.
            float* uv = &texCoordsOut[size_t(slot) * 6 + corner * 2];
            const bool present = v < size_t(texCoordCount);
            uv[0] = present ? texCoords[v * 2] : 0.0f;
            uv[1] = present ? texCoords[v * 2 + 1] : 0.0f;
        }
    }
}

int KesMesh::fillBuffersTextured(float* positions, float* normals, float* texCoordsOut, int& cursor, int group)
{
    // Triangles follow the group's face order; group must be a valid group index.
    const int start = cursor;
    const std::vector<uint16_t>& list = groupFaces[group];
    for (size_t k = 0; k < list.size(); ++k)
        writeTriangle(start + int(k), &faces[size_t(list[k]) * 4], positions, normals, texCoordsOut);
    return recordRange(cursor, int(list.size()));
}

int KesMesh::fillBuffersGrouped(float* positions, float* normals, int& cursor, int group)
{
    const int start = cursor;
    const std::vector<uint16_t>& list = groupFaces[group];
    for (size_t k = 0; k < list.size(); ++k)
        writeTriangle(start + int(k), &faces[size_t(list[k]) * 4], positions, normals, nullptr);
    return recordRange(cursor, int(list.size()));
}

int KesMesh::fillBuffers(float* positions, float* normals, int& cursor)
{
    const int start = cursor;
    for (int f = 0; f < faceCount; ++f)
        writeTriangle(start + f, &faces[size_t(f) * 4], positions, normals, nullptr);
    return recordRange(cursor, faceCount);
}

void KesMesh::calcWorldMatrix()
{
    // Composes onto the matrix already held and reads owner->center, so the centre must be
    // computed first, and running it twice would apply centre and node twice.
    KesMatrix world;
    if (owner)
        world.translate(-owner->center[0], -owner->center[1], -owner->center[2]);
    if (node) {
        world.multiply(node->matrixAt(0.0f));
        world.translate(-node->pivot_point[0], -node->pivot_point[1], -node->pivot_point[2]);
    }
    world.multiply(meshMatrix);
    meshMatrix = world;
}

void KesMesh::getTransformedBounds(float min[3], float max[3], bool start) const
{
    if (vertexCount == 0)
        return;
    // KesObject::calcBoundingBox calls this during assembly, before load runs calcWorldMatrix, so
    // the node and pivot are applied here on top of the mesh matrix as it then stands.
    KesMatrix transform;
    if (node) {
        node->applyFrameToMatrix(transform, 0.0f);
        node->translatePivotMatrix(transform);
    }
    meshMatrix.applyTo(transform);
    for (int corner = 0; corner < 8; ++corner) {
        // Corner bits choose max or min per axis: corner 5, binary 101, is (max x, min y, max z).
        float p[3] = {(corner & 1) ? bboxMax[0] : bboxMin[0], (corner & 2) ? bboxMax[1] : bboxMin[1],
                      (corner & 4) ? bboxMax[2] : bboxMin[2]};
        transform.transformPoint(p);
        // Only the first corner of a call with start set replaces the box; every other point
        // widens it, and an empty mesh returns early without starting it.
        if (corner == 0 && start) {
            std::memcpy(min, p, sizeof p);
            std::memcpy(max, p, sizeof p);
        } else {
            widenBox(min, max, p);
        }
    }
}

void KesMesh::dumpVertices() const
{
    FILE* out = std::fopen("vertices.txt", "w");
    if (!out)
        return;
    std::fprintf(out, "vertexcount: %d\n", vertexCount);
    for (int i = 0; i < vertexCount * 3; ++i)
        std::fprintf(out, "buf[%d]=%f;\n", i, vertices[size_t(i)]);
    std::fclose(out);
}

void KesMesh::dumpFaces() const
{
    FILE* out = std::fopen("faces.txt", "w");
    if (!out)
        return;
    std::fprintf(out, "faceCount: %d\n", faceCount);
    for (int f = 0; f < faceCount; ++f) {
        // Labels restart every 800 faces, so face 801's words are labelled 4 to 7, though every
        // face is still written.
        const int m = f % 800;
        for (int w = 0; w < 4; ++w)
            std::fprintf(out, "buf2[%d]=%d;\n", 4 * m + w, faces[size_t(f) * 4 + w]);
    }
    std::fclose(out);
}
