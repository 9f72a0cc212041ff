// Shadows cast along the light onto small courses built in memory (ODE
// only, no window): they lie 0.05 above the ground, carry texture
// coordinates within the square, and tile the dropped square exactly.

#include "KesActionObject.h"
#include "KesMatrix.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesProjectionShadow.h"
#include "KesWorld.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using HeightFunction = std::function<float(int, int)>;

// A 12 x 12 course (walls at x = 100 and 450, z = 50 and 500).
std::unique_ptr<KesWorld> makeCourse(const HeightFunction& height, int columns = 12, int rows = 12)
{
    std::vector<float> grid(size_t(columns) * rows);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            grid[size_t(i + j * columns)] = height(i, j);
    auto world = std::make_unique<KesWorld>();
    EXPECT_EQ(world->buildTerrain(grid.data(), columns, rows), 0);
    return world;
}

float flat(int, int) { return 20.0f; }
// A plane falling along z and rising along x, so both triangles of a cell
// lie in it.
float tilted(int i, int j) { return 140.0f + 3.0f * i - 8.0f * j; }
float bumpy(int i, int j) { return 60.0f + 9.0f * std::sin(i * 1.3f) * std::cos(j * 0.7f) + 2.0f * ((i * 7 + j * 3) % 5); }

KesVector beerLight()
{
    KesVector l(0.0f, 1.0f, 1.0f);
    l.normalize();
    return l;
}

// A beer-shaped box, placed as the beer file places a beer.
struct Beer {
    KesObject model;
    KesActionObject object{&model};

    Beer(float x, float y, float z, float scale = 0.1f)
    {
        model.bboxMin[0] = -20.0f, model.bboxMin[1] = -20.0f, model.bboxMin[2] = -50.0f;
        model.bboxMax[0] = 20.0f, model.bboxMax[1] = 24.0f, model.bboxMax[2] = 50.0f;
        model.center[0] = 1.0f, model.center[1] = 2.0f, model.center[2] = -3.0f;
        object.transform.rotateX(-70.0f);
        object.transform.setScale(scale);
        object.transform.setTranslation(x, y, z);
    }

    KesMatrix toWorld() const
    {
        KesMatrix m;
        m.set(object.transform.glMatrix());
        m.translate(-model.center[0], -model.center[1], -model.center[2]);
        return m;
    }
};

float xzArea(const KesShadowVertex& a, const KesShadowVertex& b, const KesShadowVertex& c)
{
    return 0.5f * std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
}

float quadArea(const KesShadowVertex d[4])
{
    double twice = 0.0;
    for (int k = 0; k < 4; ++k) {
        const KesShadowVertex& p = d[k];
        const KesShadowVertex& q = d[(k + 1) % 4];
        twice += double(p.x) * q.z - double(q.x) * p.z;
    }
    return float(std::fabs(twice) / 2.0);
}

struct ShadowCase {
    const char* name;
    HeightFunction height;
    float x, z;
    float scale;
    bool planar;  // the dropped square is then a flat quadrilateral
};

const ShadowCase kCases[] = {
    {"small beer on flat ground", flat, 212.3f, 187.9f, 0.1f, true},
    {"small beer over a diagonal", flat, 226.0f, 223.0f, 0.1f, true},
    {"big copy over many cells", flat, 262.7f, 241.3f, 1.7f, true},
    {"small beer on a tilted plane", tilted, 301.7f, 333.3f, 0.1f, true},
    {"big copy on a tilted plane", tilted, 271.1f, 268.2f, 1.9f, true},
    {"big copy on bumps", bumpy, 268.4f, 281.6f, 1.6f, false},
};

