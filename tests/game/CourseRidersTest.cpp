// The default course against scripted riders: the real one-player rules on
// the generated data set, the fake clock, the riders deciding once a tenth
// of a second and pressing their keys for whole tenths. Each rider rides a fresh race. The course
// must not ride itself: doing nothing or only holding "faster" loses, the
// best line without beers loses narrowly, the beers win, the kickers give
// every grade of jump and the trees can knock a careless rider out.

#include "KesActionObject.h"
#include "KesRaceRules.h"
#include "RaceGameFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The race updates at 40 frames a second, the race frame rate measured on
// the software renderer: the rules give a rider more speed and take beers
// less surely the longer a frame is, so a course judged at a tenth a frame
// would play differently from the game. The riders decide once a tenth.
constexpr int kFramesPerTenth = 4;
constexpr int kLeft = 97, kRight = 100, kFaster = 119, kJump = 32;
const char* const kGrades[] = {"BABY JUMP", "NICE JUMP", "MEGAJUMP", "MONSTERJUMP"};

enum class Outcome { Won, OutOfTime, KnockedOut, StillRiding };

const char* outcomeName(Outcome o)
{
    switch (o) {
    case Outcome::Won:
        return "won";
    case Outcome::OutOfTime:
        return "out of time";
    case Outcome::KnockedOut:
        return "knocked out";
    default:
        return "still riding";
    }
}

struct RideResult {
    std::string rider;
    Outcome outcome = Outcome::StillRiding;
    float secondsLeft = 0.0f;    // at the finish
    float distanceShort = 0.0f;  // from the finish line when the race was lost
    float secondsShort = 0.0f;   // more riding the rider needed (endless clock)
    int beers = 0;
    std::vector<std::string> jumps;
    float energy = 0.0f;
    int treeHits = 0;
    float leastWarning = 99.0f;  // seconds between seeing a beer and taking it
};

// What the rider sees of itself: taken every tenth, acted on later.
struct Seen {
    KesVector position;
    KesVector heading;  // flat, unit
    float speed;
};

class CourseRidersTest : public RaceGameTest {
protected:
    struct Rider {
        explicit Rider(std::string riderName, bool holdFaster = false, std::vector<KesVector> points = {})
            : name(std::move(riderName)), faster(holdFaster), line(std::move(points))
        {
        }
        std::string name;
        bool faster = false;
        bool steerToBeers = false;     // toward the next beer in sight
        bool skipEveryThirdBeer = false;
        bool jumpAtLips = false;
        bool steerToTrees = false;     // hits whatever stands ahead
        int reactionTenths = 2;
        std::vector<KesVector> line;   // without beers: steer along these points
    };

    static float finishLine() { return finishZ() + 5.0f; }

    static bool inSight(const KesVector& eye, const KesVector& target)
    {
        const KesVector apart = target - eye;
        const float distanceSquared = apart.dot(apart);
        if (distanceSquared > 500000.0f)  // the game draws no beer farther away
            return false;
        const int samples = 24;
        for (int i = 1; i < samples; ++i) {
            const float t = float(i) / samples;
            const float x = eye.x + (target.x - eye.x) * t, z = eye.z + (target.z - eye.z) * t;
            const float y = eye.y + 8.0f + (target.y - eye.y - 8.0f) * t;
            if (game->world->getHeight(x, z) > y)
                return false;
        }
        return true;
    }

    // The point the rider steers for, as it saw the course then.
    // The next beer down the course that is still there, or null.
    static KesActionObject* nextBeer(const KesVector& at)
    {
        KesActionObject* next = nullptr;
        for (KesActionObject* beer : game->beers.objects) {
            const float z = beer->transform.getTranslation().z;
            if (beer->active && z > at.z + 10.0f && (!next || z < next->transform.getTranslation().z))
                next = beer;
        }
        return next;
    }

