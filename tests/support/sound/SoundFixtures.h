#pragma once
// Sound fixtures made by the tests themselves: PCM WAV files written by
// hand, OGG Vorbis files encoded with libvorbisenc, and a reader for the
// 16-bit WAV that the audio library's capture backend writes.

#include <cstdint>
#include <string>
#include <vector>

// Interleaved samples in -1 .. 1: a sine of the given frequency on every channel.
std::vector<float> sineWave(int channels, int rate, double seconds, double frequency, double amplitude);

// A PCM WAV file: 16-bit signed or 8-bit unsigned samples.
std::vector<uint8_t> makeWav(int channels, int rate, int bits, const std::vector<float>& samples);

// An OGG Vorbis file of the interleaved samples (none: headers only).
std::vector<uint8_t> makeOgg(int channels, int rate, const std::vector<float>& samples);

struct CapturedWav {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
};
// Reads a 16-bit PCM WAV; a data size left unfinished is read to the end
// of the file. False when the file is not such a WAV.
bool readWav16(const std::string& path, CapturedWav& wav);

// The frequency of a tone from its zero crossings.
double zeroCrossingFrequency(const int16_t* samples, size_t count, int rate);
double rms(const int16_t* samples, size_t count);

// Opens the audio device (the null driver in tests) once per test program;
// false when there is none.
bool ensureAudio();

// OpenAL read-backs, zeroed first so a failed call cannot leave garbage.
int sourceInt(unsigned source, int param);
float sourceFloat(unsigned source, int param);
int bufferInt(unsigned buffer, int param);

// Waits up to timeoutSeconds for the source to reach the state.
bool waitForState(unsigned source, int state, double timeoutSeconds);
void sleepSeconds(double seconds);
