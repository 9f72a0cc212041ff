// The ghost race on the generated course: the recorder and the ghost wired
// into loading, the start and the race update, with a fake clock.

#include "KesGhostTrack.h"
#include "KesRaceRules.h"
#include "RaceGameFixture.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* kRecording = "data/saves/twin_paths.txt";
const char* kGhost = "data/saves/twin_paths1.txt";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The numbers of a recorder line; -1 entries when it is not "%f " x 17.
std::vector<float> numbersOf(const std::string& line)
{
    std::vector<float> numbers;
    std::istringstream in(line);
    for (float value; in >> value;)
        numbers.push_back(value);
    return numbers;
}

// A ghost of `frames` frames of one tenth each, standing at the start.
std::string writeGhost(int frames)
{
    std::string text;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < frames; ++i)
        text += KesGhostTrack::formatLine(1.0f, identity);
    writeTextFile(kGhost, text);
    return text;
}

}  // namespace

class GhostRaceTest : public RaceGameTest {
protected:
    void TearDown() override
    {
        RaceGameTest::TearDown();
        fs::remove(kGhost);
    }
    static void startAndCountDown()
    {
        game->startGhostRace();
        for (int i = 0; i < 60 && !rider(0)->racing; ++i)
            step();
        ASSERT_TRUE(rider(0)->racing);
    }
    // Just before the finish line, heading straight for it.
    static void placeBeforeFinish(float before)
    {
        const float x = game->world->startPosition[0];
        place(0, x, 6.0f, finishZ() - before);
        rider(0)->direction.set(0.0f, 0.0f, 1.0f);
        rider(0)->speed = 30.0f;
    }
};

TEST_F(GhostRaceTest, LoadingLeavesOneRecordedLineAndTheGhostStartEmptiesIt)
{
    // Loading ran in the suite's set-up: frame step 0 and the figure at the start.
    const std::vector<std::string> lines = linesOf(readTextFile(kRecording));
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<float> numbers = numbersOf(lines[0]);
    ASSERT_EQ(numbers.size(), 17u);
    EXPECT_EQ(lines[0] + "\n", KesGhostTrack::formatLine(0.0f, rider(0)->drawTransform->glMatrix()));
    EXPECT_EQ(game->ghost.count, 0);     // no ghost was ever won here

    game->startGhostRace();
    EXPECT_TRUE(fs::exists(kRecording));
    EXPECT_EQ(readTextFile(kRecording), "");
    EXPECT_TRUE(game->ghostMode);
    EXPECT_EQ(game->state, Race);
}

TEST_F(GhostRaceTest, EveryRaceUpdateRecordsTheFigureAsDrawnAndNoGhostNeverEnds)
{
    startAndCountDown();
    EXPECT_EQ(readTextFile(kRecording), "");  // the countdown records nothing
    const int updates = 25;
    for (int i = 0; i < updates; ++i) {
        game->keys['a'] = i % 10 < 5;  // leaning
        step();
    }
    ASSERT_TRUE(rider(0)->racing);  // no ghost: never lost to it
    const std::vector<std::string> lines = linesOf(readTextFile(kRecording));
    ASSERT_EQ(int(lines.size()), updates);
    for (const std::string& line : lines) {
        EXPECT_EQ(numbersOf(line).size(), 17u) << line;
        EXPECT_EQ(line.substr(0, 9), "1.000000 ") << line;
        EXPECT_EQ(line.back(), ' ');
    }
    EXPECT_EQ(lines.back() + "\n", KesGhostTrack::formatLine(1.0f, rider(0)->drawTransform->glMatrix()));
}

TEST_F(GhostRaceTest, TheGhostReachingItsEndFirstLosesTheRace)
{
    const std::string ghostRun = writeGhost(3);  // times 1, 2, 3
    startAndCountDown();
    EXPECT_EQ(game->ghost.count, 3);
    EXPECT_EQ(game->ghost.current, 0);
    step();
    step();
    EXPECT_TRUE(rider(0)->racing);
    step();  // the clock has passed the next-to-last record
    EXPECT_FALSE(rider(0)->racing);
    EXPECT_EQ(game->racePhase, int(RacePhase::Lost));
    EXPECT_EQ(game->huds[0].state, HudState::Lost);
    EXPECT_TRUE(game->sounds[Lost].isPlaying());
    EXPECT_FALSE(game->sounds[Win].isPlaying());
    EXPECT_FLOAT_EQ(game->raceMusic.getVolume(), 0.0f);
    EXPECT_EQ(linesOf(readTextFile(kRecording)).size(), 3u);
    // A lost run is not the next ghost (it has as many lines as the ghost).
    EXPECT_EQ(linesOf(readTextFile(kGhost)).size(), 3u);
    EXPECT_EQ(readTextFile(kGhost), ghostRun);
    EXPECT_NE(readTextFile(kRecording), ghostRun);

    // The rider coasts; Space goes back to the menu.
    step();
    EXPECT_EQ(game->state, Race);
    game->keys[32] = true;
    step();
    EXPECT_EQ(game->state, Menu);
}

