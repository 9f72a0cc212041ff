#include "KesHighscore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

// Entries from the highest score down, the order the screen shows them.
Entries bestFirst(const KesHighscore& highscores)
{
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
    writeTextFile("score.txt", "\t-7\nzed\n 42abc\r\nanna maria\r\nabc\r\n");
    KesHighscore highscores(".\\score.txt", false, 5);
    // The last entry has no name line; CRLF line ends leave no '\r' behind.
    EXPECT_EQ(bestFirst(highscores), (Entries{{42, "anna maria"}, {0, ""}, {-7, "zed"}}));
}

TEST(Highscore, ClampsAbsurdScores)
{
    ScratchDir scratch;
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
    EXPECT_EQ(tableWith({60, 50, 40, 30, 20, 10}).placeOf(25), 5);
}

TEST(Highscore, SaveWritesTheBestFiveAndKeepsAllInMemory)
{
    ScratchDir scratch;
    KesHighscore highscores = tableWith({10, 60, 30, 50, 20, 40});
    testing::internal::CaptureStdout();
    highscores.save();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVING\n");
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
    EXPECT_EQ(readTextFile("score.txt"), "10\nn\n20\nn\n");
}

TEST(Highscore, NamesSurviveARoundTripLiterally)
{
    ScratchDir scratch;
    std::string longName(100000, 'w');
    KesHighscore first("score.txt", false, 5);
    first.add(7, "%s%n%d 50%");
    first.add(3, longName);
    first.save();
    KesHighscore second("score.txt", false, 5);
    EXPECT_EQ(bestFirst(second), (Entries{{7, "%s%n%d 50%"}, {3, longName}}));
}

// Each way a save can fail, all of which work for root too: the old file
// stays, save says so, and err.txt holds the reason and the file.
TEST(Highscore, FailedSaveKeepsTheOldFileAndLogsWhy)
{
    struct Case {
        const char* name;
        const char* fileName;
        std::function<void()> prepare;
        const char* logged;
    };
    const Case cases[] = {
        // The temporary file cannot be created where a directory stands.
        {"directory in the way", "score.txt", [] { std::filesystem::create_directory("score.txt.tmp"); },
         "\tIs a directory: score.txt\n"},
        {"missing folder", "missing-dir/score.txt", [] {}, "\tNo such file or directory: missing-dir/score.txt\n"},
        // A read-only score file is refused, also by root, rather than
        // replaced by the rename.
        {"read-only file", ".\\score.txt",
         [] { std::filesystem::permissions("score.txt", std::filesystem::perms::owner_read); },
         "\tthe file is read-only, not saved: ./score.txt\n"},
        // The rename cannot put a file over a directory that holds files.
        {"score file is a directory", "board", [] { std::filesystem::create_directories("board/inside"); },
         "\tIs a directory: board\n"},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        writeTextFile("score.txt", "12\nkept\n");
        c.prepare();
        KesHighscore highscores(c.fileName, false, 5);
        highscores.add(99, "lost");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(highscores.save()) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVING\n");
        EXPECT_EQ(readTextFile("score.txt"), "12\nkept\n") << c.name;
        EXPECT_EQ(readTextFile("err.txt"), std::string("Error KesHighscore::save \n") + c.logged) << c.name;
        EXPECT_FALSE(std::filesystem::is_regular_file(std::string(c.fileName) + ".tmp")) << c.name;
    }
}

// A huge score file keeps only the best keptEntries() in memory, and that
// changes neither a place nor the saved file: both come from the top five.
TEST(Highscore, HugeFileIsTrimmedWithoutChangingPlacesOrTheSavedFile)
{
    ScratchDir scratch;
    const int count = 20000;
    std::string file;
    Entries all;  // in file order
    for (int i = 0; i < count; ++i) {
        int score = (i * 7919) % 4000 - 100;  // many equal scores
        std::string name = "n" + std::to_string(i);
        file += std::to_string(score) + "\n" + name + "\n";
        all.push_back({score, name});
    }
    // The five best on purpose among the last lines, tied with earlier ones.
    for (int i = 0; i < 3; ++i) {
        file += "3899\nlate" + std::to_string(i) + "\n";
        all.push_back({3899, "late" + std::to_string(i)});
    }
    writeTextFile("score.txt", file);

    // What an untrimmed table gives: highest first, among equal scores the
    // later line first.
    Entries best(all.rbegin(), all.rend());
    std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string expectedFile;
    for (int i = 0; i < 5; ++i)
        expectedFile += std::to_string(best[i].first) + "\n" + best[i].second + "\n";
    auto place = [&](int score) {
        int ahead = int(std::count_if(all.begin(), all.end(), [&](const auto& e) { return e.first >= score; }));
        return ahead + 1 <= 5 ? ahead + 1 : 0;
    };

    KesHighscore highscores("score.txt", false, 5);
    EXPECT_EQ(int(highscores.entries().size()), highscores.keptEntries());
    EXPECT_EQ(bestFirst(highscores), Entries(best.begin(), best.begin() + highscores.keptEntries()));
    for (int score : {5000, 3900, 3899, 3898, 3897, 3896, 3895, 0, -100, -1000})
        EXPECT_EQ(highscores.placeOf(score), place(score)) << score;
    highscores.save();
    EXPECT_EQ(readTextFile("score.txt"), expectedFile);

    // Adding beyond the limit drops the worst, never a new best.
    highscores.add(4000, "new");
    EXPECT_EQ(int(highscores.entries().size()), highscores.keptEntries());
    EXPECT_EQ(bestFirst(highscores).front(), (std::pair<int, std::string>{4000, "new"}));
}

TEST(Highscore, RowTextAlignsTheScore)
{
    EXPECT_EQ(KesHighscore::rowText(1, 42, "anna"), "1    42s anna");
    EXPECT_EQ(KesHighscore::rowText(1, 123456, "bob"), "1 123456s bob");
    EXPECT_EQ(KesHighscore::rowText(5, -3, ""), "5    -3s ");
}
