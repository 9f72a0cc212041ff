/*
 * Checks the 3DS reader by writing hand-built chunk streams into a scratch directory and loading
 * them through ModelLibrary::load. ReaderFixture bundles the directory, the headless GL object,
 * the library and the one model a test loads into, and reads back the two logs the reader leaves
 * there: 3ds.txt with the chunk trace and err.txt with errors. Each test then asserts on meshes,
 * nodes, materials, texture batches and those logs. The inputs run from a well-formed file through
 * short, oversized, orphaned, padded and self-contradicting chunks.
 */
#include "KesKeyframeNode.h"
#include "KesMaterial.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Used only to build a quarter-turn rotation key, which the reader turns into -90 degrees.
const float kPi = 3.14159265f;

// Four vertices and four faces; faceSubChunks, such as group chunks, are placed inside the face
// list.
Bytes tetraMesh(const std::string& name, const Bytes& faceSubChunks = {})
{
    return meshBlock(name, vertexList(tetraVertices()) + faceList(tetraFaces(), faceSubChunks));
}

// Members are built in declaration order, so the scratch directory is the working directory before
// the library and model exist and is restored only after they are destroyed.
struct ReaderFixture : ::testing::Test {
    ScratchDir scratch;
    HeadlessModelGl gl;
    ModelLibrary library;
    KesObject model;

    // The file is written and then loaded by a relative name, so this relies on ScratchDir having
    // changed the working directory. It returns library.load's code: 0 in the loading tests, 1 for
    // a missing file.
    int loadBytes(const Bytes& bytes, const std::string& name = "m.3DS")
    {
        writeBinaryFile(scratch.file(name), bytes);
        return library.load(model, name);
    }
    std::string chunkLog() { return readTextFile(scratch.file("3ds.txt")); }
    std::string errors() { return readTextFile(scratch.file("err.txt")); }
    // Linear search by name; gives nullptr when no material matches.
    KesMaterial* material(const std::string& name)
    {
        for (KesMaterial* m : library.materials)
            if (name == m->getName())
                return m;
        return nullptr;
    }
};

}  // namespace

TEST_F(ReaderFixture, ReadsMeshesMaterialsNodesAndTextures)
{
    // Only "bark" names a texture file, so it alone gets batch 1 and a tex1 amount of 100. The
    // second argument shows up as the diffuse colour, here 90/255 for "plain".
    const Bytes editor = materialBlock("bark", 200, "bark.bmp") + materialBlock("plain", 90) +
                         tetraMesh("body", groupChunk("bark", {0, 1}) + groupChunk("plain", {2, 3})) +
                         meshBlock("head", vertexList(tetraVertices(20)) + faceList(tetraFaces()) +
                                               uvList({0, 0, 1, 0, 0, 1, 1, 1}));
    // "head" names parent index 0, which is body's node, and its 0xB013 floats become its pivot
    // point.
    const Bytes keyframer =
        nodeBlock("body", -1, keyTrack(0xB020, {{0, 1, 2, 3}})) + nodeBlock("head", 0, chunk(0xB013, f32s({1, 2, 3})));
    const Bytes file = model3ds(editor, keyframer);
    EXPECT_EQ(loadBytes(file), 0);
    EXPECT_EQ(errors(), "");
    ASSERT_EQ(model.meshes.size(), 2u);
    EXPECT_STREQ(model.meshes[0]->getName(), "body");
    EXPECT_EQ(model.meshes[1]->vertexCount, 4);
    EXPECT_EQ(model.meshes[1]->texCoordCount, 4);
    EXPECT_EQ(model.meshes[0]->groupNames.size(), 2u);
    ASSERT_EQ(model.nodes.size(), 2u);
    EXPECT_EQ(model.meshes[1]->node, model.nodes[1]);
    EXPECT_EQ(model.nodes[1]->parent, model.nodes[0]);
    EXPECT_FLOAT_EQ(model.nodes[1]->pivot_point[2], 3);
    ASSERT_NE(material("bark"), nullptr);
    EXPECT_EQ(material("bark")->getTex1Batch(), 1);
    EXPECT_EQ(material("bark")->tex1_ammount, 100);
    EXPECT_FLOAT_EQ(material("plain")->diffusecolor1[0], 90 / 255.0f);
    EXPECT_EQ(material("plain")->shininess, 30);
    // The "#" material exists even though no chunk names it.
    EXPECT_NE(material("#"), nullptr);
    EXPECT_EQ(library.textures->size(), 1u);
    EXPECT_EQ(library.textureBatches.size(), 1u);
    EXPECT_EQ(model.fileName, "m.3DS");
    const std::string log = chunkLog();
    // The trace begins with the file name, a blank line, the "start! 4/2" line, the file size
    // followed by "/0/0", and then the id of the first chunk. rfind(start, 0) == 0 tests that the
    // log begins with this text.
    const std::string start = "m.3DS:\n\nstart! 4/2\n" + std::to_string(file.size()) + "/0/0\nChunkID: 4d4d\n";
    EXPECT_EQ(log.rfind(start, 0), 0u);
    // The logged part name includes its terminating zero byte.
    EXPECT_NE(log.find(std::string("PART NAME: body") + '\0' + "\n"), std::string::npos);
    EXPECT_NE(log.find("filename: data/textures/bark.bmp\n"), std::string::npos);
}