TEST_F(GhostRaceTest, FinishingFirstWinsAndTheRunBecomesTheNextGhost)
{
    writeGhost(1000);
    startAndCountDown();
    for (int i = 0; i < 5; ++i)
        step();
    placeBeforeFinish(40.0f);
    for (int i = 0; i < 10 && rider(0)->racing; ++i)
        step();
    ASSERT_EQ(game->racePhase, int(RacePhase::WonAgainstGhost));
    EXPECT_EQ(game->huds[0].state, HudState::Won);
    EXPECT_TRUE(game->sounds[Win].isPlaying());
    EXPECT_FALSE(game->sounds[Lost].isPlaying());
    const std::string run = readTextFile(kRecording);
    EXPECT_EQ(readTextFile(kGhost), run);  // byte for byte
    EXPECT_FALSE(fs::exists(std::string(kGhost) + ".tmp"));
    step();
    EXPECT_EQ(game->state, Race);  // no highscore for a ghost race
    EXPECT_EQ(readTextFile(kRecording), run);  // after the race nothing is recorded

    // The next ghost race races against it.
    game->keys[32] = true;
    step();
    ASSERT_EQ(game->state, Menu);
    game->startGhostRace();
    EXPECT_EQ(game->ghost.count, int(linesOf(run).size()));
    EXPECT_EQ(game->ghost.current, 0);
    EXPECT_EQ(readTextFile(kRecording), "");
}

TEST_F(GhostRaceTest, BeatenByTheGhostAndPastTheFinishInOneUpdateIsAWin)
{
    writeGhost(1);  // ends on the first update
    startAndCountDown();
    placeBeforeFinish(2.0f);
    step();
    EXPECT_EQ(game->racePhase, int(RacePhase::WonAgainstGhost));
    EXPECT_EQ(game->huds[0].state, HudState::Won);
    EXPECT_TRUE(game->sounds[Lost].isPlaying());
    EXPECT_TRUE(game->sounds[Win].isPlaying());
    EXPECT_FALSE(rider(0)->racing);
    EXPECT_EQ(linesOf(readTextFile(kGhost)).size(), 1u);
    EXPECT_EQ(readTextFile(kGhost), readTextFile(kRecording));
}

TEST_F(GhostRaceTest, AGhostWhoseFileVanishedStartsOverInsteadOfEndingTheNextRace)
{
    writeGhost(3);
    startAndCountDown();
    for (int i = 0; i < 3; ++i)
        step();
    ASSERT_EQ(game->racePhase, int(RacePhase::Lost));
    ASSERT_EQ(game->ghost.current, 2);
    game->keys[32] = true;
    step();
    game->keys[32] = false;
    fs::remove(kGhost);

    startAndCountDown();
    EXPECT_EQ(game->ghost.count, 3);  // the records stay
    EXPECT_EQ(game->ghost.current, 0);
    step();
    EXPECT_TRUE(rider(0)->racing);
    EXPECT_EQ(game->racePhase, int(RacePhase::Running));
}

TEST_F(GhostRaceTest, WithoutASavesFolderNothingIsRecordedAndTheRaceRuns)
{
    game->ghost.init();  // no ghost was ever loaded
    fs::rename("data/saves", "data/saves-away");
    startAndCountDown();
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_TRUE(rider(0)->racing);
    EXPECT_FALSE(fs::exists("data/saves"));
    placeBeforeFinish(2.0f);
    step();
    EXPECT_EQ(game->racePhase, int(RacePhase::WonAgainstGhost));
    EXPECT_FALSE(fs::exists("data/saves"));
    fs::rename("data/saves-away", "data/saves");
}
