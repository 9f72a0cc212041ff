/*
 * Tests KesSoundBuffer and KesSoundSource against a live OpenAL device. Buffers are loaded from
 * generated PCM WAV files, and unreadable files must give id 0 without logging. Sources are
 * checked for their defaults, the validation of pitch and gain, play state, and calls on a source
 * that was never initialised. Each test asserts an audio device in SetUp and works in its own
 * ScratchDir.
 */
#include "KesSoundSource.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace {
class SoundSourceTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test before the body runs when no audio device is available.
    void SetUp() override { ASSERT_TRUE(ensureAudio()); }

    // A short tone under data/sounds, loaded through a built-in style path.
    KesSoundBuffer loadTone(double seconds)
    {
        // mkdir results are ignored: if the folders already exist, the write below still works.
        mkdir("data", 0755);
        mkdir("data/sounds", 0755);
        writeBinaryFile("data/sounds/tone.wav", makeWav(1, 22050, 16, sineWave(1, 22050, seconds, 440, 0.5)));
        KesSoundBuffer buffer;
        // The backslash path checks that buffer loading maps built-in paths like the rest of the
        // platform layer.
        buffer.load(".\\data\\sounds\\tone.wav");
        return buffer;
    }

    ScratchDir scratch;
};
}  // namespace

TEST_F(SoundSourceTest, BufferLoadsPcmWavsAndGivesZeroForUnreadableFiles)
{
    struct Case { int channels, rate, bits; };
    // Mono and stereo 16-bit files and an 8-bit 11025 Hz file must all load with their rate and
    // channel count preserved.
    for (Case c : {Case{1, 22050, 16}, Case{2, 44100, 16}, Case{1, 11025, 8}}) {
        writeBinaryFile("sound.wav", makeWav(c.channels, c.rate, c.bits, sineWave(c.channels, c.rate, 0.1, 440, 0.5)));
        KesSoundBuffer buffer;
        buffer.load("sound.wav");
        ASSERT_NE(buffer.getId(), 0u) << c.channels << " channels, " << c.bits << " bits";
        EXPECT_EQ(bufferInt(buffer.getId(), AL_FREQUENCY), c.rate);
        EXPECT_EQ(bufferInt(buffer.getId(), AL_CHANNELS), c.channels);
        // The buffer's id is deleted directly so each loop pass starts without a leftover OpenAL
        // buffer.
        alDeleteBuffers(1, &buffer.id);
    }

    writeTextFile("text.wav", "not a sound\n");
    std::vector<uint8_t> truncated = makeWav(1, 22050, 16, sineWave(1, 22050, 0.1, 440, 0.5));
    // Cutting the file to 30 bytes ends it inside the WAV header.
    truncated.resize(30);
    writeBinaryFile("short.wav", truncated);
    for (const char* name : {"missing.wav", "text.wav", "short.wav"}) {
        KesSoundBuffer buffer;
        buffer.load(name);
        EXPECT_EQ(buffer.getId(), 0u) << name;
    }
    // Failed loads give id 0 silently: err.txt stays empty.
    EXPECT_EQ(readTextFile("err.txt"), "");
}

TEST_F(SoundSourceTest, InitBindsTheBufferAtTheListenerWithDefaults)
{
    KesSoundBuffer buffer = loadTone(0.2);
    ASSERT_NE(buffer.getId(), 0u);
    KesSoundSource sound;
    sound.init(buffer);
    ASSERT_NE(sound.source, 0u);
    EXPECT_EQ(sourceInt(sound.source, AL_BUFFER), int(buffer.getId()));
    EXPECT_EQ(sourceInt(sound.source, AL_LOOPING), AL_FALSE);
    EXPECT_FLOAT_EQ(sourceFloat(sound.source, AL_GAIN), 1.0f);
    EXPECT_FLOAT_EQ(sourceFloat(sound.source, AL_PITCH), 1.0f);
    EXPECT_FLOAT_EQ(sound.getPitch(), 1.0f);
    EXPECT_FALSE(sound.isPlaying());

    sound.setLooping(true);
    EXPECT_EQ(sourceInt(sound.source, AL_LOOPING), AL_TRUE);
    sound.setLooping(false);
    EXPECT_EQ(sourceInt(sound.source, AL_LOOPING), AL_FALSE);

    // The ids are copied first because release deletes both the source and the buffer it was
    // given, as the two checks below show.
    ALuint source = sound.source, bufferId = sound.buffer;
    sound.release();
    EXPECT_FALSE(alIsSource(source));
    EXPECT_FALSE(alIsBuffer(bufferId));
    sound.release();  // a second release finds nothing left to delete
}

