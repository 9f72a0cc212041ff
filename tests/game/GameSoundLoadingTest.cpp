// The loading step that makes the sound effects and opens both tunes, on
// files made here: each effect gets its own sampling rate, so a buffer shows
// which file it came from.

#include "KesGame.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Effect {
    const char* name;
    int slot;
    bool looping;
};

const Effect kEffects[] = {
    {"pfferp", Pickup, false}, {"speed", SpeedLoop, true}, {"ice", IceLoop, true},  {"grass", GrassLoop, true},
    {"jump", Jump, false},     {"heya", Praise, false},    {"lost", Lost, false},   {"win", Win, false},
    {"lose", Lose, false},     {"snore", Snore, true},     {"start", Start, false}, {"horn", Horn, false},
};

int rateOf(int slot) { return 8000 + 1000 * slot; }

// Writes the twelve effects and the menu tune; the race tune only when asked.
void writeSoundFiles(bool withRaceMusic)
{
    for (const char* dir : {"data", "data/sounds", "data/music"})
        mkdir(dir, 0755);
    for (const Effect& effect : kEffects) {
        const int rate = rateOf(effect.slot);
        writeBinaryFile(std::string("data/sounds/") + effect.name + ".wav",
                        makeWav(1, rate, 16, sineWave(1, rate, 0.05, 440, 0.5)));
    }
    writeBinaryFile("data/music/01.ogg", makeOgg(2, 22050, sineWave(2, 22050, 0.2, 440, 0.5)));
    if (withRaceMusic)
        writeBinaryFile("02.ogg", makeOgg(2, 22050, sineWave(2, 22050, 0.2, 660, 0.5)));
}

// Runs the game's sound step in dir and never returns: a missing race tune
// must end the process there.
void loadWithoutRaceMusic(const std::string& dir)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (chdir(dir.c_str()) != 0)
        std::exit(2);
    writeSoundFiles(false);
    KesGame game;
    game.loadingStep = 1;
    game.loadStep();
    std::exit(0);
}

}  // namespace

TEST(GameSoundLoading, EachEffectLandsInItsSlotWithItsLoopingAndBothTunesAtHalfVolume)
{
    ScratchDir scratch;
    writeSoundFiles(true);
    ensureGlContext();
    KesGame game;
    game.loadingStep = 1;
    game.loadStep();
    ASSERT_EQ(readTextFile("err.txt"), "") << "no audio device?";

    for (const Effect& effect : kEffects) {
        const KesSoundSource& sound = game.sounds[effect.slot];
        ASSERT_NE(sound.source, 0u) << effect.name;
        EXPECT_EQ(bufferInt(sound.buffer, AL_FREQUENCY), rateOf(effect.slot)) << effect.name;
        EXPECT_EQ(sourceInt(sound.source, AL_LOOPING), effect.looping ? AL_TRUE : AL_FALSE) << effect.name;
        EXPECT_FALSE(sound.isPlaying()) << effect.name;
    }
    for (int unmade : {6, 7, 11})
        EXPECT_EQ(game.sounds[unmade].source, 0u) << unmade;
    EXPECT_FLOAT_EQ(game.menuMusic.getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(game.raceMusic.getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(sourceFloat(game.raceMusic.source, AL_GAIN), 0.5f);
}

TEST(GameSoundLoading, MissingRaceMusicEndsTheGameWithItsReasonLogged)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dir = testOutputDir() + "/game-missing-music";
    mkdir(dir.c_str(), 0755);
    std::remove((dir + "/err.txt").c_str());
    EXPECT_EXIT(loadWithoutRaceMusic(dir), testing::ExitedWithCode(1), "Could not open Ogg file\\.");
    EXPECT_EQ(readTextFile(dir + "/err.txt"), "Error KesGame::loadStep \n\tCould not open Ogg file.\n");
}
