// The ten generated models of the default data set, read by the game's 3DS
// reader and compared with what the data tool wrote; then all ten loaded the
// way the game loads them, with real textures, display lists and buffers.

#include "KesKeyframeNode.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"
#include "ModelCatalog.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Looks the material up by name among the materials the data tool wrote. The first entry with that
// name decides, and a name with no entry counts as untextured.
bool isTextured(const ModelScene& scene, const std::string& material)
{
    for (const ModelMaterial& m : scene.materials)
        if (m.name == material)
            return !m.texture.empty();
    return false;
}

// Totals the faces the reader should report. A mesh without groups adds its whole face list, and
// only to the overall count. A grouped mesh adds its groups' faces instead, keeping only textured
// materials when texturedOnly is set. Example: an ungrouped mesh of 10 faces plus a mesh with a
// textured group of 4 and a plain group of 6 gives 20 overall and 4 textured.
int expectedFaceCount(const ModelScene& scene, bool texturedOnly)
{
    int count = 0;
    for (const ModelMesh& mesh : scene.meshes) {
        if (mesh.groups.empty() && !texturedOnly)
            count += int(mesh.faces.size());
        for (const ModelGroup& group : mesh.groups)
            if (!texturedOnly || isTextured(scene, group.material))
                count += int(group.faces.size());
    }
    return count;
}

// Compares the model with the scene mesh by mesh and node by node at the same index, so the reader
// must keep the data tool's order.
void expectMatchesScene(const KesObject& model, const ModelScene& scene, const ModelLibrary& library)
{
    // Asserted rather than expected, because the loop below indexes model.meshes by the scene's
    // count.
    ASSERT_EQ(model.meshes.size(), scene.meshes.size());
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        const KesMesh& mesh = *model.meshes[i];
        const ModelMesh& wrote = scene.meshes[i];
        SCOPED_TRACE(wrote.name);
        EXPECT_EQ(mesh.getName(), wrote.name);
        EXPECT_EQ(mesh.vertexCount, int(wrote.vertices.size()));
        EXPECT_EQ(mesh.faceCount, int(wrote.faces.size()));
        EXPECT_EQ(mesh.texCoordCount, int(wrote.uvs.size()));
        // Asserted because groupNames and groupFaceCounts are indexed by g below.
        ASSERT_EQ(mesh.groupNames.size(), wrote.groups.size());
        for (size_t g = 0; g < wrote.groups.size(); ++g) {
            EXPECT_EQ(mesh.groupNames[g].data(), wrote.groups[g].material);
            EXPECT_EQ(mesh.groupFaceCounts[g], int(wrote.groups[g].faces.size()));
        }
        // Every mesh must have been hooked to a keyframe node while loading.
        EXPECT_NE(mesh.node, nullptr);
    }
    // Only whether a node has a parent is compared (a scene parent index of 0 or more against a
    // non-null pointer), not which node is the parent.
    ASSERT_EQ(model.nodes.size(), scene.nodes.size());
    for (size_t i = 0; i < scene.nodes.size(); ++i)
        EXPECT_EQ(model.nodes[i]->parent != nullptr, scene.nodes[i].parent >= 0) << scene.nodes[i].name;
    // The library is shared by every load in the test, so a material name is found even when an
    // earlier model brought that material in.
    for (const ModelMaterial& m : scene.materials) {
        bool found = false;
        for (const KesMaterial* entry : library.materials)
            found = found || m.name == entry->getName();
        EXPECT_TRUE(found) << m.name;
    }
    EXPECT_EQ(model.faceCount, expectedFaceCount(scene, false));
    EXPECT_EQ(model.texturedFaceCount, expectedFaceCount(scene, true));
    // A clip's length is end minus start in the scene's units, e.g. start 20 and end 45 give 25.
    // The duration is compared with float tolerance.
    ASSERT_EQ(model.clipStarts.size(), scene.clips.size());
    for (size_t c = 0; c < scene.clips.size(); ++c) {
        EXPECT_EQ(model.clipStarts[c], scene.clips[c].start);
        EXPECT_EQ(model.clipLengths[c], scene.clips[c].end - scene.clips[c].start);
        EXPECT_FLOAT_EQ(model.clipDurations[c], scene.clips[c].duration);
    }
}

// The game's load order and loaders: the figures stay animated.
bool loadsAnimated(size_t index)
{
    // Indices into buildModelSet's order. The result is negated into load's third argument, so
    // these four are loaded with it false.
    return index == 0 || index == 5 || index == 6 || index == 9;
}

}  // namespace

