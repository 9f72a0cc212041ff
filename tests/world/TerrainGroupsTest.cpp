// The terrain's triangles grouped by the texture units they need (no
// window): every strip triangle lands in exactly one group, facing the way
// the strip gives it, in the first group that has every unit it needs; and
// the shadow test flags exactly the triangles whose filtered texels can be
// anything but white.

#include "KesWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace {

using Triangle = std::array<GLuint, 3>;

std::vector<Triangle> trianglesOf(const KesWorld::TerrainGroups& groups, int group)
{
    std::vector<Triangle> triangles;
    for (GLsizei i = 0; i + 2 < groups.count[group]; i += 3) {
        const GLuint* v = &groups.indices[size_t(groups.first[group] + i)];
        triangles.push_back({v[0], v[1], v[2]});
    }
    return triangles;
}

// Material weights (snow, grass, ice) of a 3 x 3 grid, pure snow.
std::vector<float> snowWeights()
{
    std::vector<float> weights(9 * 3, 0.0f);
    for (size_t i = 0; i < weights.size(); i += 3)
        weights[i] = 1.0f;
    return weights;
}

void paint(std::vector<float>& weights, int x, int z, float grass, float ice)
{
    float* w = &weights[size_t(x + 3 * z) * 3];
    w[0] = 1.0f - grass - ice;
    w[1] = grass;
    w[2] = ice;
}

TEST(TerrainGroups, SnowOnlyCourseIsOneGroupInStripOrderAndWinding)
{
    const KesWorld::TerrainGroups groups = KesWorld::groupTerrainTriangles(3, 3, nullptr, {});
    ASSERT_EQ(groups.indices.size(), 2u * 4u * 3u);
    // Row 0 holds strip vertices 0..5, row 1 holds 6..11; odd triangles of
    // a strip swap their first two vertices.
    const std::vector<Triangle> expected = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4},   {4, 3, 5},
                                            {6, 7, 8}, {8, 7, 9}, {8, 9, 10}, {10, 9, 11}};
    EXPECT_EQ(trianglesOf(groups, 0), expected);
    for (int group = 1; group < KesWorld::kTerrainGroups; ++group)
        EXPECT_EQ(groups.count[group], 0);

    const std::vector<float> weights = snowWeights();
    EXPECT_EQ(trianglesOf(KesWorld::groupTerrainTriangles(3, 3, weights.data(), {}), 0), expected);
}

TEST(TerrainGroups, EachTriangleGoesToTheFirstGroupWithTheUnitsItNeeds)
{
    using W = KesWorld;
    const struct {
        int units, group;
    } table[] = {
        {0, 0},
        {W::kTerrainGrass, 1},
        {W::kTerrainShadow, 2},
        {W::kTerrainGrass | W::kTerrainShadow, 2},
        {W::kTerrainIce, 3},
        {W::kTerrainIce | W::kTerrainShadow, 3},
        {W::kTerrainGrass | W::kTerrainIce | W::kTerrainShadow, 3},
    };
    for (const auto& row : table) {
        EXPECT_EQ(W::terrainGroupOf(row.units), row.group) << row.units;
        EXPECT_EQ(W::kTerrainGroupUnits[row.group] & row.units, row.units) << row.units;
    }
}

TEST(TerrainGroups, GrassIceAndShadowTouchOnlyTheTrianglesAtThem)
{
    std::vector<float> weights = snowWeights();
    // Grass at grid point (2, 1): strip vertex 5 of row 0 and 10 of row 1.
    paint(weights, 2, 1, 0.3f, 0.0f);
    // Ice at grid point (0, 0): strip vertex 0 of row 0.
    paint(weights, 0, 0, 0.0f, 0.5f);
    // Row 1, triangle 0 lies in a shadow.
    std::vector<bool> shadowed(8, false);
    shadowed[4] = true;
    const KesWorld::TerrainGroups groups = KesWorld::groupTerrainTriangles(3, 3, weights.data(), shadowed);

    EXPECT_EQ(trianglesOf(groups, 0), (std::vector<Triangle>{{2, 1, 3}, {2, 3, 4}, {8, 7, 9}}));
    EXPECT_EQ(trianglesOf(groups, 1), (std::vector<Triangle>{{4, 3, 5}, {8, 9, 10}, {10, 9, 11}}));
    EXPECT_EQ(trianglesOf(groups, 2), (std::vector<Triangle>{{6, 7, 8}}));
    EXPECT_EQ(trianglesOf(groups, 3), (std::vector<Triangle>{{0, 1, 2}}));

    // Every triangle once, the groups one after the other.
    std::set<Triangle> all;
    for (int group = 0; group < KesWorld::kTerrainGroups; ++group) {
        if (group > 0) {
            EXPECT_EQ(groups.first[group], groups.first[group - 1] + groups.count[group - 1]);
        }
        for (const Triangle& triangle : trianglesOf(groups, group))
            all.insert(triangle);
    }
    EXPECT_EQ(all.size(), 8u);
}

// Texture coordinates of a 3 x 3 grid spread over the whole texture, in
// strip order (x, z) then (x, z + 1).
std::vector<float> spreadTexCoords()
{
    std::vector<float> texCoords;
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 3; ++x)
            for (int dz = 0; dz < 2; ++dz) {
                texCoords.push_back(float(x) / 2.0f);
                texCoords.push_back(float(z + dz) / 2.0f);
            }
    return texCoords;
}

TEST(TerrainGroups, ShadowedTrianglesAreThoseThatCanFilterADarkTexel)
{
    std::vector<unsigned char> texels(16 * 16, 255);
    texels[size_t(13 * 16 + 13)] = 178;  // inside the upper right cell only
    const std::vector<bool> shadowed = KesWorld::shadowedTriangles(3, 3, spreadTexCoords(), texels, 16, 16);
    EXPECT_EQ(shadowed, (std::vector<bool>{false, false, false, false, false, false, true, true}));

    // A dark texel on the cell border: the filter reaches it from both sides.
    std::fill(texels.begin(), texels.end(), 255);
    texels[size_t(4 * 16 + 8)] = 0;
    EXPECT_EQ(KesWorld::shadowedTriangles(3, 3, spreadTexCoords(), texels, 16, 16),
              (std::vector<bool>{true, true, true, true, false, false, false, false}));

    // All white: nothing is shadowed.
    std::fill(texels.begin(), texels.end(), 255);
    EXPECT_EQ(KesWorld::shadowedTriangles(3, 3, spreadTexCoords(), texels, 16, 16), std::vector<bool>(8, false));
}

TEST(TerrainGroups, ShortTexelsOrTexCoordsShadowEveryTriangle)
{
    const std::vector<unsigned char> white(16 * 16, 255);
    const std::vector<bool> everything(8, true);
    EXPECT_EQ(KesWorld::shadowedTriangles(3, 3, spreadTexCoords(), white, 16, 17), everything);
    std::vector<float> fewCoords = spreadTexCoords();
    fewCoords.pop_back();
    EXPECT_EQ(KesWorld::shadowedTriangles(3, 3, fewCoords, white, 16, 16), everything);
    EXPECT_EQ(KesWorld::shadowedTriangles(3, 3, spreadTexCoords(), white, 0, 0), everything);
}

}  // namespace
