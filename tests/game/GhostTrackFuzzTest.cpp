// Hostile ghost files against the track reader: damaged copies of real
// tracks, random bytes, NaN and infinities, lines far over the piece size and
// very large files must load or be skipped, never crash, leak or read out of
// bounds (run it under the sanitizers). KES_FUZZ_ITERATIONS sets the number
// of mutants (default 1500).

#include "KesGhostTrack.h"
#include "KesTransform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* kGhostMap = "data/maps/twin_paths1.rgb";
const char* kGhostFile = "data/saves/twin_paths1.txt";

int iterations()
{
    const char* text = std::getenv("KES_FUZZ_ITERATIONS");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1500;
}

std::string realTrack(int frames)
{
    std::string track;
    KesTransform transform;
    transform.setScale(0.08f);
    for (int i = 0; i < frames; ++i) {
        transform.rotateY(7.0f);
        transform.setTranslation(2000.0f - 12.5f * i, 300.0f - 3.0f * i, 90.0f + 4.0f * i);
        track += KesGhostTrack::formatLine(0.16f + 0.01f * i, transform.glMatrix());
    }
    return track;
}

// Edits that matter to a text of numbers: characters of numbers and their
// separators, words the scan knows, cut and doubled pieces, line breaks.
std::string mutate(const std::string& seed, std::mt19937& random)
{
    static const char* const words[] = {"nan", "-nan", "inf", "-INF", "infinity", "1e39", "-1e-50", "1e400",
                                        "0x1p3", "+", "-", ".", "e", "\r", "\t", "\n", "\n\n", " ", "\0"};
    static const char characters[] = "0123456789.-+eE \n\t\r,x";
    std::string out = seed;
    int edits = 1 + int(random() % 6);
    for (int e = 0; e < edits; ++e) {
        size_t at = out.empty() ? 0 : random() % out.size();
        switch (random() % 7) {
        case 0:
            if (!out.empty())
                out[at] = characters[random() % (sizeof characters - 1)];
            break;
        case 1: {
            const char* word = words[random() % (sizeof words / sizeof *words)];
            out.insert(at, word, std::max<size_t>(1, std::char_traits<char>::length(word)));
            break;
        }
        case 2:
            out.resize(at);  // truncation
            break;
        case 3:
            if (!out.empty())
                out.erase(at, 1 + random() % 40);
            break;
        case 4:
            out.insert(at, size_t(1 + random() % 400), characters[random() % (sizeof characters - 1)]);
            break;
        case 5: {
            size_t length = std::min(out.size() - at, size_t(random() % 300));
            out.insert(at, out.substr(at, length));
            break;
        }
        default:
            if (!out.empty())
                out[at] = char(random());
            break;
        }
    }
    return out;
}

size_t pieceLimit(const std::string& file)
{
    // Each piece is at most 199 characters, so no file gives more records.
    return file.size() / 2 + 1;
}

// What every load must leave behind, whatever it read.
void checkLoaded(KesGhostTrack& ghost, const std::string& file, int mutant)
{
    ASSERT_GE(ghost.count, 0) << mutant;
    ASSERT_EQ(ghost.records.size(), size_t(ghost.count) * KesGhostTrack::kRecordSize) << mutant;
    ASSERT_LE(size_t(ghost.count), pieceLimit(file)) << mutant;
    ASSERT_EQ(ghost.current, 0) << mutant;
    ASSERT_EQ(ghost.clock, 0.0f) << mutant;
    for (int step = 0; step < 8; ++step) {
        bool ended = ghost.advance(0.7f);
        if (ghost.count == 0) {
            ASSERT_FALSE(ended) << mutant;
            ASSERT_EQ(ghost.currentMatrix(), nullptr) << mutant;
        } else {
            ASSERT_GE(ghost.current, 0) << mutant;
            ASSERT_LT(ghost.current, ghost.count) << mutant;
            ASSERT_EQ(ended, ghost.current == ghost.count - 1) << mutant;
            ASSERT_EQ(ghost.currentMatrix(), &ghost.records[size_t(ghost.current) * 17 + 1]) << mutant;
        }
    }
    // Any complaint is the reader's own two-line message.
    const std::string log = readTextFile("err.txt");
    size_t line = 0;
    for (size_t at = 0; at < log.size(); ++line) {
        size_t end = log.find('\n', at);
        ASSERT_NE(end, std::string::npos) << mutant << ": " << log;
        const std::string text = log.substr(at, end - at);
        if (line % 2 == 0)
            ASSERT_EQ(text, "Error KesGhostTrack::load ") << mutant << ": " << log;
        else
            ASSERT_EQ(text.rfind('\t', 0), 0u) << mutant << ": " << log;
        at = end + 1;
    }
    ASSERT_EQ(line % 2, 0u) << mutant << ": " << log;
}