TEST_F(ReaderFixture, ShortAndOversizedChunkLengths)
{
    // An unknown chunk of declared length 0, 3 or 5 advances 6 bytes.
    for (uint32_t length : {0u, 3u, 5u}) {
        SCOPED_TRACE(length);
        KesObject fresh;
        // An unknown id with a declared length below 6 precedes a mesh. If the reader advanced by
        // that length, length 0 would never move on, and 3 or 5 would land inside the mesh header;
        // the mesh with its 4 faces proves it advanced by exactly the header.
        writeBinaryFile(scratch.file("short.3DS"), u16(0x1234) + u32(length) + tetraMesh("a"));
        library.load(fresh, "short.3DS");
        ASSERT_EQ(fresh.meshes.size(), 1u);
        EXPECT_EQ(fresh.meshes[0]->faceCount, 4);
    }
    EXPECT_EQ(errors(), "");
    // Bytes after the main chunk are scanned as more chunks.
    EXPECT_EQ(loadBytes(model3ds(tetraMesh("inside")) + tetraMesh("after")), 0);
    EXPECT_EQ(model.meshes.size(), 2u);
    // A chunk claiming more than the file holds ends the scan (and says so).
    KesObject cut;
    // The empty main chunk is only 6 bytes, so the rest is scanned as trailing chunks. The 0x1234
    // chunk then claims about 4 GB: the mesh behind it is never read, and err.txt starts with the
    // reader's error line, yet load still returns 0.
    writeBinaryFile(scratch.file("cut.3DS"), chunk(0x4D4D) + u16(0x1234) + u32(0xFFFFFFF0u) + tetraMesh("lost"));
    EXPECT_EQ(library.load(cut, "cut.3DS"), 0);
    EXPECT_TRUE(cut.meshes.empty());
    EXPECT_EQ(errors().rfind("Error KesObject::load3dscut.3DS\n\t", 0), 0u);
}

