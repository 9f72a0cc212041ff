/*
 * Checks how ModelLibrary turns generated 3DS bytes, written into a scratch directory, into
 * KesObject models, using gUploaded to inspect the vertex data sent for drawing. The tests cover
 * the draw order of material groups, sharing of equal materials across models, the .ani clip and
 * .mat mask side files, the cache in loadModel, bounding boxes, and baking of static models into
 * each mesh matrix. Every load reuses the same library, so materials and batches build up across
 * loads within a test.
 */
#include "KesKeyframeNode.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesTextureBatch.h"
#include "KesVector.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Wraps the tetrahedron, optionally shifted along x, in a named mesh block whose face list carries
// any given sub-chunks, such as material groups.
Bytes tetraMesh(const std::string& name, const Bytes& faceSubChunks = {}, float offsetX = 0)
{
    return meshBlock(name, vertexList(tetraVertices(offsetX)) + faceList(tetraFaces(), faceSubChunks));
}

struct AssemblyFixture : ::testing::Test {
    ScratchDir scratch;
    HeadlessModelGl gl;
    ModelLibrary library;

    // Writes the bytes under the given name, appends a new model to the library's list and loads
    // it there, passing baked through.
    KesObject& load(const Bytes& bytes, const std::string& name = "m.3DS", bool baked = false)
    {
        writeBinaryFile(scratch.file(name), bytes);
        library.models.push_back(new KesObject());
        library.load(*library.models.back(), name, baked);
        return *library.models.back();
    }
    // Searches from the end, so the most recently added material of a repeated name is returned.
    KesMaterial* lastNamed(const std::string& name)
    {
        for (size_t i = library.materials.size(); i-- > 0;)
            if (name == library.materials[i]->getName())
                return library.materials[i];
        return nullptr;
    }
};

}  // namespace

TEST_F(AssemblyFixture, TexturedGroupsComeFirstThenUntexturedThenGroupless)
{
    const Bytes editor =
        materialBlock("bark", 1, "bark.bmp") + materialBlock("plain", 2) +
        tetraMesh("a", groupChunk("plain", {0, 1}) + groupChunk("bark", {2, 3})) + tetraMesh("b", {}, 50) +
        tetraMesh("c", groupChunk("bark", {0}) + groupChunk("nothing", {1, 2}), 100);
    KesObject& model = load(model3ds(editor));
    // The count sums a's groups of 2 and 2, b's 4 ungrouped faces, c's 1 bark face and the 2 faces
    // of its unmatched group; c's ungrouped face 3 adds nothing.
    EXPECT_EQ(model.faceCount, 2 + 2 + 4 + 1 + 2);
    // Only bark is textured: 2 faces in a plus 1 in c.
    EXPECT_EQ(model.texturedFaceCount, 3);
    const KesMesh& a = *model.meshes[0];
    const KesMesh& b = *model.meshes[1];
    const KesMesh& c = *model.meshes[2];
    // Textured triangles go first (a's bark at 0-1, c's bark at 2), then untextured ones (a's
    // plain at 3-4, b at 5-8), leaving slots 9-10 for c's unmatched group.
    EXPECT_EQ(a.rangeStarts, (std::vector<int>{0, 3}));  // bark (pass A), then plain (pass B)
    EXPECT_EQ(a.rangeCounts, (std::vector<int>{2, 2}));
    EXPECT_EQ(c.rangeStarts, (std::vector<int>{2}));     // "nothing" names no material: no range
    EXPECT_EQ(b.rangeStarts, (std::vector<int>{5}));
    EXPECT_EQ(b.rangeCounts, (std::vector<int>{4}));
    KesMaterial* bark = lastNamed("bark");
    EXPECT_EQ(bark->meshes, (std::vector<KesMesh*>{model.meshes[0], model.meshes[2]}));
    // "#" is the material given to the mesh with no groups; the log names it default.
    EXPECT_EQ(lastNamed("#")->meshes, (std::vector<KesMesh*>{model.meshes[1]}));
    // Triangle 2 is mesh c's face 0 (0, 2, 1): its corners at offset x 100.
    EXPECT_FLOAT_EQ(gUploaded.positions[9 * 2], 100);
    EXPECT_FLOAT_EQ(gUploaded.positions[9 * 2 + 3], 100);
    EXPECT_FLOAT_EQ(gUploaded.positions[9 * 2 + 4], 10);
    // The slots of the unmatched group stay zero; so do the coordinates of
    // every untextured triangle.
    EXPECT_EQ(std::vector<float>(gUploaded.positions.begin() + 9 * 9, gUploaded.positions.end()),
              std::vector<float>(18, 0.0f));
    // Six floats per face: a u, v pair for each of three corners.
    ASSERT_EQ(gUploaded.texCoords.size(), size_t(6 * model.faceCount));
    for (size_t i = 6 * 3; i < gUploaded.texCoords.size(); ++i)
        EXPECT_EQ(gUploaded.texCoords[i], 0.0f);
    EXPECT_EQ(model.positions, nullptr);
    // Normals of a closed tetrahedron point away from its centre.
    const float* n = &gUploaded.normals[9 * 5];
    EXPECT_LT(n[0] + n[1] + n[2], 0.0f);  // corner 0 sits at the origin-side corner
    // Loading writes a materials.txt log of parts, sizes and material ids into the scratch
    // directory.
    const std::string log = readTextFile(scratch.file("materials.txt"));
    EXPECT_NE(log.find("part first: b\n\tpart material: default\n\tsize: 4\n"), std::string::npos);
    EXPECT_NE(log.find("\nobject faces: 11\n\n"), std::string::npos);
    EXPECT_NE(log.find("-part id: bark\n"), std::string::npos);
    EXPECT_NE(log.find("*part id: plain\n"), std::string::npos);
}

