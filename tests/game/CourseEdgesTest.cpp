// The edges of the course in the game's own updates (needs a display and the
// data set): riders driven into every border wall and corner of the
// generated course stay on it, also in the air and coasting after the race,
// and a course whose height map is missing is never won.

#include "KesGhostTrack.h"
#include "KesRaceRules.h"
#include "RaceGameFixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char* kGhost = "data/saves/twin_paths1.txt";

std::string text(const KesVector& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// A ghost of many still frames at the origin: it never reaches its end
// within a race.
std::string longGhost()
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::string ghost;
    for (int i = 0; i < 1000; ++i)
        ghost += KesGhostTrack::formatLine(1.0f, identity);
    return ghost;
}

}  // namespace

class CourseWallsRaceTest : public RaceGameTest {
protected:
    struct Walls {
        float left, right, start, far;
    };
    static Walls walls()
    {
        const KesWorld& world = *game->world;
        return {2.0f * world.cellSizeX, float(world.columns - 3) * world.cellSizeX, world.cellSizeZ,
                float(world.rows - 2) * world.cellSizeZ};
    }
    static void startGhostRaceAndCountDown()
    {
        game->startGhostRace();
        for (int i = 0; i < 60 && !rider(0)->racing; ++i)
            step();
        ASSERT_TRUE(rider(0)->racing);
    }
    // The player holds "faster" and steers into the target: the horizontal
    // heading turned at it, the climb or fall kept.
    static void aimAt(float x, float z)
    {
        KesInstance* mount = rider(0);
        const KesVector at = mount->transform.getTranslation();
        KesVector towards(x - at.x, 0.0f, z - at.z);
        towards.normalize();
        const float level = std::sqrt(std::max(0.0f, 1.0f - mount->direction.y * mount->direction.y));
        mount->direction = KesVector(towards.x * level, mount->direction.y, towards.z * level);
    }
};

TEST_F(CourseWallsRaceTest, RidersStayOnTheCourseAtEveryWallAndCornerAndAfterTheRace)
{
    const Walls w = walls();
    const float midX = 0.5f * (w.left + w.right);
    const float midZ = 0.5f * (w.start + w.far);
    struct Target {
        const char* name;
        float x, z;  // a point on the wall or the corner
    };
    const Target targets[] = {
        {"left wall", w.left, midZ},           {"right wall", w.right, midZ},
        {"start wall", midX, w.start},         {"far wall", midX, w.far},
        {"left start corner", w.left, w.start}, {"right start corner", w.right, w.start},
        {"left far corner", w.left, w.far},     {"right far corner", w.right, w.far},
    };
    KesWorld& world = *game->world;
    // No trees in the way, so every ride reaches its wall; the eye level
    // with the rider, as low as the mouse can put it.
    std::vector<KesPlacedObject*> trees;
    trees.swap(game->models[4]->placedObjects);
    game->mouseX = 400;
    game->mouseY = 400;
    for (bool jump : {false, true})
        for (const Target& target : targets) {
            SCOPED_TRACE(std::string(target.name) + (jump ? ", jumping" : ", on the ground"));
            std::filesystem::remove(kGhost);  // no ghost ends the race early
            startGhostRaceAndCountDown();
            // 200 units in from the wall or corner, towards the middle.
            KesVector inwards(midX - target.x, 0.0f, midZ - target.z);
            inwards.normalize();
            place(0, target.x + inwards.x * 200.0f, 6.0f, target.z + inwards.z * 200.0f);
            rider(0)->speed = KesInstance::kMaxSpeed;
            aimAt(target.x, target.z);
            game->keys[119] = true;
            game->keys[32] = jump;
            float lowestEye = 1e9f, nearestEye = 1e9f, closest = 1e9f;
            for (int i = 0; i < 120; ++i) {
                if (rider(0)->racing)
                    aimAt(target.x - inwards.x * 100.0f, target.z - inwards.z * 100.0f);
                step();
                game->keys[32] = false;  // one press; after the race Space would leave it
                const KesVector p = position(0);
                if (p.x < w.left || p.x > w.right || p.z < w.start || p.z > w.far ||
                    !(p.y > world.getHeight(p.x, p.z))) {
                    ADD_FAILURE() << "off the course after " << i << " updates at " << text(p);
                    break;
                }
                closest = std::min(closest, std::max(std::fabs(p.x - target.x) * (target.x == midX ? 0.0f : 1.0f),
                                                     std::fabs(p.z - target.z) * (target.z == midZ ? 0.0f : 1.0f)));
                if (rider(0)->speed > 0.5f) {
                    const KesVector eye = game->cameras[0]->position();
                    lowestEye = std::min(lowestEye, eye.y - world.getHeight(eye.x, eye.z));
                    nearestEye = std::min(nearestEye, (eye - p).length());
                }
            }
            std::printf("%s%s: came %.1f near; the eye at least %.1f above the ground and %.1f from the rider\n",
                        target.name, jump ? ", jumping" : "", closest, lowestEye, nearestEye);
            EXPECT_LT(closest, 40.0f);  // positions are seen a frame (up to 70 units) apart
            // The camera stays above the ground, also past the grid's edge
            // behind a rider at the start or far wall, and well off the rider.
            EXPECT_GT(lowestEye, 9.9f);
            EXPECT_GT(nearestEye, 30.0f);
            TearDown();
            SetUp();
        }
    trees.swap(game->models[4]->placedObjects);
}

