/*
 * Checks the text that the screen functions queue on a font. Each test queues one screen into a
 * fresh KesFont, turns the queue into text and position labels, and compares them in queue order
 * with the expected list. The highscore tests use a five-entry table in a scratch directory. A
 * mouse at 0, 0 leaves every label plain, and one test moves it over a label to see that label
 * enlarged.
 */
#include "KesFont.h"
#include "KesHighscore.h"
#include "KesScreens.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Label {
    std::string text;
    int x;
    int y;
    // Equality covers only text and position, so size and colour are asserted separately.
    bool operator==(const Label& other) const { return text == other.text && x == other.x && y == other.y; }
};

// Lets gtest print a mismatching label as its quoted text and coordinates.
std::ostream& operator<<(std::ostream& out, const Label& label)
{
    return out << '"' << label.text << "\" (" << label.x << ", " << label.y << ")";
}

// Keeps the queue's order, so each comparison also fixes the drawing order.
std::vector<Label> labels(const KesFont& font)
{
    std::vector<Label> result;
    for (const auto& item : font.queue)
        result.push_back({item->text, item->x, item->y});
    return result;
}

// A mouse far from every label.
constexpr int kAway = 0;

}  // namespace

TEST(Screens, MenuLabelsInBlueAtSize50)
{
    KesFont font;
    KesScreens::queueMenu(font, kAway, kAway);
    // The menu steps down by 100 from y 500, and Quit sits further right, at x 320.
    EXPECT_EQ(labels(font), (std::vector<Label>{{"Single Game", 200, 500}, {"Ghost Game", 200, 400},
                                                {"Split Game", 200, 300}, {"Highscores", 200, 200},
                                                {"Quit\n", 320, 100}}));
    for (const auto& item : font.queue) {
        EXPECT_EQ(item->size, 50);
        EXPECT_FLOAT_EQ(item->colour[2], 1.0f);
        EXPECT_FLOAT_EQ(item->colour[0], 0.0f);
    }
}

TEST(Screens, HighscoresShowTheFiveBestLatestEqualFirst)
{
    ScratchDir scratch;
    // Seven adds into five slots: the ranks run by descending score, and of two equal scores the
    // later one comes first. The two lowest are dropped, and a name's format characters are shown
    // as written.
    KesHighscore highscores("score.txt", false, 5);
    highscores.add(42, "anna");
    highscores.add(10, "first ten");
    highscores.add(10, "second ten");
    highscores.add(123456, "bob");
    highscores.add(7, "%s%n%d");
    highscores.add(3, "50%");
    highscores.add(1, "seventh");
    KesFont font;
    KesScreens::queueHighscores(font, kAway, kAway, highscores);
    EXPECT_EQ(labels(font), (std::vector<Label>{{" No.  Time  Name ", 20, 470},
                                                {"1 123456s bob", 90, 410},
                                                {"2    42s anna", 90, 350},
                                                {"3    10s second ten", 90, 290},
                                                {"4    10s first ten", 90, 230},
                                                {"5     7s %s%n%d", 90, 170},
                                                {"Back to Main ", 120, 60}}));
}

TEST(Screens, EmptyHighscoreTableShowsTitleAndBackOnly)
{
    ScratchDir scratch;
    KesHighscore highscores("score.txt", false, 5);
    KesFont font;
    KesScreens::queueHighscores(font, kAway, kAway, highscores);
    EXPECT_EQ(labels(font), (std::vector<Label>{{" No.  Time  Name ", 20, 470}, {"Back to Main ", 120, 60}}));
}

TEST(Screens, NameEntryShowsScorePlaceAndNameLiterally)
{
    ScratchDir scratch;
    KesHighscore highscores("score.txt", false, 5);
    // A full table whose lowest score is 10, so 12 takes fifth place.
    for (int score : {50, 40, 40, 20, 10})
        highscores.add(score, "x");
    KesFont font;
    KesScreens::queueNameEntry(font, kAway, kAway, highscores, 12, "");
    EXPECT_EQ(labels(font), (std::vector<Label>{{"Congratulations ", 120, 500}, {"12s left", 200, 400},
                                                {"5. Place", 250, 300}, {"Name:", 120, 200}, {"Save", 290, 60}}));
    // Clearing restarts the queue, so index 3 is again the Name label.
    font.clear();
    KesScreens::queueNameEntry(font, kAway, kAway, highscores, 12, "50%%%n%s");
    EXPECT_EQ(font.queue[3]->text, "Name:50%%%n%s");
}

TEST(Screens, HoveredLabelGrowsAndLightens)
{
    KesFont font;
    // Over "Highscores": x 200..520, y 200..250 upwards, so mouseY 375.
    KesScreens::queueMenu(font, 300, 375);
    // Index 3 is the Highscores label. Hovering raises its size from 50 to 60, moves it 20 left
    // and 5 down, and sets red to 0.7.
    const KesTextItem& hovered = *font.queue[3];
    EXPECT_EQ(hovered.size, 60);
    EXPECT_EQ(hovered.x, 200 - 20);
    EXPECT_EQ(hovered.y, 195);
    EXPECT_FLOAT_EQ(hovered.colour[0], 0.7f);
    EXPECT_EQ(font.queue[2]->size, 50);
}
