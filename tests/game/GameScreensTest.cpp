/*
 * Drives the game's menu, highscore and name-entry screens one frame at a time against real OpenAL
 * streams and a font that only queues its texts. Each test then checks the queued texts, which
 * stream still holds buffers, and what a Save click writes to score.txt. The fixture writes two
 * short sine-wave Ogg files, opens one as the menu music and one as the race music, and closes
 * both in TearDown. The last test breaks a save in two different ways, mends it, and saves again.
 */
#include "KesGame.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// A game whose streams are open on short tones and whose font queues
// without GL objects.
class GameScreensTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        // The stream checks need a real device, so without one each test is skipped instead of
        // failed.
        if (!ensureAudio())
            GTEST_SKIP() << "no audio device";
        // Each file is half a second of stereo tone at 22050 Hz, 440 Hz for the menu and 660 Hz
        // for the race.
        writeBinaryFile("menu.ogg", makeOgg(2, 22050, sineWave(2, 22050, 0.5, 440.0, 0.3)));
        writeBinaryFile("race.ogg", makeOgg(2, 22050, sineWave(2, 22050, 0.5, 660.0, 0.3)));
        game.menuMusic.open("menu.ogg");
        game.raceMusic.open("race.ogg");
        // queuedTexts reads the frame's texts back from this font's queue.
        game.font = std::make_unique<KesFont>();
    }
    void TearDown() override
    {
        game.menuMusic.close();
        game.raceMusic.close();
    }

    // Returns the texts in queue order, which is the order the expected lists in the tests follow.
    std::vector<std::string> queuedTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& item : game.font->queue)
            texts.push_back(item->text);
        return texts;
    }

    // Members are built in declaration order, so scratch is set up before game and torn down after
    // it.
    ScratchDir scratch;
    KesGame game;
};

}  // namespace

TEST_F(GameScreensTest, MenuFrameDropsTheRaceMusicAndKeepsTheMenuMusicGoing)
{
    game.raceMusic.start();
    // Stopping a source marks every queued buffer as processed, so the menu frame can unqueue both
    // of them.
    alSourceStop(game.raceMusic.source);  // its buffers are all played now
    ASSERT_EQ(sourceInt(game.raceMusic.source, AL_BUFFERS_QUEUED), 2);

    game.state = Menu;
    // A menu frame must leave the race stream with no buffers queued and the menu stream playing.
    game.runFrame();
    // The last item keeps its trailing newline exactly as the menu queues it.
    EXPECT_EQ(queuedTexts(), (std::vector<std::string>{"Single Game", "Ghost Game", "Split Game", "Highscores",
                                                       "Quit\n"}));
    EXPECT_EQ(sourceInt(game.raceMusic.source, AL_BUFFERS_QUEUED), 0);
    EXPECT_TRUE(game.menuMusic.isPlaying());

    game.state = Highscores;
    game.runFrame();
    EXPECT_EQ(queuedTexts(), (std::vector<std::string>{" No.  Time  Name ", "Back to Main "}));
    EXPECT_TRUE(game.menuMusic.isPlaying());
}

TEST_F(GameScreensTest, NameEntryTouchesNeitherStreamAndSaveEntersTheTable)
{
    game.raceMusic.start();
    game.state = NameEntry;
    game.score = 42;
    // A name made of printf conversions must come out unchanged, both on screen and in the file.
    game.playerName = "50%s%n";
    game.runFrame();
    // The table starts empty here, as the saved file shows, so 42 takes first place.
    EXPECT_EQ(queuedTexts(), (std::vector<std::string>{"Congratulations ", "42s left", "1. Place", "Name:50%s%n",
                                                       "Save"}));
    EXPECT_FALSE(game.menuMusic.isPlaying());
    EXPECT_EQ(sourceInt(game.menuMusic.source, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(sourceInt(game.raceMusic.source, AL_BUFFERS_QUEUED), 2);

    // Save: a left-button release inside its rectangle.
    game.mouseX = 300;
    // 600 - 85 = 515 puts the point inside the Save rectangle on the 800x600 virtual screen.
    game.mouseY = 600 - 85;
    testing::internal::CaptureStdout();
    game.mouseButton(0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVING\n");
    EXPECT_EQ(game.state, Highscores);
    // The file holds the score, then the name, one per line.
    EXPECT_EQ(readTextFile("score.txt"), "42\n50%s%n\n");
}

// A score whose save failed stays in the table, so the next save that
// succeeds writes it too: here the first save is refused (a read-only score
// file, or a directory where the temporary file goes), the fault is mended,
// and a second win is saved.
TEST_F(GameScreensTest, AScoreWhoseSaveFailedIsWrittenByTheNextSave)
{
    namespace fs = std::filesystem;
    // breakSaving makes the next save fail, mend undoes that, and logged is the reason line
    // expected in err.txt.
    struct Case {
        const char* name;
        std::function<void()> breakSaving;
        std::function<void()> mend;
        const char* logged;
    };
    const Case cases[] = {
        {"read-only score file", [] { fs::permissions("score.txt", fs::perms::owner_read); },
         [] { fs::permissions("score.txt", fs::perms::owner_read | fs::perms::owner_write); },
         "\tthe file is read-only, not saved: ./score.txt\n"},
        {"directory in the way", [] { fs::create_directory("score.txt.tmp"); },
         [] { fs::remove("score.txt.tmp"); }, "\tIs a directory: ./score.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing err.txt lets each case read only its own log.
        fs::remove("err.txt");
        // One older, lower score, so both later wins sort above it.
        writeTextFile("score.txt", "30\nold\n");
        c.breakSaving();
        // A fresh game per case reads its table from the score file just written.
        KesGame racer;
        racer.font = std::make_unique<KesFont>();
        racer.mouseX = 300;
        racer.mouseY = 600 - 85;  // on Save
        // Even when writing fails, the click must still print SAVING and reach the highscore
        // screen.
        auto win = [&racer](int score, const char* name) {
            racer.state = NameEntry;
            racer.score = score;
            racer.playerName = name;
            testing::internal::CaptureStdout();
            racer.mouseButton(0, 1);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVING\n");
            EXPECT_EQ(racer.state, Highscores);
        };

        win(42, "anna");
        // The refused save leaves the file untouched and logs the function line, then the
        // tab-indented reason.
        EXPECT_EQ(readTextFile("score.txt"), "30\nold\n");
        EXPECT_EQ(readTextFile("err.txt"), std::string("Error KesHighscore::save \n") + c.logged);
        // Two entries: the old score and the unsaved 42.
        EXPECT_EQ(racer.highscores.table.size(), 2u);  // shown on the highscore screen

        c.mend();
        win(35, "bert");
        // The second save writes all three, best first: 42 kept from the failed save, then 35,
        // then 30.
        EXPECT_EQ(readTextFile("score.txt"), "42\nanna\n35\nbert\n30\nold\n");
    }
}
