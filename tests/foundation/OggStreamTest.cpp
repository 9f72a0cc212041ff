/*
 * Drives KesOggStream against OpenAL with Ogg files written into a scratch directory. start fills
 * and queues two buffers on the source, update is polled like a frame loop, and setVolume,
 * unqueueAll and close complete the calls. Each test uses the fixture's stream, which TearDown
 * closes even after a failed assertion. The checks read OpenAL state and the decoder's PCM
 * position through ov_pcm_tell on oggFile to see how much was decoded. open reports errors as
 * thrown std::string texts, which openError turns into return values.
 */
#include "KesOggStream.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ogg/ogg.h>

namespace {
class OggStreamTest : public ::testing::Test {
protected:
    // A failed ensureAudio fails the test before its body runs.
    void SetUp() override { ASSERT_TRUE(ensureAudio()); }
    // Closing a stream the test already closed is fine, as
    // StreamThatWasNeverOpenedOrIsClosedIsSafe shows.
    void TearDown() override { stream.close(); }

    // A stereo 44.1 kHz tone: each 64 KiB buffer lasts about 0.37 s.
    std::string writeTone(const std::string& name, int channels, double seconds, int rate = 44100)
    {
        writeBinaryFile(name, makeOgg(channels, rate, sineWave(channels, rate, seconds, 440, 0.5)));
        return name;
    }

    // Reads AL_BUFFERS_QUEUED on the stream's current source.
    int queued() const { return sourceInt(stream.source, AL_BUFFERS_QUEUED); }

    ScratchDir scratch;
    KesOggStream stream;
};

// Catches only std::string and returns "(opened)" when nothing was thrown.
std::string openError(KesOggStream& stream, const std::string& path)
{
    try {
        stream.open(path);
    } catch (const std::string& text) {
        return text;
    }
    return "(opened)";
}
}  // namespace

