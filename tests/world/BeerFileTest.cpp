// The beer file read onto a small course built in memory (no window): file
// order, placement, registration with the beer model, shadows, a missing
// file, and damaged files that must neither crash nor place garbage.
// KES_FUZZ_ITERATIONS sets the number of damaged files (default 300).

#include "KesActionObject.h"
#include "KesManageActionObject.h"
#include "KesObject.h"
#include "KesWorld.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Each test gets its own fixture; dir is declared first, so it is constructed before the world and
// the model and destroyed after them.
class BeerFile : public ::testing::Test {
protected:
    ScratchDir dir;
    KesWorld world;
    KesObject model;

    BeerFile()
    {
        // A gentle slope of 12 x 12 points; walls at x = 100, 450 and z = 50, 500.
        std::vector<float> grid(144);
        // Height falls by 4 per row j and adds a ripple of 0 to 3 from (5i + 3j) % 4; for example,
        // i = 1, j = 0 gives 101 and i = 0, j = 1 gives 96 + 3 = 99.
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < 12; ++i)
                grid[size_t(i + 12 * j)] = 100.0f - 4.0f * j + float((i * 5 + j * 3) % 4);
        world.buildTerrain(grid.data(), 12, 12);
        // The model's box spans -20..20 in x and y and -50..50 in z.
        model.bboxMin[0] = -20, model.bboxMin[1] = -20, model.bboxMin[2] = -50;
        model.bboxMax[0] = 20, model.bboxMax[1] = 20, model.bboxMax[2] = 50;
    }

    // Checks that the manager's parallel lists all match objects in length, that the model lists
    // the same beer pointers in the same order, that every shadow holds whole triangles, and that
    // every placed position is finite.
    static void expectConsistent(const KesManageActionObject& beers, const KesObject& model)
    {
        const size_t n = beers.objects.size();
        EXPECT_EQ(model.actionObjects.size(), n);
        EXPECT_EQ(beers.drawShadow.size(), n);
        EXPECT_EQ(beers.shadows.size(), n);
        EXPECT_EQ(beers.shadowVertexCounts.size(), n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(model.actionObjects[i], beers.objects[i]);
            EXPECT_EQ(beers.shadowVertexCounts[i] % 3, 0);
            const KesVector at = beers.objects[i]->transform.getTranslation();
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        }
    }
};

TEST_F(BeerFile, PlacesOneBeerPerPositionLineInFileOrder)
{
    // Covers a CRLF line end, a blank line, a comment, trailing words, a two-number line and a
    // last line with no newline; only three of these lines hold a position.
    writeTextFile("beers.txt",
                  "210.5 80 190\r\n"
                  "\n"
                  "# a beer for the jump\n"
                  "300 70.25 300 extra words\n"
                  "12 34\n"
                  "250.000 60.000 400.000");
    // A stale trace from a previous run is written first, so the test can see that the new trace
    // replaces it.
    writeTextFile("projectionShadow.txt", "from an earlier run\n");
    KesManageActionObject beers;
    KesVector light(0.0f, 1.0f, 1.0f);
    beers.add(&model, "beers.txt", &world, &light);

    ASSERT_EQ(beers.objects.size(), 3u);
    expectConsistent(beers, model);
    // Each expected y is the file's y plus 10 (80 → 90, 70.25 → 80.25, 60 → 70), while x and z are
    // kept as written.
    const float expected[3][3] = {{210.5f, 90.0f, 190.0f}, {300.0f, 80.25f, 300.0f}, {250.0f, 70.0f, 400.0f}};
    for (size_t i = 0; i < 3; ++i) {
        const KesActionObject& beer = *beers.objects[i];
        const KesVector at = beer.transform.getTranslation();
        EXPECT_EQ(at.x, expected[i][0]);
        EXPECT_EQ(at.y, expected[i][1]);
        EXPECT_EQ(at.z, expected[i][2]);
        EXPECT_EQ(beer.transform.scale()->x, 0.1f);
        EXPECT_EQ(beer.model, &model);
        EXPECT_EQ(beer.active, 1);
        EXPECT_EQ(beer.visible1, 1);
        EXPECT_EQ(beer.visible2, 1);
        EXPECT_EQ(beers.drawShadow[i], 1);
        EXPECT_GT(beers.shadowVertexCounts[i], 0);
    }
    // Tilted back by 70 degrees about x: the model's y axis leans toward +z.
    const float* r = beers.objects[0]->transform.rotation()->m;
    // m[5] is the y-to-y element of the rotation about x, so it should equal cos 70° ≈ 0.342.
    EXPECT_NEAR(r[5], std::cos(70.0f * 3.14159265f / 180.0f), 1e-5f);
    // The light (0, 1, 1) is expected to be normalised in place to about (0, 0.7071, 0.7071): unit
    // length with y equal to z.
    EXPECT_NEAR(light.length(), 1.0f, 1e-6f);
    EXPECT_NEAR(light.y, light.z, 1e-7f);
    // The trace starts afresh and holds one block per beer.
    const std::string trace = readTextFile("projectionShadow.txt");
    // The trace must begin with the first beer's block and must not contain the old text, so the
    // file is truncated rather than appended to.
    EXPECT_EQ(trace.compare(0, 10, "edges[0]: "), 0);
    EXPECT_EQ(trace.find("from an earlier run"), std::string::npos);
    // Skipped lines, including the two-number one, are not reported in err.txt.
    EXPECT_EQ(readTextFile("err.txt"), "");
}

