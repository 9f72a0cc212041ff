/*
 * Tests the high-score table end to end: parsing the score file, ranking a new score with placeOf,
 * saving only the best entries through a temporary file, the order of equal scores across a save
 * and reload, and the text of one screen row. As the expected texts show, a file holds a score
 * line and a name line for each entry, best first. The tests that touch files run inside a
 * ScratchDir, so each one starts without a score.txt.
 */
#include "KesHighscore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

// Entries from the highest score down, the order the screen shows them.
Entries bestFirst(const KesHighscore& highscores)
{
    // For these higher-is-better tables entries() runs lowest first, so reversing it gives the
    // screen's order.
    auto table = highscores.entries();
    return Entries(table.rbegin(), table.rend());
}

KesHighscore tableWith(std::initializer_list<int> scores)
{
    KesHighscore highscores("score.txt", false, 5);
    for (int score : scores)
        highscores.add(score, "p" + std::to_string(score));
    return highscores;
}

}  // namespace

TEST(Highscore, ReadsScoresLikeAtoiAndNamesAsWholeLines)
{
    ScratchDir scratch;
    // Scores parse as atoi would: the tab before -7 is skipped, 42abc gives 42 and abc gives 0,
    // while the name anna maria keeps its inner blank.
    writeTextFile("score.txt", "\t-7\nzed\n 42abc\r\nanna maria\r\nabc\r\n");
    KesHighscore highscores(".\\score.txt", false, 5);
    // The last entry has no name line; CRLF line ends leave no '\r' behind.
    EXPECT_EQ(bestFirst(highscores), (Entries{{42, "anna maria"}, {0, ""}, {-7, "zed"}}));
}

TEST(Highscore, ClampsAbsurdScores)
{
    ScratchDir scratch;
    // Scores beyond the int range clamp to INT_MAX and INT_MIN instead of wrapping.
    writeTextFile("score.txt", "99999999999999999999999\nbig\n-99999999999999999999999\nsmall\n");
    KesHighscore highscores("score.txt", false, 5);
    EXPECT_EQ(bestFirst(highscores), (Entries{{INT_MAX, "big"}, {INT_MIN, "small"}}));
}

TEST(Highscore, MissingOrUnreadableFileIsAnEmptyTable)
{
    ScratchDir scratch;
    EXPECT_TRUE(KesHighscore("score.txt", false, 5).entries().empty());
    std::filesystem::create_directory("dir.txt");
    EXPECT_TRUE(KesHighscore("dir.txt", false, 5).entries().empty());
}

TEST(Highscore, GarbageFileReadsWithoutCrashing)
{
    ScratchDir scratch;
    std::vector<uint8_t> garbage;
    // 7919 is odd, so the bytes cycle through all 256 values every 256 steps.
    for (int i = 0; i < 5000; ++i)
        garbage.push_back(static_cast<uint8_t>((i * 7919) % 256));
    writeBinaryFile("score.txt", garbage);
    KesHighscore highscores("score.txt", false, 5);
    highscores.add(1, "x");
    highscores.save();
    EXPECT_FALSE(readTextFile("score.txt").empty());
}

TEST(Highscore, PlaceOfRanksBelowEqualEntries)
{
    KesHighscore highscores = tableWith({50, 40, 40, 20, 10});
    struct Case { int score; int place; };
    // With the table 50, 40, 40, 20, 10, a score of 45 ranks 2, 40 ranks 4 below both equal
    // entries, 15 takes fifth place, and 10, equal to the last entry, stays out with 0.
    for (Case c : {Case{45, 2}, Case{40, 4}, Case{60, 1}, Case{15, 5}, Case{10, 0}, Case{5, 0}})
        EXPECT_EQ(highscores.placeOf(c.score), c.place) << "score " << c.score;
}

TEST(Highscore, PlaceOfInAShortTableCountsTheEnd)
{
    EXPECT_EQ(tableWith({}).placeOf(0), 1);  // the first winner enters the table
    EXPECT_EQ(tableWith({30, 20}).placeOf(20), 3);
    EXPECT_EQ(tableWith({30, 20}).placeOf(10), 3);
    // Entries beyond the five written ones push a low score out.
    EXPECT_EQ(tableWith({60, 50, 40, 30, 20, 10}).placeOf(15), 0);
    // With six entries held, 25 beats 20 and 10 and lands fifth, while 15 would be sixth and gets
    // 0.
    EXPECT_EQ(tableWith({60, 50, 40, 30, 20, 10}).placeOf(25), 5);
}

