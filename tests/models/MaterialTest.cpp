/*
 * Checks KesMaterial defaults, which properties equality compares, deduplication in
 * findOrAddMaterial and the passing of a mask texture to attached meshes. Library owns the heap
 * copies that findOrAddMaterial appends and deletes them when the test ends; named builds a
 * default material with only its name set.
 */
#include "KesMaterial.h"
#include "KesMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Owns every material pointer in entries and deletes each one in its destructor.
struct Library {
    std::vector<KesMaterial*> entries;
    ~Library()
    {
        for (KesMaterial* m : entries)
            delete m;
    }
};

KesMaterial named(const char* name)
{
    KesMaterial m;
    std::strcpy(m.name, name);
    return m;
}

}  // namespace

TEST(Material, DefaultsAreWhiteShininessTwentyAndUntextured)
{
    KesMaterial m;
    EXPECT_STREQ(m.getName(), "");
    EXPECT_FLOAT_EQ(m.ambientcolor1[0], 1);
    EXPECT_FLOAT_EQ(m.diffusecolor1[1], 1);
    EXPECT_FLOAT_EQ(m.specularcolor1[2], 1);
    EXPECT_FLOAT_EQ(m.diffusecolor2[0], 0);
    EXPECT_EQ(m.shininess, 20);
    EXPECT_EQ(m.getTex1Batch(), 0);
    EXPECT_EQ(m.id, -1);
    EXPECT_FALSE(m.batched);
    EXPECT_FALSE(m.hasMask);
}

TEST(Material, EqualityComparesNameAndEveryPropertyExactly)
{
    const KesMaterial base = named("bark");
    const std::pair<const char*, std::function<void(KesMaterial&)>> differing[] = {
        {"name", [](KesMaterial& m) { std::strcpy(m.name, "barn"); }},
        {"diffuse by 1/255", [](KesMaterial& m) { m.setDiffuseColor1(255, 255, 254); }},
        {"tex2Texture", [](KesMaterial& m) { m.setTex2Texture(3); }},
        {"bumpTexture", [](KesMaterial& m) { m.setBumpTexture(1); }},
        {"tex1Batch", [](KesMaterial& m) { m.setTex1Batch(2); }},
        {"shininess", [](KesMaterial& m) { m.setShininess(21); }},
        {"bump map rotation", [](KesMaterial& m) { m.setBumpRotation(0.5f); }},
        {"linear specular", [](KesMaterial& m) { m.setSpecularColor2(0, 0, 1); }},
        {"amount of bump", [](KesMaterial& m) { m.setAmountOfBump(1); }},
    };
    // Each lambda changes a single property of a fresh "bark" material, and any one change must
    // make equals fail.
    for (const auto& change : differing) {
        KesMaterial other = named("bark");
        change.second(other);
        EXPECT_FALSE(base.equals(other)) << change.first;
    }
    // Batching state, the mask texture and mesh ranges are not part of equality, so this material
    // still matches the base.
    KesMaterial same = named("bark");
    same.batched = true;
    same.setMaskTexture(4);
    same.addMeshRange(nullptr, 0);
    EXPECT_TRUE(base.equals(same));
}

TEST(Material, LibraryAddsCopiesWithSequentialIdsAndFindsEqualEntries)
{
    Library library;
    KesMaterial working = named("a");
    // A new material gets id 0; changing its diffuse colour makes it differ, so a second entry
    // with id 1 is added.
    EXPECT_EQ(findOrAddMaterial(&working, library.entries), 0);
    working.setDiffuseColor1(1, 2, 3);
    EXPECT_EQ(findOrAddMaterial(&working, library.entries), 1);
    // reset restores the defaults, so with the name put back the material equals entry 0 again and
    // is found, not added.
    working.reset();
    std::strcpy(working.name, "a");
    EXPECT_EQ(findOrAddMaterial(&working, library.entries), 0);
    ASSERT_EQ(library.entries.size(), 2u);
    EXPECT_EQ(library.entries[1]->id, library.entries[0]->id + 1);
    // The library stores its own copies with the ids; the caller's material keeps id -1.
    EXPECT_EQ(working.id, -1);
    EXPECT_NE(library.entries[0], &working);
}

TEST(Material, MaskTextureReachesEveryAttachedMesh)
{
    KesMesh first, second;
    KesMaterial m = named("leaves");
    m.addMeshRange(&first, 0);
    m.addMeshRange(&second, 2);
    // The mask is set after both meshes are attached, and each attached mesh still receives it.
    m.setMaskTexture(5);
    EXPECT_TRUE(m.hasMask);
    EXPECT_EQ(first.maskTexture, 5);
    EXPECT_EQ(second.maskTexture, 5);
    EXPECT_EQ(m.ranges, (std::vector<int>{0, 2}));
}
