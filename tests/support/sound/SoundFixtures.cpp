/*
 * Produces audio fixtures and checks for the sound tests. Sine samples, interleaved with one value
 * copied to every channel, are encoded in memory as PCM WAV or Ogg Vorbis. readWav16 parses a
 * written WAV back into 16-bit samples, which zeroCrossingFrequency and rms then measure. The
 * OpenAL helpers read source and buffer properties, poll for a source state, and start audio once
 * per process through ensureAudio.
 */
#include "SoundFixtures.h"

#include "KesSoundBuffer.h"
#include "TestSupport.h"

#include <AL/alut.h>

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low half first, so the whole value is little-endian.
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void appendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

uint32_t get32(const std::vector<uint8_t>& in, size_t at)
{
    // Little-endian; the caller must ensure that at + 3 is inside the vector.
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}
}  // namespace

std::vector<float> sineWave(int channels, int rate, double seconds, double frequency, double amplitude)
{
    // Frame count truncates: 0.5 s at 44100 Hz gives 22050 frames.
    size_t frames = size_t(seconds * rate);
    std::vector<float> samples;
    samples.reserve(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        // Phase comes from the frame index: 441 Hz at 44100 Hz repeats every 100 frames.
        float value = float(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / rate));
        samples.insert(samples.end(), size_t(channels), value);
    }
    return samples;
}

std::vector<uint8_t> makeWav(int channels, int rate, int bits, const std::vector<float>& samples)
{
    uint32_t bytesPerSample = uint32_t(bits / 8);
    uint32_t dataSize = uint32_t(samples.size()) * bytesPerSample;
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // 36 is 4 bytes for "WAVE", 24 for the fmt chunk with its header, and 8 for the data chunk
    // header.
    put32(out, 36 + dataSize);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, uint32_t(channels));
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate) * uint32_t(channels) * bytesPerSample);
    put16(out, uint32_t(channels) * bytesPerSample);
    put16(out, uint32_t(bits));
    putTag(out, "data");
    put32(out, dataSize);
    for (float s : samples) {
        if (bits == 8)
            out.push_back(uint8_t(std::lround(128.0 + 127.0 * s)));
        else
            put16(out, uint16_t(int16_t(std::lround(32767.0 * s))));
    }
    return out;
}

std::vector<uint8_t> makeOgg(int channels, int rate, const std::vector<float>& samples)
{
#if defined(__SANITIZE_ADDRESS__)
    // libvorbisenc loses a block of its own when it sets up more than two
    // channels; that is the encoder's leak, not the game's.
    __lsan::ScopedDisabler encoderLeaks;
#endif
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "test tone");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::vector<uint8_t> out;
    ogg_packet header, commentHeader, codeHeader;
    // The three header packets are flushed onto their own pages before any audio is queued.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);

    // Takes every complete block, analyses it and passes it through the bitrate manager.
    // ogg_stream_pageout returns only full pages, so a partial page waits for a later flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    appendPage(out, page);
            }
        }
    };
    size_t frames = samples.size() / size_t(channels);
    const size_t chunk = 1024;
    // Feeds at most 1024 frames at a time and splits the interleaved data into one plane per
    // channel; 2500 frames go in as 1024, 1024 and 452.
    for (size_t first = 0; first < frames; first += chunk) {
        size_t count = std::min(chunk, frames - first);
        float** planes = vorbis_analysis_buffer(&dsp, int(count));
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                planes[c][i] = samples[(first + i) * size_t(channels) + size_t(c)];
        vorbis_analysis_wrote(&dsp, int(count));
        drain();
    }
    // Writing 0 frames marks the end of the stream so that the last blocks are released. The final
    // flush then writes out the partial last page.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);

    // Cleared in the reverse order of initialisation.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool readWav16(const std::string& path, CapturedWav& wav)
{
    std::vector<uint8_t> in = readBinaryFile(path);
    if (in.size() < 12 || std::memcmp(in.data(), "RIFF", 4) != 0 || std::memcmp(in.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    bool haveFormat = false;
    // Walks the chunks, each an 8-byte tag and size header followed by the body.
    while (at + 8 <= in.size()) {
        uint32_t size = get32(in, at + 4);
        size_t body = at + 8;
        if (std::memcmp(in.data() + at, "fmt ", 4) == 0 && body + 16 <= in.size()) {
            wav.channels = in[body + 2] | in[body + 3] << 8;
            wav.rate = int(get32(in, body + 4));
            // Channels are read at offset 2, rate at offset 4 and bits at offset 14; the format
            // counts only when bits is 16.
            haveFormat = (in[body + 14] | in[body + 15] << 8) == 16;
        } else if (std::memcmp(in.data() + at, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            // A data size larger than the rest of the file is clipped to the file's end, and an
            // odd trailing byte is dropped.
            size_t end = size > in.size() - body ? in.size() : body + size;
            for (size_t i = body; i + 1 < end; i += 2)
                wav.samples.push_back(int16_t(in[i] | in[i + 1] << 8));
            return true;
        }
        if (size > in.size() - body)
            return false;
        // Bodies are padded to an even length, so a chunk of size 5 is followed by the next header
        // 6 bytes after its body starts.
        at = body + size + (size & 1);
    }
    return false;
}

double zeroCrossingFrequency(const int16_t* samples, size_t count, int rate)
{
    size_t crossings = 0;
    for (size_t i = 1; i < count; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    // A cycle changes sign twice, so crossings / 2 cycles over count / rate seconds: 882 crossings
    // in 44100 samples at 44100 Hz gives 441 Hz. Zero counts as non-negative.
    return double(crossings) / 2.0 * rate / double(count);
}

double rms(const int16_t* samples, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    // Scaled to full scale 32768, so a full-scale sine gives about 0.707; with no samples the
    // result is 0.
    return count ? std::sqrt(sum / double(count)) / 32768.0 : 0.0;
}

bool ensureAudio()
{
    // A function-local static runs its initialiser once, so a failure is remembered with no retry,
    // and alutExit is registered only after a successful start.
    static bool ready = [] {
        if (!KesSoundBuffer::initAudio())
            return false;
        std::atexit([] { alutExit(); });
        return true;
    }();
    return ready;
}

int sourceInt(unsigned source, int param)
{
    // Starts at 0, so a query that writes nothing returns 0.
    ALint value = 0;
    alGetSourcei(source, param, &value);
    return value;
}

float sourceFloat(unsigned source, int param)
{
    ALfloat value = 0;
    alGetSourcef(source, param, &value);
    return value;
}

int bufferInt(unsigned buffer, int param)
{
    ALint value = 0;
    alGetBufferi(buffer, param, &value);
    return value;
}

void sleepSeconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool waitForState(unsigned source, int state, double timeoutSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Polls every 10 ms and checks the deadline only after a mismatch, so it gives up only once
    // the deadline has passed without the state being seen.
    while (sourceInt(source, AL_SOURCE_STATE) != state) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        sleepSeconds(0.01);
    }
    return true;
}