TEST(ProjectionShadow, LiesJustAboveTheGroundAndTilesTheDroppedSquare)
{
    ScratchDir dir;
    for (const ShadowCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KesWorld> world = makeCourse(c.height);
        Beer beer(c.x, world->getHeight(c.x, c.z) + 11.5f, c.z, c.scale);
        KesVector light = beerLight();
        int count = -1;
        std::unique_ptr<KesShadowVertex[]> shadow(world->makeProjectionShadow(&beer.object, &light, &count));
        ASSERT_GT(count, 0);
        EXPECT_EQ(count % 3, 0);

        // The same steps by hand give the dropped corners to compare with.
        KesProjectionShadow steps(shadowTerrainOf(*world), light, nullptr);
        steps.coverBox(beer.toWorld(), KesVector(beer.model.bboxMin), KesVector(beer.model.bboxMax), false);
        const std::vector<KesShadowVertex> again = steps.build();
        ASSERT_EQ(int(again.size()), count);
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(steps.dropped[k]) << "corner " << k;

        float area = 0.0f;
        for (int i = 0; i < count; ++i) {
            const KesShadowVertex& v = shadow[size_t(i)];
            EXPECT_NEAR(v.y, world->getHeight(v.x, v.z) + 0.05f, 2e-3f) << "vertex " << i;
            EXPECT_GE(v.s, -1e-5f);
            EXPECT_LE(v.s, 1.0f + 1e-5f);
            EXPECT_GE(v.t, -1e-5f);
            EXPECT_LE(v.t, 1.0f + 1e-5f);
            EXPECT_EQ(v.x, again[size_t(i)].x);
            EXPECT_EQ(v.z, again[size_t(i)].z);
        }
        for (int i = 0; i < count; i += 3)
            area += xzArea(shadow[size_t(i)], shadow[size_t(i) + 1], shadow[size_t(i) + 2]);
        if (c.planar) {
            EXPECT_NEAR(area, quadArea(steps.drop), 1e-3f * quadArea(steps.drop));
        }
    }
}

TEST(ProjectionShadow, OnFlatGroundTheDroppedCornersFormTheSquaresRectangle)
{
    std::unique_ptr<KesWorld> world = makeCourse(flat);
    Beer beer(212.3f, 31.5f, 187.9f);
    KesProjectionShadow steps(shadowTerrainOf(*world), beerLight(), nullptr);
    steps.coverBox(beer.toWorld(), KesVector(beer.model.bboxMin), KesVector(beer.model.bboxMax), false);
    steps.build();
    const KesShadowVertex* d = steps.drop;
    const float r = (steps.corner[3].x - steps.corner[0].x) / 2.0f;
    ASSERT_GT(r, 1.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(d[k].y, 20.0f, 1e-4f);
    EXPECT_NEAR(d[0].x, d[1].x, 1e-3f);
    EXPECT_NEAR(d[2].x, d[3].x, 1e-3f);
    EXPECT_NEAR(d[0].z, d[3].z, 1e-3f);
    EXPECT_NEAR(d[1].z, d[2].z, 1e-3f);
    EXPECT_NEAR(d[3].x - d[0].x, 2.0f * r, 1e-3f);
    EXPECT_NEAR(d[1].z - d[0].z, 2.0f * std::sqrt(2.0f) * r, 1e-3f);
    // Every crossing lies on its side of the rectangle.
    for (int k = 0; k < 4; ++k)
        for (const KesShadowVertex& p : steps.side[k]) {
            if (k % 2 == 0) {
                EXPECT_NEAR(p.x, d[k].x, 1e-3f) << "side " << k;
            } else {
                EXPECT_NEAR(p.z, d[k].z, 1e-3f) << "side " << k;
            }
        }
}

TEST(ProjectionShadow, AShadowThatMeetsNoTerrainIsEmpty)
{
    ScratchDir dir;
    std::unique_ptr<KesWorld> world = makeCourse(flat);
    KesVector light = beerLight();
    for (KesVector at : {KesVector(-5000.0f, 30.0f, 200.0f), KesVector(200.0f, 30.0f, 90000.0f)}) {
        Beer beer(at.x, at.y, at.z);
        int count = -1;
        std::unique_ptr<KesShadowVertex[]> shadow(world->makeProjectionShadow(&beer.object, &light, &count));
        EXPECT_NE(shadow, nullptr);
        EXPECT_EQ(count, 0);
    }
    KesWorld empty;  // no terrain at all
    Beer beer(200.0f, 30.0f, 200.0f);
    int count = -1;
    std::unique_ptr<KesShadowVertex[]> shadow(empty.makeProjectionShadow(&beer.object, &light, &count));
    EXPECT_EQ(count, 0);
}

TEST(ProjectionShadow, SquareAxesArePerpendicularToTheLight)
{
    struct Case {
        KesVector light;
        KesVector a, b;  // for r = 2
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 1, 0}, {2, 0, 0}, {0, -2, 0}},
        {{0, h, h}, {2, 0, 0}, {0, -2 * h, 2 * h}},
        {{h, h, 0}, {0, 0, 2}, {2 * h, -2 * h, 0}},
    };
    for (const Case& c : cases) {
        KesVector a, b;
        KesProjectionShadow::squareAxes(c.light, 2.0f, a, b);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a[i], c.a[i], 1e-5f);
            EXPECT_NEAR(b[i], c.b[i], 1e-5f);
        }
    }
    KesVector light(0.3f, 0.8f, -0.5f);
    light.normalize();
    KesVector a, b;
    KesProjectionShadow::squareAxes(light, 3.0f, a, b);
    EXPECT_NEAR(a.dot(light), 0.0f, 1e-5f);
    EXPECT_NEAR(b.dot(light), 0.0f, 1e-5f);
    EXPECT_NEAR(a.length(), 3.0f, 1e-5f);
    EXPECT_NEAR(b.length(), 3.0f, 1e-5f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_LT(b.y, 0.0f);
}