TEST(ModelDataSet, EveryModelReadsAsTheDataToolWroteIt)
{
    ScratchDir scratch;
    HeadlessModelGl gl;
    ModelLibrary library;
    const auto set = buildModelSet();
    // The indices in loadsAnimated and the checks at the end of the test assume exactly this many
    // entries.
    ASSERT_EQ(set.size(), 10u);
    for (size_t i = 0; i < set.size(); ++i) {
        const auto& [path, scene] = set[i];
        SCOPED_TRACE(path);
        // Cleared before each load, so the comparison below sees only the alpha pictures this
        // model asked for, in the order it asked.
        HeadlessModelGl::alphaPaths.clear();
        library.models.push_back(new KesObject());
        // The model is pushed into the library before loading, so later loads and the checks below
        // find it there. A result of 0 means the load succeeded.
        EXPECT_EQ(library.load(*library.models.back(), gameDataDir() + "/" + path, !loadsAnimated(i)), 0);
        expectMatchesScene(*library.models.back(), scene, library);
        std::vector<std::string> masks;
        for (const ModelMask& mask : scene.masks)
            masks.push_back(mask.picture);
        // The vector comparison checks order as well as names: the mask pictures must be requested
        // in scene order.
        EXPECT_EQ(HeadlessModelGl::alphaPaths, masks);
    }
    // The loader reports problems to err.txt in the scratch directory, so an empty file means
    // nothing was reported for any of the ten.
    EXPECT_EQ(readTextFile(scratch.file("err.txt")), "");
    EXPECT_GE(library.models[0]->meshes.size(), 8u);
    EXPECT_GE(library.models[5]->clipStarts.size(), 4u);
    EXPECT_GE(library.models[6]->clipStarts.size(), 2u);
}

TEST(ModelDataSet, TheGameLoadsAllTenWithTexturesListsAndBuffers)
{
    ScratchDir scratch;
    // Both links put the data tree and the one top-level model under the scratch directory, where
    // the relative paths passed to load below are looked up.
    std::filesystem::create_directory_symlink(gameDataDir() + "/data", scratch.file("data"));
    std::filesystem::create_symlink(gameDataDir() + "/saule_end_2.3DS", scratch.file("saule_end_2.3DS"));
    ensureGlContext();
    ModelLibrary library;
    const auto set = buildModelSet();
    for (size_t i = 0; i < set.size(); ++i) {
        library.models.push_back(new KesObject());
        EXPECT_EQ(library.load(*library.models.back(), set[i].first, !loadsAnimated(i)), 0);
    }
    EXPECT_EQ(readTextFile(scratch.file("err.txt")), "");
    // Each texture the library gathered must have received a GL name.
    for (const KesTexture* texture : *library.textures)
        EXPECT_NE(texture->glName, 0u);
    int fallbacks = 0;
    for (const KesMaterial* material : library.materials) {
        EXPECT_NE(material->displayList, 0u) << material->getName();
        EXPECT_TRUE(material->batched);
        // Counts the materials named "#". Across all ten models exactly one is expected.
        fallbacks += std::string(material->getName()) == "#";
    }
    EXPECT_EQ(fallbacks, 1);
    for (const KesObject* model : library.models) {
        SCOPED_TRACE(model->fileName);
        // No client-side position array may remain on a model once its buffers are filled.
        EXPECT_EQ(model->positions, nullptr);
        const GLuint buffers[3] = {model->positionsBuffer, model->normalsBuffer, model->texCoordsBuffer};
        // Bytes per triangle: 3 corners × 3 floats × 4 bytes = 36 for positions and normals, and 3
        // × 2 × 4 = 24 for texture coordinates. A model of 100 faces therefore needs buffers of
        // 3600, 3600 and 2400 bytes.
        const GLint bytesPerTriangle[3] = {36, 36, 24};
        for (int b = 0; b < 3; ++b) {
            ASSERT_NE(buffers[b], 0u);
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[b]);
            // Starts at -1, so a query that writes nothing cannot match an expected size.
            GLint size = -1;
            glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
            EXPECT_EQ(size, bytesPerTriangle[b] * model->faceCount);
        }
    }
    // Unbinds, so later array calls in this context do not source the last model's
    // texture-coordinate buffer.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    EXPECT_TRUE(library.materials.back()->batched);
    EXPECT_GT(library.textureBatches.size(), 0u);
    EXPECT_GT(library.materialBatches.size(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