TEST_F(OggStreamTest, OpenThrowsTheTextsForMissingAndForeignFiles)
{
    std::vector<uint8_t> ogg = makeOgg(2, 44100, sineWave(2, 44100, 0.5, 440, 0.5));
    writeTextFile("text.ogg", "just some text, no music\n");
    writeBinaryFile("empty.ogg", {});
    writeBinaryFile("wave.ogg", makeWav(1, 22050, 16, sineWave(1, 22050, 0.1, 440, 0.5)));
    writeBinaryFile("cutInFirstPage.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40));
    writeBinaryFile("cutInSetup.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 1000));
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 7919 >> 3);
    std::copy(ogg.begin(), ogg.begin() + 4, garbage.begin());  // "OggS", then noise
    writeBinaryFile("garbage.ogg", garbage);
    // The identification header (after the 27-byte page header and its one
    // lacing value) names a Vorbis version other than 0; the page checksum is
    // made good again so only the header itself is wrong.
    ASSERT_EQ(ogg[26], 1);  // one lacing value
    std::vector<uint8_t> otherVersion(ogg.begin(), ogg.end());
    // The packet type byte and the six-byte signature come first, so offset 7 is the low byte of
    // the little-endian version field.
    otherVersion[28 + 7] = 1;
    // Header of 28 bytes and a body whose length is the single lacing value at byte 27; because
    // the header points into the vector, ogg_page_checksum_set rewrites the CRC in place.
    ogg_page firstPage{otherVersion.data(), 28, otherVersion.data() + 28, otherVersion[27]};
    ogg_page_checksum_set(&firstPage);
    writeBinaryFile("otherVersion.ogg", otherVersion);
    const std::string prefix = "Could not open Ogg stream. ";
    struct Case { const char* path; std::string expected; };
    const Case cases[] = {
        {"missing.ogg", "Could not open Ogg file."},
        {"text.ogg", prefix + "Not Vorbis data."},
        {"empty.ogg", prefix + "Not Vorbis data."},
        {"wave.ogg", prefix + "Not Vorbis data."},
        {"cutInFirstPage.ogg", prefix + "Not Vorbis data."},
        {"cutInSetup.ogg", prefix + "Not Vorbis data."},
        {"garbage.ogg", prefix + "Not Vorbis data."},
        {"otherVersion.ogg", prefix + "Invalid Vorbis header."},
    };
    // After every failed open, start still returns true and close resets the stream for the next
    // path.
    for (const Case& c : cases) {
        EXPECT_EQ(openError(stream, c.path), c.expected) << c.path;
        EXPECT_FALSE(stream.isPlaying());
        EXPECT_TRUE(stream.start());
        stream.close();
    }
}

TEST_F(OggStreamTest, EveryChannelCountStreamsInWholeFramesAsMonoOrStereo)
{
    struct Case { int channels; ALenum format; int fillBytes; };
    // fillBytes is the largest amount up to 65536 that holds whole frames both of the input and of
    // the 4-byte stereo output. Worked for 5 channels: frames of 10 and 4 bytes share a multiple
    // of 20, and 3276 × 20 = 65520.
    const Case cases[] = {
        {1, AL_FORMAT_MONO16, 65536},
        {2, AL_FORMAT_STEREO16, 65536},
        {3, AL_FORMAT_STEREO16, 65532},  // whole frames of 6 and of 4 bytes
        {5, AL_FORMAT_STEREO16, 65520},
        {6, AL_FORMAT_STEREO16, 65532},
    };
    for (const Case& c : cases) {
        stream.open(writeTone("tone.ogg", c.channels, 0.5));
        EXPECT_EQ(stream.format, c.format) << c.channels;
        ASSERT_TRUE(stream.start());
        EXPECT_TRUE(stream.isPlaying()) << c.channels;
        ASSERT_EQ(queued(), 2) << c.channels;
        for (ALuint buffer : stream.buffers)
            EXPECT_EQ(bufferInt(buffer, AL_SIZE), c.fillBytes) << c.channels;
        stream.close();
    }
}

TEST_F(OggStreamTest, ShortFileFillsWholeBuffersAndLoopsPastItsEnd)
{
    // 0.1 s of stereo is about 17 KiB of PCM: each fill wraps round several times.
    stream.open(writeTone("short.ogg", 2, 0.1));
    EXPECT_FLOAT_EQ(stream.getVolume(), 1.0f);
    ASSERT_TRUE(stream.start());
    // Both buffers are full-sized even though the file decodes to less than one.
    for (ALuint buffer : stream.buffers)
        EXPECT_EQ(bufferInt(buffer, AL_SIZE), KesOggStream::kFillBytes);

    // Polled like a frame loop for longer than both buffers last.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    // A source that ran dry is restarted as a game loop would do, and update must keep returning
    // true.
    while (std::chrono::steady_clock::now() < end) {
        if (!stream.isPlaying())
            stream.start();
        EXPECT_TRUE(stream.update());
        sleepSeconds(0.02);
    }
    EXPECT_TRUE(stream.isPlaying());
    EXPECT_EQ(queued(), 2);
    EXPECT_GT(ov_pcm_tell(&stream.oggFile), 0);
}

TEST_F(OggStreamTest, StartOnAPlayingStreamLeavesTheQueueAlone)
{
    stream.open(writeTone("tone.ogg", 2, 1.0));
    ASSERT_TRUE(stream.start());
    // A second start on a playing source must decode nothing more, so the PCM position stays put.
    ogg_int64_t position = ov_pcm_tell(&stream.oggFile);
    EXPECT_TRUE(stream.start());
    EXPECT_EQ(queued(), 2);
    EXPECT_EQ(ov_pcm_tell(&stream.oggFile), position);
}

TEST_F(OggStreamTest, RestartAfterAStallQueuesExactlyTwoFreshBuffers)
{
    stream.open(writeTone("tone.ogg", 2, 3.0));
    ASSERT_TRUE(stream.start());
    for (int stall = 0; stall < 2; ++stall) {
        // No poll for longer than the two buffers last: the source runs dry.
        ASSERT_TRUE(waitForState(stream.source, AL_STOPPED, 2.0));
        EXPECT_FALSE(stream.isPlaying());
        ogg_int64_t position = ov_pcm_tell(&stream.oggFile);

        ASSERT_TRUE(stream.start());
        EXPECT_TRUE(stream.update());
        EXPECT_TRUE(stream.isPlaying()) << stall;
        EXPECT_EQ(queued(), 2) << stall;
        EXPECT_EQ(sourceInt(stream.source, AL_BUFFERS_PROCESSED), 0) << stall;
        // Worked: two buffers of 65536 bytes at 4 bytes per stereo frame is 32768 frames past the
        // stalled position, and update decodes nothing further since nothing was processed.
        EXPECT_EQ(ov_pcm_tell(&stream.oggFile), position + 2 * 65536 / 4) << stall;
    }
}

TEST_F(OggStreamTest, VolumeIsClampedStoredAndSent)
{
    stream.open(writeTone("tone.ogg", 1, 0.2));
    struct Case { float given, expected; };
    // Gain is clamped to 0 to 1, stored, and written to the source's AL_GAIN.
    for (Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.5f, 0.5f}}) {
        stream.setVolume(c.given);
        EXPECT_FLOAT_EQ(stream.getVolume(), c.expected) << c.given;
        EXPECT_FLOAT_EQ(sourceFloat(stream.source, AL_GAIN), c.expected) << c.given;
    }
}

