#include "KesKeyframeNode.h"
#include "KesMesh.h"
#include "KesObject.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>

namespace {

void setVertices(KesMesh& mesh, const std::vector<float>& xyz)
{
    mesh.setVertexCount(int(xyz.size() / 3));
    std::copy(xyz.begin(), xyz.end(), mesh.vertices.begin());
    mesh.calcBoundingBox();
}

void setFaces(KesMesh& mesh, const std::vector<uint16_t>& words)
{
    mesh.setFaceCount(int(words.size() / 4));
    std::copy(words.begin(), words.end(), mesh.faces.begin());
}

void addGroup(KesMesh& mesh, const char* name, const std::vector<uint16_t>& faces)
{
    mesh.addMaterialGroup(name, int(faces.size()));
    std::copy(faces.begin(), faces.end(), mesh.getFaceList(1));
}

}  // namespace

TEST(Mesh, WeldRewritesOnlyTheFirstFaceCountWordsOfTheFaceArray)
{
    // Vertex 1 sits on vertex 0. Every face is (1, 2, 3) with flag word 1, so
    // flag words inside the welded run change too.
    for (int faceCount : {8, 10}) {
        SCOPED_TRACE(faceCount);
        KesMesh mesh;
        setVertices(mesh, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0});
        std::vector<uint16_t> words;
        for (int f = 0; f < faceCount; ++f)
            words.insert(words.end(), {1, 2, 3, 1});
        setFaces(mesh, words);
        mesh.weldVertices();
        for (size_t w = 0; w < words.size(); ++w) {
            const uint16_t expected = (int(w) < faceCount && words[w] == 1) ? 0 : words[w];
            EXPECT_EQ(mesh.faces[w], expected) << "word " << w;
        }
    }
}

TEST(Mesh, WeldMatchesThePairwiseWeldOnCrowdedMeshes)
{
    // The pairwise definition: for every vertex i and every later vertex j at
    // exactly the same place, j becomes i in the welded words.
    auto pairwise = [](const std::vector<float>& xyz, std::vector<uint16_t> faces, size_t words) {
        const int count = int(xyz.size() / 3);
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if (xyz[3 * i] == xyz[3 * j] && xyz[3 * i + 1] == xyz[3 * j + 1] && xyz[3 * i + 2] == xyz[3 * j + 2])
                    for (size_t w = 0; w < words; ++w)
                        if (faces[w] == j)
                            faces[w] = uint16_t(i);
        return faces;
    };
    const float values[] = {0.0f, -0.0f, 1.0f, std::nanf("")};
    std::mt19937 random(3);
    for (int round = 0; round < 50; ++round) {
        std::vector<float> xyz(3 * (1 + random() % 30));
        for (float& v : xyz)
            v = values[random() % 4];
        std::vector<uint16_t> words(4 * (1 + random() % 40));
        for (uint16_t& w : words)
            w = uint16_t(random() % (xyz.size() / 3 + 3));  // some beyond the vertices
        KesMesh mesh;
        setVertices(mesh, xyz);
        setFaces(mesh, words);
        mesh.weldVertices();
        EXPECT_EQ(mesh.faces, pairwise(xyz, words, words.size() / 4)) << "round " << round;
    }
}

TEST(Mesh, WeldedCornerTakesTheFirstVertexTextureCoordinates)
{
    KesMesh mesh;
    setVertices(mesh, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0});
    std::vector<uint16_t> words;
    for (int f = 0; f < 8; ++f)
        words.insert(words.end(), {1, 2, 3, 0});
    setFaces(mesh, words);
    mesh.setTexCoordCount(4);
    const float uv[8] = {0.1f, 0.1f, 0.9f, 0.9f, 1, 0, 0, 1};
    std::copy(uv, uv + 8, mesh.texCoords.begin());
    addGroup(mesh, "m", {0, 7});
    mesh.weldVertices();
    mesh.calcNormals();
    std::vector<float> positions(18), normals(18), texCoords(12);
    int cursor = 0;
    mesh.fillBuffersTextured(positions.data(), normals.data(), texCoords.data(), cursor, 0);
    EXPECT_FLOAT_EQ(texCoords[0], 0.1f);  // face 0 was welded to vertex 0
    EXPECT_FLOAT_EQ(texCoords[6], 0.9f);  // face 7 lies past the welded run
}

TEST(Mesh, NormalsAreUnitFaceNormalsAveragedPerVertex)
{
    KesMesh mesh;
    // Two faces sharing the edge 0-1, one in the xy plane, one in the xz
    // plane; vertex 4 is used by no face.
    setVertices(mesh, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1, 5, 5, 5});
    setFaces(mesh, {0, 1, 2, 0, 0, 1, 3, 0});
    mesh.calcNormals();
    EXPECT_FLOAT_EQ(mesh.faceNormals[2], 1.0f);   // (0,0,0),(1,0,0),(0,1,0) -> +z
    EXPECT_FLOAT_EQ(mesh.faceNormals[4], 1.0f);   // second face -> +y
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(mesh.vertexNormals[1], half, 1e-6f);  // vertex 0: average of +z and +y
    EXPECT_NEAR(mesh.vertexNormals[2], half, 1e-6f);
    for (int i = 12; i < 15; ++i)
        EXPECT_EQ(mesh.vertexNormals[i], 0.0f);
}

