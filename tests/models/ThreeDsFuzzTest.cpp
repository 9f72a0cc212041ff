// Damaged copies of a small model that uses every chunk the reader knows:
// every truncation and a few thousand bit flips must load without a crash,
// a hang or (under the sanitizers) a leak or an out-of-bounds read.

#include "KesKeyframeNode.h"
#include "KesMaterial.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

Bytes everyChunkModel()
{
    const Bytes material =
        chunk(0xAFFF, chunk(0xA000, cstr("skin")) + colourBlock(0xA010, 1, 2, 3) +
                          chunk(0xA020, chunk(0x0011, u8s({4, 5, 6})) + chunk(0x0012, u8s({7, 8, 9}))) +
                          colourBlock(0xA030, 9, 9, 9) + percentBlock(0xA040, 10) + percentBlock(0xA041, 11) +
                          percentBlock(0xA050, 12) + percentBlock(0xA052, 13) + percentBlock(0xA053, 14) +
                          percentBlock(0xA084, 15) + chunk(0xA087, f32(1.5f)) + chunk(0xA08A) + chunk(0xA08C) +
                          chunk(0xA100, u16(3)) +
                          chunk(0xA200, chunk(0x0030, u16(100)) + chunk(0xA300, cstr("skin.bmp")) +
                                            chunk(0xA351, u16(0x10)) + chunk(0xA353, f32(0.1f)) +
                                            chunk(0xA354, f32(1)) + chunk(0xA356, f32(1)) +
                                            chunk(0xA358, f32(0)) + chunk(0xA35A, f32(0)) + chunk(0xA35C, f32(0))) +
                          chunk(0xA33A, chunk(0x0030, u16(50)) + chunk(0xA300, cstr("detail.bmp"))) +
                          chunk(0xA230, chunk(0x0030, u16(20)) + chunk(0xA300, cstr("bump.bmp")) +
                                            chunk(0xA252, u16(5))) +
                          chunk(0xA210, chunk(0xA300, cstr("opacity.bmp"))));
    const Bytes body = meshBlock(
        "body", vertexList(tetraVertices()) +
                    faceList(tetraFaces(), groupChunk("skin", {0, 1, 2}) + chunk(0x4150, u32(1) + u32(1) + u32(1) + u32(1))) +
                    uvList({0, 0, 1, 0, 0, 1, 1, 1}) +
                    chunk(0x4160, f32s({1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4})));
    const Bytes tail = meshBlock("tail", vertexList(tetraVertices(20)) + faceList(tetraFaces()));
    const Bytes lamp = chunk(0x4000, cstr("lamp") + chunk(0x4600, f32s({0, 0, 0})));
    const Bytes editor = chunk(0x0100, f32(1)) + chunk(0x1400, f32(1)) + chunk(0x1420, u16(512)) + material + body +
                         tail + lamp;
    const Bytes keys = keyTrack(0xB020, {{0, 0, 0, 0}, {10, 1, 2, 3}, {20, 4, 5, 6}}, 0x1F) +
                       keyTrack(0xB021, {{0, 0, 0, 0, 1}, {10, 0.5f, 1, 0, 0}}) + keyTrack(0xB022, {{0, 1, 1, 1}});
    const Bytes keyframer =
        chunk(0xB009, u32(0)) + chunk(0xB001, chunk(0xB010, cstr("$AMBIENT$") + u16(0) + u16(0) + u16(0xFFFF))) +
        nodeBlock("body", -1, chunk(0xB030, u16(0)) + chunk(0xB011, cstr("inst")) + chunk(0xB013, f32s({1, 1, 1})) +
                                  chunk(0xB014, f32s({0, 0, 0, 1, 1, 1})) + keys) +
        nodeBlock("tail", 0, chunk(0xB030, u16(1)) + keys) + chunk(0xB003, chunk(0xB030, u16(9)));
    return model3ds(editor, keyframer);
}