// A game whose course has no height map: loading reaches the menu with its
// line in "err.txt", and the races run on without a finish.
class NoTerrainRaceTest : public RaceGameTest {
protected:
    static void SetUpTestSuite() { loadGameIn(new RaceGameDirectory(false)); }

    static void countDown(void (*update)() = step)
    {
        for (int i = 0; i < 60 && !rider(0)->racing; ++i)
            update();
        ASSERT_TRUE(rider(0)->racing);
    }
    static void splitStep()
    {
        game->font->clear();
        now += kTenth;
        game->updateSplitRace();
    }
};

TEST_F(NoTerrainRaceTest, NoRaceIsWonNoHighscoreTakenAndTheGhostKept)
{
    EXPECT_NE(readTextFile("err.txt").find("Error KesWorld::loadRGB \n\tfile not found: data/maps/twin_paths.rgb\n"),
              std::string::npos);
    ASSERT_EQ(game->world->rows, 0);

    // A single race: holding "faster" until the clock runs out.
    game->highscores.table.clear();
    game->highscores.add(3, "kept");
    game->startSingleRace();
    countDown();
    game->keys[119] = true;
    for (int i = 0; i < 400 && rider(0)->racing; ++i) {
        step();
        ASSERT_NE(game->racePhase, int(RacePhase::Won)) << "update " << i;
        ASSERT_EQ(game->state, Race);
    }
    EXPECT_EQ(game->racePhase, int(RacePhase::Lost));
    EXPECT_EQ(game->huds[0].state, HudState::Lost);
    ASSERT_EQ(game->highscores.table.size(), 1u);
    EXPECT_EQ(game->highscores.table.begin()->second, "kept");
    TearDown();
    SetUp();

    // A ghost race: the run is never kept as the ghost.
    const std::string ghost = longGhost();
    writeTextFile(kGhost, ghost);
    game->startGhostRace();
    countDown();
    game->keys[119] = true;
    for (int i = 0; i < 400 && rider(0)->racing; ++i) {
        step();
        ASSERT_NE(game->racePhase, int(RacePhase::WonAgainstGhost)) << "update " << i;
    }
    EXPECT_EQ(game->racePhase, int(RacePhase::Lost));
    game->keys[32] = true;
    step();
    EXPECT_EQ(game->state, Menu);
    EXPECT_EQ(readTextFile(kGhost), ghost);
    TearDown();
    SetUp();

    // A split race: neither rider finishes; only the clocks end it.
    game->startSplitRace();
    countDown(splitStep);
    game->keys[119] = game->keys[56] = true;
    for (int i = 0; i < 100; ++i) {
        splitStep();
        ASSERT_TRUE(rider(0)->racing && rider(1)->racing) << "update " << i;
    }
    EXPECT_EQ(game->huds[0].state, HudState::Racing);
    EXPECT_EQ(game->huds[1].state, HudState::Racing);
}