TEST_F(OggStreamTest, DamagedAndSilentStreamsNeverHangAFill)
{
    // Mono at 22.05 kHz: the two first fills decode three seconds, past the
    // damage. The noise keeps the pages short enough for several to be hit.
    std::vector<float> samples = sineWave(1, 22050, 4.0, 440, 0.5);
    // The fixed-seed generator adds noise in [-0.2, 0.2) on top of the 0.5 sine, so every run
    // builds the same file.
    uint32_t seed = 1;
    for (float& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s += float(seed >> 8) / float(1u << 24) * 0.4f - 0.2f;
    }
    std::vector<uint8_t> ogg = makeOgg(1, 22050, samples);
    // cut keeps the first three quarters; scrambled rewrites the bytes between 50% and 60% of the
    // file.
    std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + ogg.size() * 3 / 4);
    std::vector<uint8_t> scrambled = ogg;
    for (size_t i = ogg.size() * 5 / 10; i < ogg.size() * 6 / 10; ++i)
        scrambled[i] = uint8_t(scrambled[i] * 31 + 7);
    writeBinaryFile("cut.ogg", cut);
    writeBinaryFile("scrambled.ogg", scrambled);
    writeBinaryFile("silent.ogg", makeOgg(2, 44100, {}));

    struct Case { const char* path; bool plays; bool printsError; };
    // The cut file plays without an error line, the scrambled one plays but prints one, and the
    // silent one queues nothing and does not play.
    const Case cases[] = {{"cut.ogg", true, false}, {"scrambled.ogg", true, true}, {"silent.ogg", false, false}};
    for (const Case& c : cases) {
        ASSERT_EQ(openError(stream, c.path), "(opened)") << c.path;
        // Captures stdout so the printed error text can be searched.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(stream.start());
        EXPECT_TRUE(stream.update());
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(stream.isPlaying(), c.plays) << c.path;
        EXPECT_EQ(queued(), c.plays ? 2 : 0) << c.path;
        EXPECT_EQ(printed.find(" ogg error: Unknown Ogg error.\n") != std::string::npos, c.printsError) << printed;
        stream.close();
    }
}

TEST_F(OggStreamTest, StreamThatWasNeverOpenedOrIsClosedIsSafe)
{
    // On a stream never opened, every call returns without effect, and start still returns true.
    KesOggStream unopened;
    EXPECT_FALSE(unopened.isPlaying());
    EXPECT_TRUE(unopened.start());
    EXPECT_TRUE(unopened.update());
    unopened.unqueueAll();
    unopened.setVolume(0.0f);
    unopened.close();

    stream.open(writeTone("tone.ogg", 2, 0.5));
    stream.start();
    stream.close();
    // close zeroes the source handle, and a later start on it still returns true.
    EXPECT_EQ(stream.source, 0u);
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_TRUE(stream.start());
    stream.close();
}

TEST_F(OggStreamTest, UnqueueAllEmptiesAStoppedSource)
{
    stream.open(writeTone("tone.ogg", 2, 0.5));
    stream.start();
    // The source is stopped directly through OpenAL, so unqueueAll here works on a stopped source.
    alSourceStop(stream.source);
    stream.unqueueAll();
    EXPECT_EQ(queued(), 0);
}