void loadDamaged(const ScratchDir& scratch, const Bytes& bytes)
{
    ModelLibrary library;
    writeBinaryFile(scratch.file("fuzz.3DS"), bytes);
    KesObject model;
    library.load(model, "fuzz.3DS", true);
    ASSERT_LE(model.texturedFaceCount, model.faceCount);
}

}  // namespace

TEST(ThreeDsFuzz, TheIntactModelLoadsCleanly)
{
    ScratchDir scratch;
    HeadlessModelGl gl;
    ModelLibrary library;
    writeBinaryFile(scratch.file("fuzz.3DS"), everyChunkModel());
    KesObject model;
    EXPECT_EQ(library.load(model, "fuzz.3DS"), 0);
    EXPECT_EQ(readTextFile(scratch.file("err.txt")), "");
    EXPECT_EQ(model.meshes.size(), 3u);
    EXPECT_EQ(model.nodes.size(), 2u);
    EXPECT_EQ(model.nodes[1]->parent, model.nodes[0]);
    EXPECT_EQ(model.faceCount, 3 + 4);
    EXPECT_EQ(model.texturedFaceCount, 3);
    EXPECT_EQ(library.textures->size(), 3u);  // the opacity map adds none
    const KesMaterial* skin = library.materials[0];
    ASSERT_STREQ(skin->getName(), "skin");
    const std::pair<int, int> words[] = {{skin->shininess, 10},           {skin->shininess_strength, 11},
                                         {skin->transparency, 12},        {skin->transparency_falloff, 13},
                                         {skin->reflect_blur, 14},        {skin->self_illumination, 15},
                                         {skin->material_type, 3},        {skin->tex1_ammount, 100},
                                         {skin->tex1_map_option, 0x10},   {skin->tex2_ammount, 50},
                                         {skin->bump_ammount, 20},        {skin->ammount_of_bump, 5},
                                         {skin->tex1Batch, 1},            {skin->tex2Texture, 1},
                                         {skin->bumpTexture, 2}};
    for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i)
        EXPECT_EQ(words[i].first, words[i].second) << "value " << i;
    EXPECT_FLOAT_EQ(skin->ambientcolor1[2], 3 / 255.0f);
    EXPECT_FLOAT_EQ(skin->diffusecolor1[0], 4 / 255.0f);
    EXPECT_FLOAT_EQ(skin->diffusecolor2[2], 9 / 255.0f);
    EXPECT_FLOAT_EQ(skin->specularcolor1[1], 9 / 255.0f);
    EXPECT_FLOAT_EQ(skin->wire_thickness, 1.5f);
    EXPECT_FLOAT_EQ(skin->tex1_map_filtering_blur, 0.1f);
    EXPECT_FLOAT_EQ(skin->tex1_scale_u, 1);
    EXPECT_FLOAT_EQ(model.meshes[0]->meshMatrix.m[12], -2);  // local axes at (2, 3, 4)
    EXPECT_FLOAT_EQ(model.nodes[0]->pivot_point[0], 1);
}

TEST(ThreeDsFuzz, EveryTruncationLoadsWithoutHarm)
{
    ScratchDir scratch;
    HeadlessModelGl gl;
    const Bytes intact = everyChunkModel();
    for (size_t length = 0; length < intact.size(); ++length) {
        SCOPED_TRACE(length);
        loadDamaged(scratch, Bytes(intact.begin(), intact.begin() + long(length)));
    }
    // A cut inside a chunk is reported.
    EXPECT_NE(readTextFile(scratch.file("err.txt")).find("Error KesObject::load3dsfuzz.3DS\n"), std::string::npos);
}

TEST(ThreeDsFuzz, BitFlipsAndRandomBytesLoadWithoutHarm)
{
    ScratchDir scratch;
    HeadlessModelGl gl;
    const Bytes intact = everyChunkModel();
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        Bytes damaged = intact;
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i) {
            const size_t at = random() % damaged.size();
            if (round % 3 == 0)
                damaged[at] = uint8_t(random());  // a whole byte, e.g. a length or count
            else
                damaged[at] ^= uint8_t(1u << (random() % 8));
        }
        loadDamaged(scratch, damaged);
    }
}