    // The point the rider steers for, as it saw the course then: the next
    // beer once it is in sight, else the next point of the line.
    static bool target(const Rider& r, const Seen& seen, KesVector& aim)
    {
        if (r.steerToTrees) {
            float nearest = 500.0f * 500.0f;
            for (const KesPlacedObject* tree : game->models[4]->placedObjects) {
                const KesVector t(tree->position[0], tree->position[1], tree->position[2]);
                const float ax = t.x - seen.position.x, az = t.z - seen.position.z;
                if (az > 20.0f && ax * ax + az * az < nearest) {
                    nearest = ax * ax + az * az;
                    aim = t;
                }
            }
            if (nearest < 500.0f * 500.0f)
                return true;
        }
        if (r.steerToBeers) {
            const KesActionObject* beer = nextBeer(seen.position);
            if (beer && inSight(seen.position, beer->transform.getTranslation())) {
                aim = beer->transform.getTranslation();
                return true;
            }
        }
        for (const KesVector& p : r.line)
            if (p.z > seen.position.z + 40.0f) {
                aim = p;
                return true;
            }
        return false;
    }

    static Seen look()
    {
        KesVector heading(rider(0)->direction.x, 0.0f, rider(0)->direction.z);
        heading.normalize();
        return {position(0), heading, rider(0)->speed};
    }

    // A lip within the next tenth: the ground ahead rises to it and falls
    // away in the tenth after.
    static bool lipAhead(const Seen& seen)
    {
        KesWorld& world = *game->world;
        const float reach = std::max(seen.speed, 10.0f);
        float ground[9];
        for (int i = 0; i < 9; ++i) {
            const KesVector at = seen.position + seen.heading * (reach * float(i) * 0.25f);
            ground[i] = world.getHeight(at.x, at.z);
        }
        const int top = int(std::max_element(ground, ground + 9) - ground);
        return top >= 1 && top <= 4 && ground[top] > ground[0] + 1.0f &&
               *std::min_element(ground + top, ground + 9) < ground[top] - 3.0f;
    }

    // How close a rider passes a point when it steers with these keys for
    // a tenth each and then rides straight on.
    static float passingDistance(const Seen& seen, const KesVector& aim, std::initializer_list<int> keys)
    {
        KesVector heading = seen.heading;
        KesVector at = seen.position;
        float closest = 1e9f;
        for (const int key : keys) {
            heading.rotateY(key == kLeft ? 8.0f : key == kRight ? -8.0f : 0.0f);
            at = at + heading * seen.speed;
            closest = std::min(closest, std::hypot(aim.x - at.x, aim.z - at.z));
        }
        const float ax = aim.x - at.x, az = aim.z - at.z;
        if (ax * heading.x + az * heading.z > 0.0f)
            closest = std::min(closest, std::fabs(ax * heading.z - az * heading.x));
        return closest;
    }

    static void pressKeys(const Rider& r, const Seen& seen, bool& jumpHeld)
    {
        game->keys[kFaster] = r.faster;
        game->keys[kLeft] = game->keys[kRight] = false;
        KesVector aim;
        if (target(r, seen, aim)) {
            // The key for this tenth that, with the best key of the tenth
            // after, brings the rider's line closest past the point.
            float best = 1e9f;
            for (const int key : {0, kLeft, kRight})
                for (const int then : {0, kLeft, kRight}) {
                    const float miss = passingDistance(seen, aim, {key, then});
                    if (miss < best - 0.5f) {
                        best = miss;
                        game->keys[kLeft] = key == kLeft;
                        game->keys[kRight] = key == kRight;
                    }
                }
        }
        // One press per lip: let go for a tenth after each.
        const bool press = r.jumpAtLips && !jumpHeld && lipAhead(seen);
        game->keys[kJump] = press;
        jumpHeld = press;
    }

    static int activeBeers()
    {
        int n = 0;
        for (KesActionObject* beer : game->beers.objects)
            n += beer->active != 0;
        return n;
    }