TEST_F(ReaderFixture, NamesAreTwentyByteFields)
{
    const std::string nineteen = "abcdefghijklmnopqrs";
    const Bytes twentyWithoutZero(20, 'x');
    // The first name is 19 characters plus a zero, which fills exactly 20 bytes. The second object
    // is written by hand as 52 bytes: a 6-byte header, 20 'x' bytes with no zero, and a 26-byte
    // 0x4100 block. That block is itself a 6-byte header plus a vertex list of 6 header bytes, a
    // 2-byte count and three floats.
    const Bytes bytes = chunk(0x4000, cstr(nineteen) + chunk(0x4100, vertexList(tetraVertices()))) +
                        u16(0x4000) + u32(6 + 20 + 6 + 8 + 12) + twentyWithoutZero +
                        chunk(0x4100, vertexList({1, 2, 3}));
    EXPECT_EQ(loadBytes(bytes), 0);
    ASSERT_EQ(model.meshes.size(), 2u);
    EXPECT_EQ(model.meshes[0]->getName(), nineteen);
    EXPECT_EQ(model.meshes[0]->vertexCount, 4);
    // With no zero byte, only the first 19 bytes are kept as the name.
    EXPECT_EQ(model.meshes[1]->getName(), std::string(19, 'x'));
    EXPECT_EQ(model.meshes[1]->vertexCount, 1);  // the next header right after the 20 bytes
}

TEST_F(ReaderFixture, ColourAndPercentageRouting)
{
    // Here a percentage chunk and a colour chunk sit directly in the material, and 0xA252 sits
    // outside its 0xA230 block. The assertions show where each one lands: the bare colour goes to
    // ambient, the 0x0012 inside 0xA020 goes to the second diffuse colour, the percentage inside
    // 0xA230 goes to the bump amount, and 0xA252 still sets ammount_of_bump. The trace also
    // reports an unknown amount type.
    const Bytes block = chunk(0xAFFF, chunk(0xA000, cstr("m")) + chunk(0x0030, u16(77)) +
                                          chunk(0x0011, u8s({10, 20, 30})) +
                                          chunk(0xA020, chunk(0x0012, u8s({40, 50, 60}))) +
                                          chunk(0xA230, chunk(0x0030, u16(9))) + chunk(0xA252, u16(4)));
    loadBytes(model3ds(block));
    KesMaterial* m = material("m");
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->ambientcolor1[1], 20 / 255.0f);
    EXPECT_FLOAT_EQ(m->diffusecolor2[2], 60 / 255.0f);
    EXPECT_FLOAT_EQ(m->diffusecolor1[0], 1);
    EXPECT_EQ(m->bump_ammount, 9);
    EXPECT_EQ(m->ammount_of_bump, 4);
    EXPECT_EQ(m->shininess, 20);
    EXPECT_NE(chunkLog().find("unknown amount type ------------------ \n"), std::string::npos);
}

