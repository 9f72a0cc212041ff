// The generated sounds and music through the game's own loaders, on the null
// audio device, from the game's working directory with its built-in paths.

#include "KesOggStream.h"
#include "KesSoundBuffer.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

TEST(GeneratedSetSound, EveryEffectLoadsAndBothTunesOpen)
{
    if (!std::filesystem::exists(gameDataDir() + "/data"))
        GTEST_SKIP() << "no generated data set";
    ASSERT_TRUE(ensureAudio());
    const std::string previous = std::filesystem::current_path().string();
    // The built-in paths are relative to the game folder, so the test runs from there and goes
    // back at the end.
    ASSERT_EQ(chdir(gameDataDir().c_str()), 0);
    for (const char* name : {"snore", "horn", "win", "lost", "start", "lose", "grass", "pfferp", "speed", "ice", "heya",
                             "jump"}) {
        KesSoundBuffer buffer;
        // Paths keep the game's backslash form. Each buffer must get a non-zero OpenAL id and hold
        // 16-bit samples.
        buffer.load(std::string(".\\data\\sounds\\") + name + ".wav");
        EXPECT_NE(buffer.getId(), 0u) << name;
        EXPECT_EQ(bufferInt(buffer.getId(), AL_BITS), 16) << name;
        ALuint id = buffer.getId();
        alDeleteBuffers(1, &id);
    }
    // The second tune is named without a folder, so it is found in the game folder itself.
    for (const char* path : {".\\data\\music\\01.ogg", "02.ogg"}) {
        KesOggStream music;
        EXPECT_NO_THROW(music.open(path)) << path;
        EXPECT_TRUE(music.start()) << path;
        music.close();
    }
    ASSERT_EQ(chdir(previous.c_str()), 0);
}