TEST(Mesh, FillFunctionsRecordRangesAndWriteTriangleSlots)
{
    KesMesh mesh;
    setVertices(mesh, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
    setFaces(mesh, {0, 1, 2, 0, 0, 1, 3, 0, 1, 2, 3, 0});
    addGroup(mesh, "a", {2});
    addGroup(mesh, "b", {0, 1});
    mesh.calcNormals();
    std::vector<float> positions(9 * 10, -1), normals(9 * 10), texCoords(6 * 10, -1);
    int cursor = 4;
    EXPECT_EQ(mesh.fillBuffersGrouped(positions.data(), normals.data(), cursor, 1), 0);
    EXPECT_EQ(cursor, 6);
    EXPECT_EQ(mesh.fillBuffersTextured(positions.data(), normals.data(), texCoords.data(), cursor, 0), 1);
    EXPECT_EQ(mesh.fillBuffers(positions.data(), normals.data(), cursor), 2);
    EXPECT_EQ(cursor, 10);
    EXPECT_EQ(mesh.rangeStarts, (std::vector<int>{4, 6, 7}));
    EXPECT_EQ(mesh.rangeCounts, (std::vector<int>{2, 1, 3}));
    // Slot 5 = group b's second face (0, 1, 3): its third corner is vertex 3.
    EXPECT_EQ(std::vector<float>(positions.begin() + 45 + 6, positions.begin() + 45 + 9),
              (std::vector<float>{0, 0, 1}));
    // Slot 6 = group a's face (1, 2, 3); the mesh has no coordinates: zeros.
    EXPECT_EQ(std::vector<float>(texCoords.begin() + 36, texCoords.begin() + 42), std::vector<float>(6, 0.0f));
    EXPECT_FLOAT_EQ(positions[0], -1);  // slots before the cursor untouched

    KesMesh empty;
    int emptyCursor = 3;
    EXPECT_EQ(empty.fillBuffers(positions.data(), normals.data(), emptyCursor), 0);
    EXPECT_EQ(empty.rangeCounts[0], 0);
    EXPECT_EQ(emptyCursor, 3);
}

TEST(Mesh, ChunkDataAndFaceLists)
{
    KesMesh mesh;
    EXPECT_EQ(mesh.getFaceList(1), nullptr);
    EXPECT_EQ(mesh.getChunkData(0), nullptr);
    EXPECT_EQ(mesh.getChunkData(2), nullptr);
    EXPECT_EQ(mesh.getChunkData(6), mesh.center);
    addGroup(mesh, "a", {1});
    addGroup(mesh, "b", {2, 3});
    EXPECT_EQ(mesh.getFaceList(1), mesh.groupFaces[1].data());
    EXPECT_EQ(mesh.getFaceList(2), nullptr);
}

TEST(Mesh, LocalMatrixIsTheInverseOfTheAxes)
{
    KesMesh mesh;
    const float origin[3] = {1, 2, 3};
    std::memcpy(mesh.center, origin, sizeof origin);
    mesh.buildLocalMatrix();
    EXPECT_FLOAT_EQ(mesh.meshMatrix.m[12], -1);
    EXPECT_FLOAT_EQ(mesh.meshMatrix.m[13], -2);
    EXPECT_FLOAT_EQ(mesh.meshMatrix.m[14], -3);
}

TEST(Mesh, TransformedBoundsFollowTheNodeAtFrameZero)
{
    float min[3] = {7, 7, 7};
    float max[3] = {8, 8, 8};
    KesMesh empty;
    empty.getTransformedBounds(min, max, true);
    EXPECT_EQ(min[0], 7);
    EXPECT_EQ(max[2], 8);

    KesMesh mesh;
    setVertices(mesh, {0, 0, 0, 2, 1, 1});
    KesKeyframeNode node;
    const float turn[4] = {-3.14159265f / 2, 0, 0, 1};  // +90 about z: x -> y
    node.addRotationKey(turn, 0);
    node.buildRotationMatrices();
    mesh.setKeyframeNode(&node);
    mesh.getTransformedBounds(min, max, true);
    EXPECT_NEAR(min[0], -1, 1e-5f);
    EXPECT_NEAR(max[0], 0, 1e-5f);
    EXPECT_NEAR(min[1], 0, 1e-5f);
    EXPECT_NEAR(max[1], 2, 1e-5f);
}

TEST(Mesh, IndicesOutsideTheArraysAreDroppedAndGroupsRenumbered)
{
    KesMesh mesh;
    setVertices(mesh, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    setFaces(mesh, {0, 1, 2, 0, 0, 1, 9, 0, 2, 1, 0, 0});  // face 1 names vertex 9
    addGroup(mesh, "m", {2, 1, 0, 40});
    mesh.validateIndices();
    EXPECT_EQ(mesh.faceCount, 2);
    EXPECT_EQ(mesh.faces, (std::vector<uint16_t>{0, 1, 2, 0, 2, 1, 0, 0}));
    EXPECT_EQ(mesh.groupFaces[0], (std::vector<uint16_t>{1, 0}));
    EXPECT_EQ(mesh.groupFaceCounts[0], 2);
}

TEST(BuiltinMesh, CountsBoundsAndDistinctPointsAsGiven)
{
    KesObject model;
    ASSERT_EQ(model.buildBuiltinMesh(), 0);
    ASSERT_EQ(model.meshes.size(), 1u);
    const KesMesh& mesh = *model.meshes[0];
    EXPECT_STREQ(mesh.getName(), "");
    ASSERT_EQ(mesh.vertexCount, 600);
    ASSERT_EQ(mesh.faceCount, 1052);

    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    std::set<std::array<float, 3>> points;
    for (int v = 0; v < mesh.vertexCount; ++v) {
        const float* p = &mesh.vertices[size_t(v) * 3];
        points.insert({p[0], p[1], p[2]});
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    EXPECT_EQ(points.size(), 481u);
    const float bounds[6] = {67.5f, 91.7f, 27.4f, 41.8f, -149.0f, -123.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(lo[k], bounds[2 * k]);
        EXPECT_EQ(hi[k], bounds[2 * k + 1]);
    }
}

TEST(BuiltinMesh, WeldedTurnedRoundAndClosedFacingOut)
{
    std::vector<float> listed;
    std::vector<uint16_t> stored;
    KesObject::builtinMeshShape(listed, stored);
    KesObject model;
    model.buildBuiltinMesh();
    const KesMesh& mesh = *model.meshes[0];

    // The index of the first vertex at the same place: what the weld makes
    // of every corner (all the faces that use a listed-again point lie in
    // the welded first quarter of the face words).
    std::map<std::array<float, 3>, int> firstAt;
    std::vector<int> welded(size_t(mesh.vertexCount));
    for (int v = 0; v < mesh.vertexCount; ++v) {
        const float* p = &listed[size_t(v) * 3];
        welded[size_t(v)] = firstAt.emplace(std::array<float, 3>{p[0], p[1], p[2]}, v).first->second;
    }
    std::set<int> used;
    for (int f = 0; f < mesh.faceCount; ++f) {
        const uint16_t* was = &stored[size_t(f) * 4];
        const uint16_t* is = &mesh.faces[size_t(f) * 4];
        ASSERT_EQ(was[3], 7) << f;
        ASSERT_EQ(is[3], 7) << f;
        // Every face is turned round: first and third corner swapped.
        ASSERT_EQ(is[0], welded[was[2]]) << f;
        ASSERT_EQ(is[1], welded[was[1]]) << f;
        ASSERT_EQ(is[2], welded[was[0]]) << f;
        used.insert({is[0], is[1], is[2]});
    }
    EXPECT_EQ(used.size(), 480u);  // the centre point is used by no face
    EXPECT_LT(*used.rbegin(), 481);

    // Closed and consistently wound: each edge once each way round. Then
    // V - E + F = 480 - 1578 + 1052 = -46: a surface with 24 holes through.
    std::map<std::pair<int, int>, int> edges;
    double volume = 0.0;
    for (int f = 0; f < mesh.faceCount; ++f) {
        const uint16_t* c = &mesh.faces[size_t(f) * 4];
        for (int k = 0; k < 3; ++k)
            ++edges[{c[k], c[(k + 1) % 3]}];
        const float* a = &mesh.vertices[size_t(c[0]) * 3];
        const float* b = &mesh.vertices[size_t(c[1]) * 3];
        const float* d = &mesh.vertices[size_t(c[2]) * 3];
        volume += (double(a[0]) * (double(b[1]) * d[2] - double(b[2]) * d[1]) -
                   double(a[1]) * (double(b[0]) * d[2] - double(b[2]) * d[0]) +
                   double(a[2]) * (double(b[0]) * d[1] - double(b[1]) * d[0])) /
                  6.0;
    }
    for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1);
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
    EXPECT_EQ(int(used.size()) - int(edges.size() / 2) + mesh.faceCount, 2 - 2 * 24);
    // Facing out, the surface encloses a positive volume: the slab less 24
    // holes of one square each.
    const double square = (24.2 / 15.0) * (26.0 / 14.0);
    EXPECT_NEAR(volume, (24.2 * 26.0 - 24.0 * square) * 14.4, 0.5);

    // Normals from the turned faces: the top looks up, the bottom down.
    ASSERT_EQ(mesh.vertexNormals.size(), 600u * 3);
    ASSERT_EQ(mesh.faceNormals.size(), 1052u * 3);
    EXPECT_NEAR(mesh.faceNormals[1], 1.0f, 1e-5f);
    EXPECT_NEAR(mesh.faceNormals[372 * 3 + 1], -1.0f, 1e-5f);
    EXPECT_EQ(mesh.vertexNormals[480 * 3 + 1], 0.0f);  // the centre's
}