TEST_F(AssemblyFixture, EqualMaterialsAreSharedAndTheLastOfANameIsDrawn)
{
    load(model3ds(materialBlock("m", 200) + tetraMesh("a", groupChunk("m", {0, 1, 2, 3}))), "one.3DS");
    load(model3ds(materialBlock("m", 100) + tetraMesh("a", groupChunk("m", {0, 1, 2, 3}))), "two.3DS");
    const size_t materials = library.materials.size();
    const size_t batches = library.materialBatches.size();
    KesObject& third = load(model3ds(materialBlock("m", 200) + tetraMesh("a", groupChunk("m", {0, 1, 2, 3}))), "three.3DS");
    EXPECT_EQ(library.materials.size(), materials);
    EXPECT_EQ(library.materialBatches.size(), batches);
    // The third model's m equals the first entry, so it adds no material or batch.
    EXPECT_EQ(materials, 3u);  // m (200), "#", m (100)
    KesMaterial* later = lastNamed("m");
    EXPECT_FLOAT_EQ(later->diffusecolor1[0], 100 / 255.0f);
    // Its mesh is still attached to the most recent material named m, whose diffuse red is
    // 100/255.
    EXPECT_EQ(later->meshes.back(), third.meshes[0]);
    for (KesMaterial* m : library.materials)
        EXPECT_TRUE(m->batched);
}

TEST_F(AssemblyFixture, ClipFileTable)
{
    // Each line reads start, end, duration, and the length is end minus start: "10 30 5" gives
    // start 10, length 20; the two-number line gives no clip, and trailing junk, CRLF, blank lines
    // and a final unterminated line are all handled.
    writeTextFile(scratch.file("clip.ani"), "0 20 1.5\n0 20\n10 30 5 junk\r\n\n5 9 2");
    KesObject& model = load(model3ds(tetraMesh("a")), "clip.3DS");
    EXPECT_EQ(model.clipStarts, (std::vector<int>{0, 10, 5}));
    EXPECT_EQ(model.clipLengths, (std::vector<int>{20, 20, 4}));
    EXPECT_EQ(model.clipDurations, (std::vector<float>{1.5f, 5, 2}));
    // Without a .ani file beside the model, the clip lists stay empty.
    KesObject& none = load(model3ds(tetraMesh("a")), "noclip.3DS");
    EXPECT_TRUE(none.clipStarts.empty());
}

TEST_F(AssemblyFixture, MaskFileTable)
{
    // Library order bark_01, bark, leaves: walking from the end meets "bark"
    // before "bark_01", so the line "bark_01" is bark's.
    const Bytes editor = materialBlock("bark_01", 1, "b.bmp") + materialBlock("bark", 2, "b.bmp") +
                         materialBlock("leaves", 3, "l.bmp") + tetraMesh("a", groupChunk("leaves", {0, 1, 2, 3}));
    writeTextFile(scratch.file("tree.mat"),
                  "bark_01\r\nmasks/bark.bmp\r\nunknown\nleaves\nmasks/leaves.bmp\nbark");
    KesObject& model = load(model3ds(editor), "tree.3DS");
    // The unmatched "unknown" consumes only its own line, and the final "bark" has no path line
    // after it, so exactly two masks are read.
    EXPECT_EQ(HeadlessModelGl::alphaPaths, (std::vector<std::string>{"masks/bark.bmp", "masks/leaves.bmp"}));
    EXPECT_TRUE(lastNamed("bark")->hasMask);
    EXPECT_FALSE(lastNamed("bark_01")->hasMask);
    EXPECT_TRUE(lastNamed("leaves")->hasMask);
    // The mesh shares leaves' mask texture, which is nonzero.
    EXPECT_EQ(model.meshes[0]->maskTexture, lastNamed("leaves")->maskTexture);
    EXPECT_NE(model.meshes[0]->maskTexture, 0);

    writeTextFile(scratch.file("last.mat"), "leaves\nmasks/no_newline.bmp");
    load(model3ds(tetraMesh("a")), "last.3DS");
    // A final path with no newline is still read in full.
    EXPECT_EQ(HeadlessModelGl::alphaPaths.back(), "masks/no_newline.bmp");
}