    // One race from the start; with an endless clock the rider rides on to
    // the finish, to tell how much more time it needed.
    static RideResult ride(const Rider& r, bool endlessClock)
    {
        RideResult result;
        result.rider = r.name;
        game->highscores.table.clear();
        game->startSingleRace();
        for (int i = 0; i < 60 && !rider(0)->racing; ++i)
            step();
        EXPECT_TRUE(rider(0)->racing);
        // A fresh race: the first landing is measured from the start.
        game->lastContactPosition[0] = position(0);
        gJumpRequest[0] = 0;
        if (r.skipEveryThirdBeer)
            for (size_t i = 2; i < game->beers.objects.size(); i += 3)
                game->beers.objects[i]->active = 0;
        if (!r.steerToBeers)
            for (KesActionObject* beer : game->beers.objects)
                beer->active = 0;
        const int beersAtStart = activeBeers();
        const int64_t go = now;
        std::deque<Seen> seen;
        std::deque<float> turns;
        std::vector<int> firstSighting(game->beers.objects.size(), -1);
        bool jumpHeld = false;
        float lastGauge = game->huds[0].gauge;
        for (int tenth = 0; tenth < 600; ++tenth) {
            seen.push_back(look());
            if (KesActionObject* beer = nextBeer(position(0))) {
                const size_t i = size_t(std::find(game->beers.objects.begin(), game->beers.objects.end(), beer) -
                                        game->beers.objects.begin());
                if (firstSighting[i] < 0 && inSight(position(0), beer->transform.getTranslation()))
                    firstSighting[i] = tenth;
            }
            std::vector<int> wasActive;
            for (KesActionObject* beer : game->beers.objects)
                wasActive.push_back(beer->active);
            if (int(seen.size()) > r.reactionTenths + 1)
                seen.pop_front();
            // What it saw a fifth of a second ago, moved on by the turns it
            // has made since: a rider knows what its own keys did.
            Seen expected = seen.front();
            for (float turn : turns)
                expected.heading.rotateY(turn);
            expected.position = expected.position + expected.heading * (expected.speed * float(turns.size()));
            pressKeys(r, expected, jumpHeld);
            turns.push_back(game->keys[kLeft] ? 8.0f : game->keys[kRight] ? -8.0f : 0.0f);
            if (int(turns.size()) > r.reactionTenths)
                turns.pop_front();
            if (endlessClock)
                game->deadline[0] = now + 60000000;
            for (int frame = 0; frame < kFramesPerTenth && game->racePhase == int(RacePhase::Running); ++frame) {
                const size_t messagesBefore = game->messages.messages.size();
                game->font->clear();
                now += kTenth / kFramesPerTenth;
                game->updateRace();
                for (const std::string& text : messageTexts(messagesBefore))
                    for (const char* grade : kGrades)
                        if (text == grade)
                            result.jumps.push_back(text);
                if (game->huds[0].gauge < lastGauge - 0.01f)
                    ++result.treeHits;
                lastGauge = game->huds[0].gauge;
            }
            for (size_t i = 0; i < wasActive.size(); ++i)
                if (wasActive[i] && !game->beers.objects[i]->active)
                    result.leastWarning = std::min(
                        result.leastWarning, firstSighting[i] < 0 ? 0.0f : float(tenth + 1 - firstSighting[i]) / 10.0f);
            if (game->racePhase == int(RacePhase::Won)) {
                result.outcome = Outcome::Won;
                result.secondsLeft = float(game->deadline[0] - now) / 1e6f;
                result.secondsShort = -float(now - go) / 1e6f;  // the time the ride took
                break;
            }
            if (game->racePhase == int(RacePhase::Lost)) {
                result.outcome = rider(0)->knockedOut ? Outcome::KnockedOut : Outcome::OutOfTime;
                result.distanceShort = finishLine() - position(0).z;
                break;
            }
        }
        result.beers = beersAtStart - activeBeers();
        result.energy = game->huds[0].gauge;
        releaseKeys();
        return result;
    }

    // The ride, and for a loss on time the same ride on an endless clock:
    // how much longer it would have needed.
    RideResult measure(const Rider& r)
    {
        RideResult result = ride(r, false);
        TearDown();
        SetUp();
        if (result.outcome == Outcome::OutOfTime) {
            const RideResult endless = ride(r, true);
            // 14 s of a 15 s clock are ridden before the time-out.
            result.secondsShort = endless.outcome == Outcome::Won ? -endless.secondsShort - 14.0f : 99.0f;
            TearDown();
            SetUp();
        }
        results.push_back(result);
        return result;
    }

    // The line of the beers, as the best line to ride without them.
    static std::vector<KesVector> beerLine()
    {
        std::vector<KesVector> line;
        for (KesActionObject* beer : game->beers.objects)
            line.push_back(beer->transform.getTranslation());
        std::sort(line.begin(), line.end(), [](const KesVector& a, const KesVector& b) { return a.z < b.z; });
        if (!line.empty())
            line.push_back(KesVector(line.back().x, 0.0f, finishLine() + 100.0f));
        return line;
    }