TEST(ProjectionShadow, PolygonsAreCutFromBothEnds)
{
    std::vector<KesShadowVertex> polygon;
    for (int i = 0; i < 5; ++i)
        polygon.push_back({float(i), 1.0f, 0.0f, 0.0f, 0.0f});
    struct Case {
        int points;
        std::vector<int> order;
    };
    const Case cases[] = {
        {2, {}}, {3, {0, 1, 2}}, {4, {0, 1, 3, 1, 2, 3}}, {5, {0, 1, 4, 1, 3, 4, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<KesShadowVertex> triangles;
        KesProjectionShadow::appendTriangles({polygon.begin(), polygon.begin() + c.points}, triangles);
        std::vector<int> order;
        for (const KesShadowVertex& v : triangles) {
            order.push_back(int(v.x));
            EXPECT_FLOAT_EQ(v.y, 1.05f);
        }
        EXPECT_EQ(order, c.order) << c.points << " points";
    }
}

// Corners on the ground (so the light moves nothing) with side 0 along the
// grid line x = 150: the grid edges that end on it cross it there.
TEST(ProjectionShadow, CrossingsAtTheEndsOfEdgesAndSidesCount)
{
    std::unique_ptr<KesWorld> world = makeCourse([](int, int) { return 0.0f; });
    KesProjectionShadow steps(shadowTerrainOf(*world), beerLight(), nullptr);
    const KesVector square[4] = {{150, 0, 60}, {150, 0, 140}, {225, 0, 140}, {225, 0, 100}};
    steps.setSquare(square);
    steps.build();
    auto countAt = [&](int side, float x, float z) {
        int n = 0;
        for (const KesShadowVertex& p : steps.side[side])
            n += (p.x == x && p.z == z) ? 1 : 0;
        return n;
    };
    // Side 0 meets (150, 100): two row edges end there (C = 1 and C = 0) and
    // so do two diagonals; the column edges along the side give no crossing.
    EXPECT_EQ(countAt(0, 150.0f, 100.0f), 4);
    // Corner e3 sits on a row edge: side 2 ends there (A = 1), side 3 starts
    // there (A = 0). A ray that starts on the surface may or may not report
    // it, so the dropped corner is counted apart.
    const int corner3 = steps.dropped[3] && steps.drop[3].x == 225.0f && steps.drop[3].z == 100.0f ? 1 : 0;
    EXPECT_EQ(countAt(2, 225.0f, 100.0f), 1 + corner3);
    EXPECT_EQ(countAt(3, 225.0f, 100.0f), 1 + corner3);
}

TEST(ProjectionShadow, EachShadowAppendsOneTraceBlock)
{
    ScratchDir dir;
    std::unique_ptr<KesWorld> world = makeCourse(flat);
    KesVector light = beerLight();
    for (float x : {212.3f, 301.7f}) {
        Beer beer(x, 31.5f, 187.9f);
        int count = 0;
        delete[] world->makeProjectionShadow(&beer.object, &light, &count);
    }
    const std::string trace = readTextFile("projectionShadow.txt");
    size_t blocks = 0;
    for (size_t at = trace.find("edges[0]: "); at != std::string::npos; at = trace.find("edges[0]: ", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 2u);
    EXPECT_EQ(trace.compare(0, 10, "edges[0]: "), 0);
    EXPECT_NE(trace.find("sort_border_line[0][0]: "), std::string::npos);
    EXPECT_NE(trace.find("inside_border_count: "), std::string::npos);
    EXPECT_EQ(trace.substr(trace.size() - 2), "\n\n");
}

// Scenery copies start the trace afresh, keep their matrix in "rep.txt"
// and lay their shadow over the footprint of the box.
TEST(ProjectionShadow, SceneryCopiesCoverTheFootprintOfTheirBox)
{
    ScratchDir dir;
    std::unique_ptr<KesWorld> world = makeCourse(flat);
    KesObject model;
    model.bboxMin[0] = -10.0f, model.bboxMin[1] = -10.0f, model.bboxMin[2] = 0.0f;
    model.bboxMax[0] = 10.0f, model.bboxMax[1] = 10.0f, model.bboxMax[2] = 40.0f;
    model.center[2] = 20.0f;
    KesPlacedObject copy(&model);
    copy.transform.rotateX(-90.0f);  // modelled z-up
    copy.transform.setTranslation(262.7f, 40.0f, 241.3f);
    KesVector light(0.0f, 1.0f, -1.0f);
    light.normalize();
    writeTextFile("projectionShadow.txt", "left from before\n");
    int count = 0;
    std::unique_ptr<KesShadowVertex[]> shadow(world->makeProjectionShadow(&copy, &light, &count));
    ASSERT_GT(count, 0);
    EXPECT_EQ(count % 3, 0);

    const std::string trace = readTextFile("projectionShadow.txt");
    EXPECT_EQ(trace.compare(0, 5, "min: "), 0) << trace.substr(0, 40);
    for (const char* line : {"max: ", "center: ", "lightVec: ", "point: ", "factor: ", "point on plane: ", "length: "})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    const std::string rep = readTextFile("rep.txt");
    EXPECT_EQ(std::count(rep.begin(), rep.end(), '\n'), 4);

    // A 20 x 20 x 40 column standing on (262.7, 241.3) from y = 40 - 20 to
    // 40 + 20: the top face stays, the foot moves 40 along -z toward the
    // light's far side, so the footprint spans 20 in x and 60 in z.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, area = 0.0f;
    for (int i = 0; i < count; ++i) {
        const KesShadowVertex& v = shadow[size_t(i)];
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        EXPECT_NEAR(v.y, 20.05f, 1e-4f);
    }
    for (int i = 0; i < count; i += 3)
        area += xzArea(shadow[size_t(i)], shadow[size_t(i) + 1], shadow[size_t(i) + 2]);
    EXPECT_NEAR(maxX - minX, 20.0f, 1e-3f);
    EXPECT_NEAR(maxZ - minZ, 60.0f, 1e-3f);
    EXPECT_NEAR(area, 20.0f * 60.0f, 0.5f);
}

}  // namespace