// Saves the file as the course's ghost, loads it into the track and checks
// what the load left.
void loadMutant(KesGhostTrack& ghost, const std::string& file, int mutant)
{
    writeTextFile(kGhostFile, file);
    std::remove("err.txt");
    ghost.load(kGhostMap);
    checkLoaded(ghost, file, mutant);
}

struct SavesDir : ScratchDir {
    SavesDir() { fs::create_directories("data/saves"); }
};

}  // namespace

TEST(GhostTrackFuzz, DamagedTracksLoadOrAreSkipped)
{
    SavesDir dir;
    const std::string seeds[] = {realTrack(6), realTrack(1), "nan 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" + realTrack(2)};
    std::mt19937 random(2024);
    KesGhostTrack ghost;  // one track through all mutants, as the game reloads its ghost
    const int n = iterations();
    for (int i = 0; i < n; ++i) {
        loadMutant(ghost, mutate(seeds[size_t(i) % 3], random), i);
        if (HasFatalFailure())
            return;
    }
}

TEST(GhostTrackFuzz, RandomBytesAndOverlongLines)
{
    SavesDir dir;
    std::mt19937 random(77);
    KesGhostTrack ghost;
    const int n = std::max(1, iterations() / 5);
    for (int i = 0; i < n; ++i) {
        std::string file(size_t(random() % 3000), '\0');
        for (char& c : file)
            c = char(random());
        if (i % 2)
            file = std::string(size_t(random() % 5000), '7') + "\n" + file;  // one enormous number
        loadMutant(ghost, file, i);
        if (HasFatalFailure())
            return;
    }
}

TEST(GhostTrackFuzz, HugeFilesAreReadWithinBounds)
{
    SavesDir dir;
    // 64 MiB of zero bytes (a sparse file), then two real frames.
    {
        FILE* file = std::fopen(kGhostFile, "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fseek(file, 64L << 20, SEEK_SET), 0);
        const std::string tail = "\n" + realTrack(2);
        std::fwrite(tail.data(), 1, tail.size(), file);
        std::fclose(file);
    }
    KesGhostTrack ghost;
    ghost.load(kGhostMap);
    EXPECT_EQ(ghost.count, 2);

    // More frames than any run has: the first ones are kept and it is logged.
    {
        std::string line = "0";
        for (int i = 1; i < KesGhostTrack::kRecordSize; ++i)
            line += " 0";
        line += "\n";
        std::string block;
        for (int i = 0; i < 4096; ++i)
            block += line;
        FILE* file = std::fopen(kGhostFile, "wb");
        ASSERT_NE(file, nullptr);
        for (int written = 0; written <= KesGhostTrack::kMaxRecords; written += 4096)
            std::fwrite(block.data(), 1, block.size(), file);
        std::fclose(file);
    }
    std::remove("err.txt");
    ghost.load(kGhostMap);
    EXPECT_EQ(ghost.count, KesGhostTrack::kMaxRecords);
    EXPECT_EQ(readTextFile("err.txt"), "Error KesGhostTrack::load \n\tmore than 1048576 frames, kept the first ones: "
                                       "data/saves/twin_paths1.txt\n");
}
