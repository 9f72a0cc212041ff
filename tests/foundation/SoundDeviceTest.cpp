// The audio library reads its device settings once per process, so each
// case here runs its sound work in a fresh child process (gtest's
// re-executing death-test style) with its own settings.

#include "KesOggStream.h"
#include "KesSoundSource.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <AL/alut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int failure(const std::string& what)
{
    std::cerr << what << std::endl;
    return 1;
}

// A fresh directory under the test output that the child works in.
std::string childDir(const std::string& name)
{
    std::string dir = testOutputDir() + "/" + name;
    mkdir(dir.c_str(), 0755);
    for (const char* file : {"err.txt", "capture.wav", "alsoft.conf", "tone.wav", "music.ogg"})
        std::remove((dir + "/" + file).c_str());
    return dir;
}

void useAudioSettings(const std::string& dir, const std::string& settings)
{
    writeTextFile(dir + "/alsoft.conf", settings);
    setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
}

// Polls the stream like the game's frames do, for the given time.
void pollMusic(KesOggStream& music, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (!music.isPlaying())
            music.start();
        music.update();
        sleepSeconds(0.02);
    }
}

int runWithoutDevice(const std::string& dir)
{
    if (chdir(dir.c_str()) != 0)
        return failure("cannot enter " + dir);
    useAudioSettings(dir, "[general]\ndrivers = wave\n");  // the wave driver has no file: no device
    writeBinaryFile("tone.wav", makeWav(1, 22050, 16, sineWave(1, 22050, 0.2, 440, 0.5)));
    writeBinaryFile("music.ogg", makeOgg(2, 44100, sineWave(2, 44100, 0.5, 660, 0.5)));

    if (KesSoundBuffer::initAudio())
        return failure("an audio device opened");
    const std::string header = "Error KesSoundBuffer::initAudio \n\tno audio device, playing without sound: ";
    std::string log = readTextFile("err.txt");
    if (log.compare(0, header.size(), header) != 0 || log.find('\n', header.size()) != log.size() - 1)
        return failure("err.txt is not one message: " + log);

    KesSoundBuffer buffer;
    buffer.load("tone.wav");
    KesSoundSource sound;
    sound.init(buffer);
    sound.setLooping(true);
    sound.play();
    sound.setPitch(2.0f);
    sound.setGain(0.5f);
    sound.release();

    KesOggStream music;
    music.open("music.ogg");
    music.setVolume(0.5f);
    pollMusic(music, 0.1);
    if (music.isPlaying() || ov_pcm_tell(&music.oggFile) != 0)
        return failure("silent music was decoded");
    music.unqueueAll();
    music.close();
    try {
        music.open("missing.ogg");
        return failure("a missing music file opened");
    } catch (const std::string& text) {
        if (text != "Could not open Ogg file.")
            return failure("wrong text: " + text);
    }
    if (readTextFile("err.txt") != log)
        return failure("more was logged: " + readTextFile("err.txt"));
    return 0;
}

int playIntoCapture(const std::string& dir)
{
    if (chdir(dir.c_str()) != 0)
        return failure("cannot enter " + dir);
    useAudioSettings(dir, "[general]\ndrivers = wave\nsample-type = int16\nchannels = mono\nfrequency = 22050\n"
                          "[wave]\nfile = " + dir + "/capture.wav\n");
    writeBinaryFile("tone.wav", makeWav(1, 22050, 16, sineWave(1, 22050, 0.6, 440, 0.5)));
    // Shorter than one buffer, so the music only goes on by looping.
    writeBinaryFile("music.ogg", makeOgg(2, 44100, sineWave(2, 44100, 0.3, 660, 0.5)));
    if (!KesSoundBuffer::initAudio())
        return failure("no capture device: " + readTextFile("err.txt"));

    KesSoundBuffer buffer;
    buffer.load(".\\tone.wav");
    KesSoundSource tone;
    tone.init(buffer);
    tone.play();
    sleepSeconds(0.8);

    KesOggStream music;
    music.open("music.ogg");
    music.setVolume(1.0f);
    pollMusic(music, 1.5);
    music.close();
    tone.release();
    alutExit();
    return 0;
}

// Counts the 2048-sample windows that are loud and near the frequency.
int windowsAt(const CapturedWav& wav, double frequency)
{
    const size_t window = 2048;
    int count = 0;
    for (size_t at = 0; at + window <= wav.samples.size(); at += window) {
        const int16_t* samples = wav.samples.data() + at;
        double found = zeroCrossingFrequency(samples, window, wav.rate);
        if (rms(samples, window) > 0.05 && std::abs(found - frequency) < frequency * 0.03)
            ++count;
    }
    return count;
}
}  // namespace

TEST(SoundDevice, WithoutADeviceEveryCallIsSilentAndOneErrorIsLogged)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string dir = childDir("sound-no-device");
    EXPECT_EXIT(std::exit(runWithoutDevice(dir)), ::testing::ExitedWithCode(0), "");
}

TEST(SoundDevice, CapturedOutputHoldsTheToneAndTheLoopingMusic)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string dir = childDir("sound-capture");
    EXPECT_EXIT(std::exit(playIntoCapture(dir)), ::testing::ExitedWithCode(0), "");

    CapturedWav wav;
    ASSERT_TRUE(readWav16(dir + "/capture.wav", wav));
    ASSERT_EQ(wav.channels, 1);
    ASSERT_EQ(wav.rate, 22050);
    // 0.6 s of tone is about 6 windows; 1.5 s of music about 16, most of it
    // after the 0.3 s file has run out and started again.
    EXPECT_GE(windowsAt(wav, 440), 4);
    EXPECT_GE(windowsAt(wav, 660), 10);
}