TEST(Highscore, SaveWritesTheBestFiveAndKeepsAllInMemory)
{
    ScratchDir scratch;
    KesHighscore highscores = tableWith({10, 60, 30, 50, 20, 40});
    testing::internal::CaptureStdout();
    highscores.save();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVING\n");
    // Five of the six entries reach the file, best first; 10 stays only in memory.
    EXPECT_EQ(readTextFile("score.txt"), "60\np60\n50\np50\n40\np40\n30\np30\n20\np20\n");
    EXPECT_EQ(highscores.entries().size(), 6u);
    EXPECT_FALSE(std::filesystem::exists("score.txt.tmp"));
}

TEST(Highscore, EqualScoresLaterOneFirstAndReversedByARoundTrip)
{
    ScratchDir scratch;
    KesHighscore first("score.txt", false, 5);
    first.add(30, "older");
    first.add(30, "newer");
    first.add(45, "best");
    first.save();
    // Of two equal scores, the one added later is written first; reading that file back puts them
    // the other way round, so each save and reload swaps tied entries.
    EXPECT_EQ(readTextFile("score.txt"), "45\nbest\n30\nnewer\n30\nolder\n");

    KesHighscore second("score.txt", false, 5);
    EXPECT_EQ(bestFirst(second), (Entries{{45, "best"}, {30, "older"}, {30, "newer"}}));
    second.save();
    EXPECT_EQ(readTextFile("score.txt"), "45\nbest\n30\nolder\n30\nnewer\n");
}

TEST(Highscore, LowerIsBetterWritesFromTheLowest)
{
    ScratchDir scratch;
    KesHighscore highscores("score.txt", true, 2);
    for (int score : {30, 10, 20})
        highscores.add(score, "n");
    highscores.save();
    // With lower scores better and room for two, 10 and 20 are written starting from the lowest,
    // and 30 is dropped.
    EXPECT_EQ(readTextFile("score.txt"), "10\nn\n20\nn\n");
}

TEST(Highscore, NamesSurviveARoundTripLiterally)
{
    ScratchDir scratch;
    std::string longName(100000, 'w');
    KesHighscore first("score.txt", false, 5);
    // Printf-like sequences and a 100,000-character name must come back unchanged.
    first.add(7, "%s%n%d 50%");
    first.add(3, longName);
    first.save();
    KesHighscore second("score.txt", false, 5);
    EXPECT_EQ(bestFirst(second), (Entries{{7, "%s%n%d 50%"}, {3, longName}}));
}

TEST(Highscore, FailedSaveKeepsTheOldFile)
{
    ScratchDir scratch;
    writeTextFile("score.txt", "12\nkept\n");
    // The temporary file cannot be created where a directory stands.
    std::filesystem::create_directory("score.txt.tmp");
    KesHighscore highscores("score.txt", false, 5);
    highscores.add(99, "lost");
    testing::internal::CaptureStdout();
    highscores.save();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVING\n");
    // The old content survives the failed save untouched.
    EXPECT_EQ(readTextFile("score.txt"), "12\nkept\n");

    // A path inside a missing directory likewise prints SAVING and returns.
    KesHighscore nowhere("missing-dir/score.txt", false, 5);
    nowhere.add(1, "a");
    testing::internal::CaptureStdout();
    nowhere.save();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVING\n");
}

TEST(Highscore, RowTextAlignsTheScore)
{
    // The score takes at least five columns after a blank, so 42 gets three leading blanks and
    // 123456 simply runs wider.
    EXPECT_EQ(KesHighscore::rowText(1, 42, "anna"), "1    42s anna");
    EXPECT_EQ(KesHighscore::rowText(1, 123456, "bob"), "1 123456s bob");
    EXPECT_EQ(KesHighscore::rowText(5, -3, ""), "5    -3s ");
}
