// The default course against scripted riders: the real one-player rules on
// the generated data set, the fake clock stepped in tenths of a second, the
// keys pressed for whole tenths. Each rider rides a fresh race. The course
// must not ride itself: doing nothing or only holding "faster" loses, the
// best line without beers loses narrowly, the beers win, the kickers give
// every grade of jump and the trees can knock a careless rider out.

#include "KesActionObject.h"
#include "KesRaceRules.h"
#include "RaceGameFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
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
};

// What the rider sees of itself: taken every tenth, acted on later.
struct Seen {
    KesVector position;
    KesVector heading;  // flat, unit
    float speed;
};

class CourseRidersTest : public RaceGameTest {
protected:
    struct Rider;

    struct Rider {
        explicit Rider(std::string riderName) : name(std::move(riderName)) {}
        std::string name;
        bool faster = false;
        bool steerToBeers = false;     // toward the next beer in sight
        bool skipEveryThirdBeer = false;
        bool jumpAtLips = false;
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
    static bool target(const Rider& r, const Seen& seen, KesVector& aim)
    {
        if (r.steerToBeers) {
            float nearest = 1e9f;
            for (KesActionObject* beer : game->beers.objects) {
                const KesVector b = beer->transform.getTranslation();
                if (!beer->active || b.z < seen.position.z + 10.0f || !inSight(seen.position, b))
                    continue;
                const KesVector apart = b - seen.position;
                const float d = apart.dot(apart);
                if (d < nearest) {
                    nearest = d;
                    aim = b;
                }
            }
            if (nearest < 1e9f)
                return true;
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

    // A lip ahead: the ground rises under the rider and falls away a tenth on.
    static bool lipAhead(const Seen& seen)
    {
        KesWorld& world = *game->world;
        const KesVector& p = seen.position;
        const float reach = std::max(seen.speed, 10.0f);
        const float here = world.getHeight(p.x, p.z);
        const KesVector mid = p + seen.heading * (reach * 0.5f);
        const KesVector far = p + seen.heading * reach;
        const float hMid = world.getHeight(mid.x, mid.z), hFar = world.getHeight(far.x, far.z);
        return hMid > here + 0.5f && hFar < hMid - 2.0f;
    }

    static void pressKeys(const Rider& r, const Seen& seen, bool& jumpHeld)
    {
        game->keys[kFaster] = r.faster;
        game->keys[kLeft] = game->keys[kRight] = false;
        KesVector aim;
        if (target(r, seen, aim)) {
            // Of no turn, left and right, the key that brings the line of
            // the next tenth closest past the point.
            float best = 1e9f;
            for (const int key : {0, kLeft, kRight}) {
                KesVector heading = seen.heading;
                heading.rotateY(key == kLeft ? 8.0f : key == kRight ? -8.0f : 0.0f);
                const KesVector at = seen.position + heading * seen.speed;
                const float ax = aim.x - at.x, az = aim.z - at.z;
                const float along = ax * heading.x + az * heading.z;
                const float miss = along > 0.0f ? std::fabs(ax * heading.z - az * heading.x) : std::hypot(ax, az);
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
        bool jumpHeld = false;
        float lastGauge = game->huds[0].gauge;
        for (int tenth = 0; tenth < 600; ++tenth) {
            seen.push_back(look());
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
            if (getenv("KES_RIDER_TRACE") && r.name == getenv("KES_RIDER_TRACE")) {
                KesVector aim;
                bool has = target(r, expected, aim);
                std::printf("t %d pos %.0f %.0f %.0f v %.1f head %.2f %.2f aim %d %.0f %.0f keys %d%d\n", tenth, position(0).x,
                            position(0).y - game->world->getHeight(position(0).x, position(0).z), position(0).z,
                            rider(0)->speed, seen.back().heading.x, seen.back().heading.z, has, aim.x, aim.z,
                            game->keys[kLeft], game->keys[kRight]);
            }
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
            std::printf("| %s | %s | %s | %d | %s | %.0f (%d tree hits) |\n", r.rider.c_str(), outcomeName(r.outcome),
                        margin, r.beers, jumps.empty() ? "none" : jumps.c_str(), r.energy, r.treeHits);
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
    Rider faster("faster only");
    faster.faster = true;
    Rider bestLine("best line, no beers");
    bestLine.faster = true;
    bestLine.line = beerLine();
    Rider beerRider("beer rider");
    beerRider.faster = true;
    beerRider.steerToBeers = true;
    beerRider.line = beerLine();
    Rider skipper = beerRider;
    skipper.name = "beer rider, every third beer skipped";
    skipper.skipEveryThirdBeer = true;
    Rider jumper = beerRider;
    jumper.name = "jump rider";
    jumper.jumpAtLips = true;

    const RideResult still = measure(passive);
    const RideResult held = measure(faster);
    const RideResult best = measure(bestLine);
    const RideResult beers = measure(beerRider);
    const RideResult skipped = measure(skipper);
    const RideResult jumps = measure(jumper);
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
    EXPECT_EQ(skipped.outcome, Outcome::Won);
    EXPECT_GE(skipped.beers, int(beerCount - beerCount / 3));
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
}