TEST_F(AssemblyFixture, LoadModelIsACacheByExactName)
{
    writeBinaryFile(scratch.file("rock.3DS"), model3ds(tetraMesh("a")));
    writeBinaryFile(scratch.file("ROCK.3DS"), model3ds(tetraMesh("a")));
    auto cached = [&](const char* name) {
        return loadModel(name, library.models, library.textures, library.textureBatches, library.materialBatches,
                         library.materials);
    };
    EXPECT_EQ(cached("rock.3DS"), 0);
    EXPECT_EQ(cached("rock.3DS"), 0);
    // Names are matched exactly, so the upper-case name loads as a separate model.
    EXPECT_EQ(cached("ROCK.3DS"), 1);
    // A missing file still takes a slot, and asking again returns that same slot rather than
    // trying to load it once more.
    EXPECT_EQ(cached("gone.3DS"), 2);
    EXPECT_EQ(cached("gone.3DS"), 2);
    EXPECT_EQ(library.models.size(), 3u);
    // The failure is logged only once, on the first request.
    EXPECT_EQ(readTextFile(scratch.file("err.txt")), "Error KesObject::load3dsgone.3DS\n\tfile not found\n");
    EXPECT_EQ(library.models[0]->meshes.size(), 1u);
    EXPECT_NE(library.models[0]->id, library.models[1]->id);
}

TEST_F(AssemblyFixture, BoundingBoxAndCentre)
{
    // The first mesh has no vertices, so the box keeps the origin.
    KesObject& model = load(model3ds(chunk(0x4000, cstr("lamp")) + tetraMesh("a", {}, 100)));
    KesVector min, max;
    model.getBoundingBox(min, max);
    EXPECT_FLOAT_EQ(min.x, 0);
    // The tetrahedron shifted by 100 spans x from 100 to 110, but the box grows from the origin,
    // so min.x is 0 and the centre is (0 + 110) / 2 = 55.
    EXPECT_FLOAT_EQ(max.x, 110);
    EXPECT_FLOAT_EQ(max.z, 10);
    EXPECT_FLOAT_EQ(model.center[0], 55);
    EXPECT_FLOAT_EQ(model.center[1], 5);
    // setCenter replaces only the centre; the box stays as it was.
    model.setCenter(KesVector(1, 2, 3));
    EXPECT_FLOAT_EQ(model.center[2], 3);
    EXPECT_FLOAT_EQ(model.bboxMax[0], 110);
    // sideFileName swaps the extension and keeps the directory.
    EXPECT_EQ(sideFileName("dir/x.3DS", "ani"), "dir/x.ani");
    EXPECT_EQ(sideFileName("dir/x.3DS", "mat"), "dir/x.mat");
}

TEST_F(AssemblyFixture, StaticModelsBakeCentreNodeAndPivotIntoTheMeshMatrix)
{
    // Position key (0, 0, 50) and pivot (1, 2, 3): vertex v ends at
    // v - centre + (0, 0, 50) - pivot.
    const Bytes node = nodeBlock("bottle", -1,
                                 chunk(0xB013, f32s({1, 2, 3})) + keyTrack(0xB020, {{0, 0, 0, 50}}) +
                                     keyTrack(0xB021, {{0, 0, 0, 0, 1}}) + keyTrack(0xB022, {{0, 1, 1, 1}}));
    // Passing true bakes the node and pivot into each mesh matrix.
    KesObject& model = load(model3ds(tetraMesh("bottle"), node), "booze.3DS", true);
    // Box at frame 0: raw box (0..10)^3 moved by (0, 0, 50) - pivot.
    EXPECT_FLOAT_EQ(model.bboxMin[0], -1);
    EXPECT_FLOAT_EQ(model.bboxMax[2], 57);
    float p[3] = {10, 0, 0};
    model.meshes[0]->meshMatrix.transformPoint(p);
    // The mesh matrix also subtracts the model centre, so x ends at 10 - centre - 1.
    EXPECT_NEAR(p[0], 10 - model.center[0] - 1, 1e-4f);
    EXPECT_NEAR(p[2], 0 - model.center[2] + 50 - 3, 1e-4f);
}
