#include "KesGame.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A game whose streams are open on short tones and whose font queues
// without GL objects.
class GameScreensTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        if (!ensureAudio())
            GTEST_SKIP() << "no audio device";
        writeBinaryFile("menu.ogg", makeOgg(2, 22050, sineWave(2, 22050, 0.5, 440.0, 0.3)));
        writeBinaryFile("race.ogg", makeOgg(2, 22050, sineWave(2, 22050, 0.5, 660.0, 0.3)));
        game.menuMusic.open("menu.ogg");
        game.raceMusic.open("race.ogg");
        game.font = std::make_unique<KesFont>();
    }
    void TearDown() override
    {
        game.menuMusic.close();
        game.raceMusic.close();
    }

    std::vector<std::string> queuedTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& item : game.font->queue)
            texts.push_back(item->text);
        return texts;
    }

    ScratchDir scratch;
    KesGame game;
};

}  // namespace

TEST_F(GameScreensTest, MenuFrameDropsTheRaceMusicAndKeepsTheMenuMusicGoing)
{
    game.raceMusic.start();
    alSourceStop(game.raceMusic.source);  // its buffers are all played now
    ASSERT_EQ(sourceInt(game.raceMusic.source, AL_BUFFERS_QUEUED), 2);

    game.state = Menu;
    game.runFrame();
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
    game.playerName = "50%s%n";
    game.runFrame();
    EXPECT_EQ(queuedTexts(), (std::vector<std::string>{"Congratulations ", "42s left", "1. Place", "Name:50%s%n",
                                                       "Save"}));
    EXPECT_FALSE(game.menuMusic.isPlaying());
    EXPECT_EQ(sourceInt(game.menuMusic.source, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(sourceInt(game.raceMusic.source, AL_BUFFERS_QUEUED), 2);

    // Save: a left-button release inside its rectangle.
    game.mouseX = 300;
    game.mouseY = 600 - 85;
    testing::internal::CaptureStdout();
    game.mouseButton(0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVING\n");
    EXPECT_EQ(game.state, Highscores);
    EXPECT_EQ(readTextFile("score.txt"), "42\n50%s%n\n");
}

// A save that fails (here a read-only score file) leaves the row out of the
// table the player is shown next, and err.txt says why.
TEST_F(GameScreensTest, AFailedSaveDoesNotShowTheRowAsKept)
{
    writeTextFile("score.txt", "30\nold\n");
    std::filesystem::permissions("score.txt", std::filesystem::perms::owner_read);
    KesGame readOnly;
    readOnly.font = std::make_unique<KesFont>();
    readOnly.state = NameEntry;
    readOnly.score = 42;
    readOnly.playerName = "anna";
    readOnly.mouseX = 300;
    readOnly.mouseY = 600 - 85;
    testing::internal::CaptureStdout();
    readOnly.mouseButton(0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVING\n");
    EXPECT_EQ(readOnly.state, Highscores);
    EXPECT_EQ(readTextFile("score.txt"), "30\nold\n");
    EXPECT_EQ(readTextFile("err.txt"), "Error KesHighscore::save \n\tthe file is read-only, not saved: ./score.txt\n");
    ASSERT_EQ(readOnly.highscores.table.size(), 1u);
    EXPECT_EQ(readOnly.highscores.table.begin()->second, "old");
}