TEST_F(ReaderFixture, KeyTracksWithAndWithoutSplineFloats)
{
    // The third argument of keyTrack is the per-track flag word, and it decides how many spline
    // floats come before each key's values. The rotation key is frame 0 with angle pi/2 about (0,
    // 0, 1): it is read back as -90 degrees with the axis kept, and it yields one rotation matrix.
    const Bytes keys = keyTrack(0xB020, {{0, 1, 2, 3}}, 0x1F) + keyTrack(0xB021, {{0, kPi / 2, 0, 0, 1}}, 0) +
                       keyTrack(0xB022, {{0, 4, 5, 6}}, 0x15);
    loadBytes(model3ds(tetraMesh("a"), nodeBlock("a", -1, keys)));
    ASSERT_EQ(model.nodes.size(), 1u);
    const KesKeyframeNode& node = *model.nodes[0];
    EXPECT_EQ(node.positionKeys[0], (std::array<float, 3>{1, 2, 3}));
    EXPECT_NEAR(node.rotationKeys[0][0], -90, 1e-4f);
    EXPECT_EQ(node.rotationKeys[0][3], 1);
    EXPECT_EQ(node.scaleKeys[0], (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(node.rotationMatrices.size(), 1u);
    EXPECT_NE(chunkLog().find("USE_EASE_FROM: 0.250000\n"), std::string::npos);
}

TEST_F(ReaderFixture, SkippedBlocksKeepTheirContentAway)
{
    const Bytes opacity = chunk(0xAFFF, chunk(0xA000, cstr("m")) + chunk(0xA210, chunk(0xA300, cstr("alpha.bmp"))));
    // A 0xB010 chunk that appears before any node block.
    const Bytes early = chunk(0xB010, cstr("early") + u16(0) + u16(0) + u16(0xFFFF));
    // The ambient block and the 0xB003 block with id 44 create no node, so "a" keeps id 0 as the
    // only node. The opacity map loads no texture, and the lamp object becomes a mesh with no
    // vertices or faces.
    const Bytes keyframer = early + nodeBlock("a", -1) +
                            chunk(0xB001, chunk(0xB010, cstr("ambient") + u16(0) + u16(0) + u16(0xFFFF))) +
                            chunk(0xB003, chunk(0xB030, u16(44)));
    loadBytes(model3ds(opacity + chunk(0x4000, cstr("lamp") + chunk(0x4600, f32s({1, 2, 3}))), keyframer));
    EXPECT_EQ(library.textures->size(), 0u);
    ASSERT_EQ(model.nodes.size(), 1u);
    EXPECT_STREQ(model.nodes[0]->getName(), "a");
    EXPECT_EQ(model.nodes[0]->getNodeId(), 0);
    EXPECT_NE(chunkLog().find("unknown node type 0\n"), std::string::npos);
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(model.meshes[0]->vertexCount, 0);
    EXPECT_EQ(model.meshes[0]->faceCount, 0);
    EXPECT_EQ(errors(), "");
}

TEST_F(ReaderFixture, MaterialsNamingOneTextureShareItsBatch)
{
    std::vector<KesTextureBatch*> batches;
    // Batch numbers start at 1. Asking twice for the same texture id returns the same batch. The
    // caller owns the vector's entries, which is why the one batch is deleted here.
    EXPECT_EQ(findOrAddTextureBatch(batches, 7), 1);
    EXPECT_EQ(findOrAddTextureBatch(batches, 7), 1);
    delete batches[0];

    loadBytes(model3ds(materialBlock("one", 10, "wood.bmp") + materialBlock("two", 20, "wood.bmp") +
                       materialBlock("three", 30, "stone.bmp")));
    // Two materials naming "wood.bmp" share batch 1, which lists both of them. "stone.bmp" starts
    // batch 2, and the GL side counts one upload per distinct file.
    EXPECT_EQ(material("one")->getTex1Batch(), material("two")->getTex1Batch());
    EXPECT_EQ(material("three")->getTex1Batch(), 2);
    ASSERT_EQ(library.textureBatches.size(), 2u);
    EXPECT_EQ(library.textureBatches[0]->materials.size(), 2u);
    EXPECT_EQ(HeadlessModelGl::texturesLoaded, 2);
}

TEST_F(ReaderFixture, MissingFileKeepsItsNameAndThePreviousLog)
{
    loadBytes(model3ds(tetraMesh("a")));
    const std::string previous = chunkLog();
    KesObject missing;
    // A missing file returns 1 and writes only the "file not found" error. It leaves 3ds.txt from
    // the previous load untouched, yet still records the file name on the model.
    EXPECT_EQ(library.load(missing, "nowhere.3DS"), 1);
    EXPECT_EQ(errors(), "Error KesObject::load3dsnowhere.3DS\n\tfile not found\n");
    EXPECT_EQ(chunkLog(), previous);
    EXPECT_EQ(missing.fileName, "nowhere.3DS");
    EXPECT_TRUE(missing.meshes.empty());
}

TEST_F(ReaderFixture, HostileIndicesCountsAndParents)
{
    // Face 1 names vertex 9; the group names face 3 (dropped) and face 50;
    // two UVs for four vertices; the two nodes name each other as parent.
    const Bytes mesh = meshBlock("a", vertexList(tetraVertices()) +
                                          faceList({{0, 2, 1}, {0, 1, 9}, {0, 3, 2}}, groupChunk("m", {0, 1, 2, 50})) +
                                          uvList({0.5f, 0.5f, 0.25f, 0.25f}));
    // Nodes "a" and "b" each name the other as parent; at least one must end with no parent, so no
    // cycle can form.
    const Bytes nodes = nodeBlock("a", 1) + nodeBlock("b", 0);
    EXPECT_EQ(loadBytes(model3ds(materialBlock("m", 1, "t.bmp") + mesh, nodes)), 0);
    const KesMesh& m = *model.meshes[0];
    // The face naming vertex 9 is dropped, which leaves 2 faces. Group entries that no longer name
    // a kept face are dropped too, leaving 2.
    EXPECT_EQ(m.faceCount, 2);
    EXPECT_EQ(m.groupFaceCounts[0], 2);
    EXPECT_EQ(model.faceCount, 2);
    EXPECT_EQ(model.texturedFaceCount, 2);
    // Second triangle (0, 3, 2): vertex 3 and 2 have no coordinates.
    EXPECT_EQ(std::vector<float>(gUploaded.texCoords.begin() + 6, gUploaded.texCoords.end()),
              (std::vector<float>{0.5f, 0.5f, 0, 0, 0, 0}));
    // Either link may be the one refused; only the absence of a cycle is asserted.
    EXPECT_TRUE(model.nodes[0]->parent == nullptr || model.nodes[1]->parent == nullptr);
}

TEST_F(ReaderFixture, ChunksBeforeTheirParentAreIgnored)
{
    // Vertex, face, matrix, colour, material-name and texture-name chunks appear before any object
    // or material block holds them.
    const Bytes orphans = vertexList({1, 2, 3}) + faceList({{0, 0, 0}}) + chunk(0x4160, f32s({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 5, 5})) +
                          chunk(0x0011, u8s({1, 2, 3})) + chunk(0xA000, cstr("x")) + chunk(0xA300, cstr("y.bmp"));
    EXPECT_EQ(loadBytes(orphans + tetraMesh("a")), 0);
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(model.meshes[0]->faceCount, 4);
    EXPECT_EQ(library.textures->size(), 0u);
    // The "x" name outside a material block creates no material.
    EXPECT_EQ(library.materials.size(), 1u);  // the fallback only
}

TEST_F(ReaderFixture, TrailingBytesInAKeyTrackDoNotShiftLaterChunks)
{
    // keyTrack writes the 16-bit id and then a 32-bit little-endian length, so byte 2 is the
    // length's low byte. Adding 3 assumes no carry out of that byte.
    Bytes track = keyTrack(0xB020, {{0, 1, 2, 3}});
    track.insert(track.end(), {0xEE, 0xEE, 0xEE});
    track[2] += 3;  // the declared length covers the extra bytes
    loadBytes(model3ds(tetraMesh("a"), chunk(0xB002, track + chunk(0xB030, u16(12)))));
    ASSERT_EQ(model.nodes.size(), 1u);
    EXPECT_EQ(model.nodes[0]->getNodeId(), 12);
    // Node id 12 and a single position key show that the reader resumed at the declared end of the
    // track instead of after the one key it parsed.
    EXPECT_EQ(model.nodes[0]->positionKeys.size(), 1u);
}

TEST_F(ReaderFixture, CountsLargerThanTheChunkAreClamped)
{
    // Byte 6 follows the 6-byte chunk header and is the low byte of the 16-bit count. A count of 4
    // has a zero high byte, so 0xFF turns it into 255.
    Bytes vertices = vertexList(tetraVertices());
    vertices[6] = 0xFF;  // claims 255 vertices in a chunk holding 4
    Bytes bytes = model3ds(meshBlock("a", vertices + faceList(tetraFaces())));
    EXPECT_EQ(loadBytes(bytes), 0);
    EXPECT_EQ(model.meshes[0]->vertexCount, 4);
    EXPECT_EQ(model.meshes[0]->faceCount, 4);
}