TEST_F(SoundSourceTest, PitchIgnoresNonPositiveValuesAndRollsBackWhenRefused)
{
    KesSoundSource sound;
    sound.init(loadTone(0.2));
    struct Case { float given, expected; };
    // Zero, negative and NaN pitches are ignored, so the pitch stays 2.0 until the valid 0.5.
    const Case cases[] = {{2.0f, 2.0f}, {0.0f, 2.0f}, {-1.0f, 2.0f}, {NAN, 2.0f}, {0.5f, 0.5f}};
    for (Case c : cases) {
        sound.setPitch(c.given);
        EXPECT_FLOAT_EQ(sound.getPitch(), c.expected) << c.given;
        EXPECT_FLOAT_EQ(sourceFloat(sound.source, AL_PITCH), c.expected) << c.given;
    }

    // A source that OpenAL no longer knows refuses every pitch.
    alDeleteSources(1, &sound.source);
    // The deleted source makes OpenAL reject the call, and getPitch reports the previous 0.5
    // instead of 1.5.
    sound.setPitch(1.5f);
    EXPECT_FLOAT_EQ(sound.getPitch(), 0.5f);
    // The pending AL error is cleared and the id set to 0 so release does not touch the deleted
    // source.
    alGetError();
    sound.source = 0;
    sound.release();
}

TEST_F(SoundSourceTest, GainIsClampedToZeroToOne)
{
    KesSoundSource sound;
    sound.init(loadTone(0.2));
    struct Case { float given, sent; };
    for (Case c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}}) {
        sound.setGain(c.given);
        EXPECT_FLOAT_EQ(sourceFloat(sound.source, AL_GAIN), c.sent) << c.given;
    }
    sound.release();
}

TEST_F(SoundSourceTest, OneShotStopsWhileLoopKeepsPlayingAndBothStayMarkedPlaying)
{
    KesSoundSource oneShot, loop;
    oneShot.init(loadTone(0.2));
    loop.init(loadTone(0.2));
    loop.setLooping(true);
    oneShot.play();
    loop.play();
    EXPECT_TRUE(waitForState(oneShot.source, AL_STOPPED, 2.0));
    EXPECT_EQ(sourceInt(loop.source, AL_SOURCE_STATE), AL_PLAYING);
    // OpenAL reports the 0.2 s one-shot as stopped, yet isPlaying still says true: it reflects
    // play having been called, not the source's current state.
    EXPECT_TRUE(oneShot.isPlaying());
    EXPECT_TRUE(loop.isPlaying());

    loop.pause();
    EXPECT_FALSE(loop.isPlaying());
    EXPECT_EQ(sourceInt(loop.source, AL_SOURCE_STATE), AL_PAUSED);
    loop.play();
    loop.stop();
    EXPECT_FALSE(loop.isPlaying());
    EXPECT_EQ(sourceInt(loop.source, AL_SOURCE_STATE), AL_STOPPED);
    oneShot.release();
    loop.release();
}

// A default-constructed source has no OpenAL objects; every call must do nothing and leave no AL
// error.
TEST_F(SoundSourceTest, SourceThatWasNeverMadeIsSafeToUseAndRelease)
{
    KesSoundSource sound;
    EXPECT_FALSE(sound.isPlaying());
    sound.setLooping(true);
    sound.setGain(0.5f);
    sound.setPitch(2.0f);
    sound.play();
    sound.stop();
    sound.release();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}