    static void printTable()
    {
        std::printf("| rider | outcome | time left / short | beers | jumps | energy |\n");
        std::printf("|---|---|---|---|---|---|\n");
        for (const RideResult& r : results) {
            char margin[96];
            if (r.outcome == Outcome::Won)
                std::snprintf(margin, sizeof margin, "%.1f s left", r.secondsLeft);
            else if (r.outcome == Outcome::OutOfTime)
                std::snprintf(margin, sizeof margin, "%.0f units short, %.1f s more needed", r.distanceShort,
                              r.secondsShort);
            else
                std::snprintf(margin, sizeof margin, "%.0f units short", r.distanceShort);
            std::string jumps;
            for (const std::string& j : r.jumps)
                jumps += (jumps.empty() ? "" : ", ") + j;
            char warning[32] = "";
            if (r.beers > 0)
                std::snprintf(warning, sizeof warning, ", each seen %.1f s ahead", r.leastWarning);
            std::printf("| %s | %s | %s | %d%s | %s | %.0f (%d tree hits) |\n", r.rider.c_str(), outcomeName(r.outcome),
                        margin, r.beers, warning, jumps.empty() ? "none" : jumps.c_str(), r.energy, r.treeHits);
        }
    }

    static std::vector<RideResult> results;
};

std::vector<RideResult> CourseRidersTest::results;

}  // namespace

TEST_F(CourseRidersTest, TheCourseNeedsARider)
{
    const size_t beerCount = game->beers.objects.size();
    ASSERT_GE(beerCount, 6u);

    Rider passive("passive");
    Rider faster("faster only", true);
    Rider bestLine("best line, no beers", true, beerLine());
    Rider beerRider("beer rider", true, beerLine());
    beerRider.steerToBeers = true;
    Rider skipper = beerRider;
    skipper.name = "beer rider, every third beer skipped";
    skipper.skipEveryThirdBeer = true;
    Rider jumper = beerRider;
    jumper.name = "jump rider";
    jumper.jumpAtLips = true;
    Rider careless("tree rider, steers for every tree", true, beerLine());
    careless.steerToTrees = true;
    Rider easyJumper = jumper;
    easyJumper.name = "jump rider without faster";
    easyJumper.faster = false;

    const RideResult still = measure(passive);
    const RideResult held = measure(faster);
    const RideResult best = measure(bestLine);
    const RideResult beers = measure(beerRider);
    const RideResult skipped = measure(skipper);
    const RideResult jumps = measure(jumper);
    measure(easyJumper);
    const RideResult crashes = measure(careless);
    printTable();

    // 1. Doing nothing loses on time, at least 3 s of riding from the finish.
    EXPECT_EQ(still.outcome, Outcome::OutOfTime);
    EXPECT_GE(still.secondsShort, 3.0f);
    // 2. Only holding "faster" loses.
    EXPECT_NE(held.outcome, Outcome::Won);
    // 3. The best line without beers loses, narrowly.
    EXPECT_EQ(best.outcome, Outcome::OutOfTime);
    EXPECT_LT(best.secondsShort, 3.0f);
    // 4. The beers win: all of them clearly, two thirds still.
    EXPECT_EQ(beers.outcome, Outcome::Won);
    EXPECT_EQ(beers.beers, int(beerCount));
    EXPECT_GE(beers.secondsLeft, 10.0f);
    // Each in sight (not behind a crest) for a while before it is taken.
    EXPECT_GE(beers.leastWarning, 0.5f);
    EXPECT_EQ(skipped.outcome, Outcome::Won);
    EXPECT_LE(skipped.beers, int(beerCount - beerCount / 3));
    // 5. The kickers give every grade somewhere on the course.
    std::set<std::string> grades;
    for (const RideResult& r : results)
        grades.insert(r.jumps.begin(), r.jumps.end());
    EXPECT_FALSE(jumps.jumps.empty());
    for (const char* grade : kGrades)
        EXPECT_EQ(grades.count(grade), 1u) << grade;
    // 6. The riders that do not steer run into trees.
    EXPECT_GT(still.treeHits + held.treeHits, 0);
    EXPECT_LT(still.energy, 100.0f);
    EXPECT_EQ(still.outcome, Outcome::OutOfTime);  // and yet not knocked out
    EXPECT_EQ(crashes.outcome, Outcome::KnockedOut);
}
