#pragma once
// Writers for the game's sound formats: 16-bit PCM WAV for effects (read by
// ALUT) and Ogg Vorbis for music (read by libvorbisfile).

#include <string>
#include <vector>

// Mono samples in -1..1, clipped, as 16-bit PCM.
void writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

// Stereo samples (left and right of equal length) encoded with libvorbisenc at
// the given VBR quality (-0.1 .. 1). The stream serial number is fixed so that
// the same samples always give the same bytes.
void writeOgg(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
              int sampleRate, float quality);
