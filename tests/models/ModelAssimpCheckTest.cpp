// The generated models read by an independent 3DS importer (assimp): per
// mesh, the faces, the distinct vertex positions the faces use and the
// material names must agree with what the game's reader makes of them.

#include "KesMesh.h"
#include "KesObject.h"
#include "ModelCatalog.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

namespace {

struct MeshSummary {
    unsigned faces = 0;
    std::set<std::array<float, 3>> positions;
    std::set<std::string> materials;
};

// The importer splits each named mesh by material under a node of its name.
void summariseNode(const aiScene* scene, const aiNode* node, std::map<std::string, MeshSummary>& out)
{
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
        MeshSummary& summary = out[node->mName.C_Str()];
        summary.faces += mesh->mNumFaces;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            summary.positions.insert({mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z});
        aiString name;
        scene->mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_NAME, name);
        summary.materials.insert(name.C_Str());
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        summariseNode(scene, node->mChildren[i], out);
}

MeshSummary summarise(const KesMesh& mesh)
{
    MeshSummary summary;
    summary.faces = unsigned(mesh.faceCount);
    for (int f = 0; f < mesh.faceCount; ++f)
        for (int corner = 0; corner < 3; ++corner) {
            const float* p = &mesh.vertices[size_t(mesh.faces[size_t(f) * 4 + corner]) * 3];
            summary.positions.insert({p[0], p[1], p[2]});
        }
    for (const auto& name : mesh.groupNames)
        summary.materials.insert(name.data());
    if (mesh.groupNames.empty())
        summary.materials.insert("%%%DEFAULT");  // the importer's stand-in for "no material"
    return summary;
}

}  // namespace

TEST(ModelAssimpCheck, MeshesFacesVerticesAndMaterialsAgree)
{
    ScratchDir scratch;
    HeadlessModelGl gl;
    ModelLibrary library;
    for (const auto& entry : buildModelSet()) {
        const std::string path = gameDataDir() + "/" + entry.first;
        SCOPED_TRACE(path);
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        std::map<std::string, MeshSummary> theirs;
        summariseNode(scene, scene->mRootNode, theirs);

        KesObject model;
        ASSERT_EQ(library.load(model, path), 0);
        ASSERT_EQ(theirs.size(), model.meshes.size());
        for (const KesMesh* mesh : model.meshes) {
            SCOPED_TRACE(mesh->getName());
            ASSERT_EQ(theirs.count(mesh->getName()), 1u);
            const MeshSummary ours = summarise(*mesh);
            const MeshSummary& other = theirs[mesh->getName()];
            EXPECT_EQ(ours.faces, other.faces);
            // The importer moves meshes with local axes into their own frame,
            // which keeps the number of distinct positions.
            EXPECT_EQ(ours.positions.size(), other.positions.size());
            EXPECT_EQ(ours.materials, other.materials);
        }
    }
    EXPECT_EQ(readTextFile(scratch.file("err.txt")), "");
}