TEST_F(BeerFile, AMissingFileIsReportedAndAddsNothing)
{
    KesManageActionObject beers;
    KesVector light(0.0f, 1.0f, 1.0f);
    beers.add(&model, "data/maps/none_beer.txt", &world, &light);
    EXPECT_EQ(readTextFile("err.txt"), "Error KesManageActionObject::add\n\tobjectmap not found: data/maps/none_beer.txt\n");
    EXPECT_TRUE(beers.objects.empty());
    expectConsistent(beers, model);
    // With no file, the light is not normalised, so z stays at 1.
    EXPECT_EQ(light.z, 1.0f);  // untouched
    EXPECT_EQ(readTextFile("projectionShadow.txt"), "");
    EXPECT_TRUE(beers.packedVertices().empty());
}

// Makes 1 to 4 random edits; each one overwrites a byte, writes a character that matters to
// parsing, truncates, inserts a run of 1 to 300 copies of one digit, inserts "1e38 ", or erases up
// to 16 characters.
std::string mutate(const std::string& seed, std::mt19937& random)
{
    std::string out = seed;
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
        // On an empty string the position is 0; the overwrite cases skip it, and the erase case
        // needs at least two characters.
        const size_t at = out.empty() ? 0 : random() % out.size();
        switch (random() % 6) {
        case 0:
            if (!out.empty())
                out[at] = char(random());
            break;
        case 1: {
            static const char interesting[] = {'\0', '\n', '\r', ' ', '-', '.', 'e', '9', 'n', 'i', '#'};
            if (!out.empty())
                out[at] = interesting[random() % sizeof interesting];
            break;
        }
        case 2:
            // at is below the size, so the tail from at onward is dropped.
            out.resize(at);  // truncation
            break;
        case 3:
            out.insert(at, std::string(1 + random() % 300, char('0' + random() % 10)));  // long numbers and lines
            break;
        case 4:
            // 1e38 is still a finite float, close to the largest one, so sums and products near
            // overflow are exercised.
            out.insert(at, "1e38 ");
            break;
        default:
            if (out.size() > 1)
                out.erase(at, 1 + random() % 16);
            break;
        }
    }
    return out;
}

int iterations()
{
    // The variable's value is divided by 5, so 1000 gives 200 files. An unset, zero, negative or
    // non-numeric value gives 300.
    const char* text = std::getenv("KES_FUZZ_ITERATIONS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n / 5 : 300;
}

TEST_F(BeerFile, DamagedFilesPlaceOnlyFiniteBeers)
{
    const std::string seed = "210.5 80 190\n300 70.25 300\n# comment\n250 60 400\n-3.5e1 1e2 260\n";
    // A fixed seed makes the sequence of damaged files the same on every run.
    std::mt19937 random(20241);
    KesVector light(0.0f, 1.0f, 1.0f);
    for (int i = 0, n = iterations(); i < n; ++i) {
        const std::string text = mutate(seed, random);
        writeTextFile("beers.txt", text);
        // A new model each round starts with an empty actionObjects list, so the consistency check
        // sees only this round's beers.
        KesObject beerModel;
        beerModel.bboxMax[0] = beerModel.bboxMax[1] = beerModel.bboxMax[2] = 30.0f;
        KesManageActionObject beers;
        beers.add(&beerModel, "beers.txt", &world, &light);
        SCOPED_TRACE(text);
        expectConsistent(beers, beerModel);
        // A placed beer needs at least five characters, so the count is bounded by the text
        // length; 12 characters allow at most 3 beers.
        EXPECT_LE(beers.objects.size(), 1 + text.size() / 5);  // "1 2 3" at the least
        // The loop stops at the first failing file, which the scoped trace prints, so the output
        // is not flooded.
        if (HasFailure())
            break;
    }
}

}  // namespace
