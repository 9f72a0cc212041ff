// Ghost tracks: the file name rule, the recorder's lines, reading a track
// into running times, playback, the copy to the ghost file and the matrix
// handed to GL.

#include "KesGhostTrack.h"
#include "KesTransform.h"
#include "Platform.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* kRecorderMap = "data/maps/twin_paths.rgb";
const char* kRecorderFile = "data/saves/twin_paths.txt";
const char* kGhostMap = "data/maps/twin_paths1.rgb";
const char* kGhostFile = "data/saves/twin_paths1.txt";

// A working directory with the saves folder the generated data set has.
struct SavesDir : ScratchDir {
    SavesDir() { fs::create_directories("data/saves"); }
};

// One track line: the step, then a matrix whose elements are base + i.
std::string trackLine(float step, float base = 0.0f)
{
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = base + float(i);
    return KesGhostTrack::formatLine(step, matrix);
}

// The same line as the C library writes it in the "C" locale.
std::string printfLine(float step, const float* matrix)
{
    std::string line;
    char number[128];
    std::snprintf(number, sizeof number, "%f ", double(step));
    line += number;
    for (int i = 0; i < 16; ++i) {
        std::snprintf(number, sizeof number, "%f ", double(matrix[i]));
        line += number;
    }
    return line + "\n";
}

float recordTime(const KesGhostTrack& track, int i)
{
    return track.records[size_t(i) * KesGhostTrack::kRecordSize];
}

}  // namespace

TEST(GhostTrack, FileNameRule)
{
    const struct {
        const char* mapPath;
        const char* expected;
    } cases[] = {
        {kRecorderMap, kRecorderFile},
        {kGhostMap, kGhostFile},
        {"other/dir/course.rgb", "data/saves/course.txt"},
        {"course.rgb", "data/saves/course.txt"},  // no folder: read as one
        {"data\\maps/ab.rgb", "data/saves/ab.txt"}, // only "/" splits
    };
    for (const auto& c : cases)
        EXPECT_EQ(KesGhostTrack::trackFileName(c.mapPath), c.expected) << c.mapPath;
    // Degenerate paths give some name and never crash.
    EXPECT_FALSE(KesGhostTrack::trackFileName("").empty());
    EXPECT_FALSE(KesGhostTrack::trackFileName(nullptr).empty());
}

TEST(GhostTrack, RecorderLineIsSeventeenFixedNumbersWithTrailingBlanks)
{
    KesTransform identity;
    EXPECT_EQ(KesGhostTrack::formatLine(0.0f, identity.glMatrix()),
              "0.000000 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 "
              "0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 \n");

    // A placed, scaled, turned player: every number as "%f " writes it.
    KesTransform player;
    player.setScale(0.08f);
    player.rotateY(33.0f);
    player.setTranslation(2000.0f, -123.456f, 90.0f);
    EXPECT_EQ(KesGhostTrack::formatLine(0.4567f, player.glMatrix()), printfLine(0.4567f, player.glMatrix()));

    const float extremes[16] = {3.4e38f, -3.4e38f, 1e-7f, -0.0000004f, 0.0000005f, 25600.125f, -1.5f, 0.1f,
                                123456.789f, 1e10f, -1e-10f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
    EXPECT_EQ(KesGhostTrack::formatLine(-2.5f, extremes), printfLine(-2.5f, extremes));
}

TEST(GhostTrack, RecorderEmptiesItsFileAndAppendsOneLinePerFrame)
{
    SavesDir dir;
    writeTextFile(kRecorderFile, "old run\n");
    KesGhostTrack recorder;
    recorder.setFile(kRecorderMap);
    EXPECT_EQ(recorder.fileName, kRecorderFile);
    EXPECT_TRUE(fs::exists(kRecorderFile));
    EXPECT_EQ(readTextFile(kRecorderFile), "");

    KesTransform transform;
    recorder.appendFrame(0.0f, transform);
    transform.setTranslation(1.0f, 2.0f, 3.0f);
    recorder.appendFrame(0.25f, transform);
    EXPECT_EQ(readTextFile(kRecorderFile), KesGhostTrack::formatLine(0.0f, KesTransform().glMatrix()) +
                                               KesGhostTrack::formatLine(0.25f, transform.glMatrix()));

    recorder.clear();
    EXPECT_EQ(readTextFile(kRecorderFile), "");
    recorder.close();  // nothing to release
    EXPECT_EQ(recorder.fileName, kRecorderFile);
}

TEST(GhostTrack, WithoutFileNameOrFolderNothingIsWrittenAndNothingCrashes)
{
    SavesDir dir;
    writeTextFile(kGhostFile, "previous ghost\n");
    KesGhostTrack unnamed;
    unnamed.appendFrame(1.0f, KesTransform());
    unnamed.clear();
    unnamed.saveAsGhost();
    EXPECT_EQ(readTextFile(kGhostFile), "previous ghost\n");

    EXPECT_EQ(readTextFile("err.txt"), "");

    // The recorder's folder missing: every write is skipped, and the run
    // that was not recorded is not saved, which err.txt says.
    fs::remove_all("data");
    KesGhostTrack recorder;
    recorder.setFile(kRecorderMap);
    recorder.appendFrame(1.0f, KesTransform());
    EXPECT_FALSE(recorder.saveAsGhost());
    EXPECT_FALSE(fs::exists("data"));
    EXPECT_EQ(readTextFile("err.txt"), "Error KesGhostTrack::saveAsGhost \n\tthe run could not be recorded whole, "
                                       "the old ghost is kept: data/saves/twin_paths.txt\n");
}

TEST(GhostTrack, ReadingFormsRunningTimesAndPlaybackFollowsTheClock)
{
    SavesDir dir;
    writeTextFile(kGhostFile, trackLine(1.0f, 10.0f) + trackLine(2.0f, 20.0f) + trackLine(3.0f, 30.0f));
    KesGhostTrack ghost;
    ghost.load(kGhostMap);
    ASSERT_EQ(ghost.count, 3);
    ASSERT_EQ(ghost.records.size(), 3u * KesGhostTrack::kRecordSize);
    EXPECT_FLOAT_EQ(recordTime(ghost, 0), 1.0f);
    EXPECT_FLOAT_EQ(recordTime(ghost, 1), 3.0f);
    EXPECT_FLOAT_EQ(recordTime(ghost, 2), 6.0f);
    EXPECT_FLOAT_EQ(ghost.records[KesGhostTrack::kRecordSize + 1], 20.0f);   // matrix as read
    EXPECT_FLOAT_EQ(ghost.records[2 * KesGhostTrack::kRecordSize + 16], 45.0f);
    EXPECT_EQ(ghost.current, 0);
    EXPECT_EQ(ghost.clock, 0.0f);

    EXPECT_FALSE(ghost.advance(2.5f));  // clock 2.5: past record 0 (1), not record 1 (3)
    EXPECT_EQ(ghost.current, 1);
    EXPECT_TRUE(ghost.advance(2.5f));   // clock 5: the last record
    EXPECT_EQ(ghost.current, 2);
    EXPECT_TRUE(ghost.advance(0.1f));   // and it stays at its end
    EXPECT_EQ(ghost.current, 2);
    EXPECT_FLOAT_EQ(ghost.currentMatrix()[0], 30.0f);

    // A clock exactly at a record's time does not move past that record.
    ghost.load(kGhostMap);
    EXPECT_FALSE(ghost.advance(1.0f));
    EXPECT_EQ(ghost.current, 0);
    EXPECT_FALSE(ghost.advance(2.0f));
    EXPECT_EQ(ghost.current, 1);
    EXPECT_TRUE(ghost.advance(0.001f));
}

TEST(GhostTrack, ReaderEdgeCases)
{
    SavesDir dir;
    KesGhostTrack ghost;

    // One valid line: the ghost is at its end at once.
    writeTextFile(kGhostFile, trackLine(0.5f));
    ghost.load(kGhostMap);
    EXPECT_EQ(ghost.count, 1);
    EXPECT_TRUE(ghost.advance(0.0f));

    // No valid line: no records, never an end; the damage is logged.
    writeTextFile(kGhostFile, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 \ngarbage\n\n");
    ghost.load(kGhostMap);
    EXPECT_EQ(ghost.count, 0);
    EXPECT_TRUE(ghost.records.empty());
    EXPECT_EQ(ghost.currentMatrix(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ghost.advance(100.0f));
    EXPECT_EQ(readTextFile("err.txt"), "Error KesGhostTrack::load \n"
                                       "\tskipped 2 lines without 17 numbers: data/saves/twin_paths1.txt\n");

    // Short lines are skipped and the others count; CRLF ends, tabs, signs,
    // extra numbers and a piece over 199 characters are read as the scan reads them.
    std::remove("err.txt");
    std::string crlf = trackLine(2.0f);
    crlf.insert(crlf.size() - 1, "\r");
    std::string long250 = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17" + std::string(200, ' ') + "99\n";
    writeTextFile(kGhostFile, "1 2 3\n" + crlf + "+1\t-2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\n" + long250);
    ghost.load(kGhostMap);
    ASSERT_EQ(ghost.count, 3);
    EXPECT_FLOAT_EQ(recordTime(ghost, 0), 2.0f);
    EXPECT_FLOAT_EQ(recordTime(ghost, 1), 3.0f);
    EXPECT_FLOAT_EQ(ghost.records[KesGhostTrack::kRecordSize + 1], -2.0f);
    EXPECT_FLOAT_EQ(recordTime(ghost, 2), 4.0f);
    EXPECT_NE(readTextFile("err.txt").find("skipped 2 lines"), std::string::npos);  // "1 2 3" and "99"

    // NaN and infinities are numbers to the scan; a NaN time holds the
    // playback where it is.
    writeTextFile(kGhostFile, "nan 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                              "1 inf -INF 1e39 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    ghost.load(kGhostMap);
    ASSERT_EQ(ghost.count, 2);
    EXPECT_TRUE(std::isnan(recordTime(ghost, 1)));
    EXPECT_TRUE(std::isinf(ghost.records[KesGhostTrack::kRecordSize + 3]));
    EXPECT_FALSE(ghost.advance(5.0f));
    EXPECT_EQ(ghost.current, 0);
}

TEST(GhostTrack, MissingFileKeepsTheRecordsButRestartsThePlayback)
{
    SavesDir dir;
    writeTextFile(kGhostFile, trackLine(1.0f) + trackLine(1.0f));
    KesGhostTrack ghost;
    ghost.load(kGhostMap);
    EXPECT_TRUE(ghost.advance(5.0f));  // a finished ghost race

    std::remove(kGhostFile);
    ghost.load(kGhostMap);
    EXPECT_EQ(ghost.count, 2);
    EXPECT_EQ(ghost.current, 0);
    EXPECT_EQ(ghost.clock, 0.0f);
    EXPECT_FALSE(ghost.advance(0.5f));  // the next race is not lost on its first frame

    // Never loaded and no file: nothing to play, never an end.
    KesGhostTrack empty;
    empty.load(kGhostMap);
    EXPECT_EQ(empty.count, 0);
    EXPECT_FALSE(empty.advance(1.0f));
    EXPECT_EQ(readTextFile("err.txt"), "");
}

TEST(GhostTrack, RecordedRunReadsBackAsItsMatrices)
{
    SavesDir dir;
    KesGhostTrack recorder;
    recorder.setFile(kGhostMap);  // record straight into the ghost's file
    KesTransform transform;
    transform.setScale(0.08f);
    for (int frame = 0; frame < 4; ++frame) {
        transform.rotateY(10.0f);
        transform.setTranslation(2000.0f - 7.5f * frame, 100.25f, 90.0f + frame);
        recorder.appendFrame(0.5f, transform);
    }
    KesGhostTrack ghost;
    ghost.load(kGhostMap);
    ASSERT_EQ(ghost.count, 4);
    EXPECT_FLOAT_EQ(recordTime(ghost, 3), 2.0f);
    const float* last = &ghost.records[3 * KesGhostTrack::kRecordSize + 1];
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(last[i], transform.glMatrix()[i], 5e-7f + 1e-6f * std::fabs(transform.glMatrix()[i])) << i;
}

TEST(GhostTrack, SaveAsGhostCopiesByteForByteThroughATemporaryFile)
{
    SavesDir dir;
    KesGhostTrack recorder;
    recorder.setFile(kRecorderMap);
    std::string content = trackLine(0.0f) + std::string(500, 'x') + "\n" + trackLine(1.0f, 5.0f);
    content += std::string("nul\0byte and no newline at the end", 34);
    writeTextFile(kRecorderFile, content);
    writeTextFile(kGhostFile, "the previous ghost, a longer file than the new one\n" + std::string(5000, 'p'));

    recorder.saveAsGhost();
    EXPECT_EQ(readBinaryFile(kGhostFile), readBinaryFile(kRecorderFile));
    EXPECT_EQ(readTextFile(kGhostFile), content);
    EXPECT_EQ(readTextFile(kRecorderFile), content);  // the source is left alone
    for (const auto& entry : fs::directory_iterator("data/saves"))
        EXPECT_TRUE(entry.path().filename() == "twin_paths.txt" || entry.path().filename() == "twin_paths1.txt")
            << entry.path();

    // A source that cannot be opened leaves the old ghost untouched.
    std::remove(kRecorderFile);
    recorder.saveAsGhost();
    EXPECT_EQ(readTextFile(kGhostFile), content);

    // A run without a single whole frame never replaces a ghost.
    for (const std::string& run : {std::string(), std::string("\n\n"), trackLine(1.0f).substr(0, 60)}) {
        recorder.clear();
        writeTextFile(kRecorderFile, run);
        EXPECT_FALSE(recorder.saveAsGhost());
        EXPECT_EQ(readTextFile(kGhostFile), content);
    }
    const std::string noFrame = "Error KesGhostTrack::saveAsGhost \n\tthe run holds no complete frame, "
                                "the old ghost is kept: data/saves/twin_paths.txt\n";
    EXPECT_EQ(readTextFile("err.txt"),
              "Error KesGhostTrack::saveAsGhost \n\tNo such file or directory: data/saves/twin_paths.txt\n" +
                  noFrame + noFrame + noFrame);
}

// A full disk during the race: the recorder's lines fail to reach the file
// (/dev/full takes the open but fails every write, for root as well). The
// run is not made the next ghost, and err.txt says why.
TEST(GhostTrack, ARunThatFailedToRecordKeepsTheOldGhost)
{
    SavesDir dir;
    const std::string oldGhost = trackLine(1.0f) + trackLine(1.0f, 3.0f);
    writeTextFile(kGhostFile, oldGhost);
    KesGhostTrack recorder;
    recorder.setFile(kRecorderMap);
    KesTransform transform;
    recorder.appendFrame(0.0f, transform);
    EXPECT_FALSE(recorder.recordingFailed);

    recorder.fileName = "/dev/full";
    recorder.appendFrame(0.1f, transform);  // this frame is lost
    EXPECT_TRUE(recorder.recordingFailed);
    recorder.fileName = kRecorderFile;
    recorder.appendFrame(0.1f, transform);  // room again: the run still has a hole
    EXPECT_FALSE(recorder.saveAsGhost());
    EXPECT_EQ(readTextFile(kGhostFile), oldGhost);
    EXPECT_EQ(readTextFile("err.txt"), "Error KesGhostTrack::saveAsGhost \n\tthe run could not be recorded whole, "
                                       "the old ghost is kept: data/saves/twin_paths.txt\n");

    // The next race starts with an emptied file and a clean record.
    recorder.clear();
    recorder.appendFrame(0.5f, transform);
    EXPECT_TRUE(recorder.saveAsGhost());
    EXPECT_EQ(readTextFile(kGhostFile), KesGhostTrack::formatLine(0.5f, transform.glMatrix()));

    // A recording that cannot even be opened (no room for a new file, a
    // directory in its place) fails the same way.
    fs::remove(kRecorderFile);
    fs::create_directory(kRecorderFile);
    recorder.clear();
    recorder.appendFrame(0.5f, transform);
    EXPECT_TRUE(recorder.recordingFailed);
    EXPECT_FALSE(recorder.saveAsGhost());
    EXPECT_EQ(readTextFile(kGhostFile), KesGhostTrack::formatLine(0.5f, transform.glMatrix()));
}

// The copy itself failing (here the temporary file or the rename) leaves the
// ghost and logs the system's reason with the ghost file's name.
TEST(GhostTrack, AFailedGhostCopyKeepsTheOldGhostAndLogsWhy)
{
    const struct {
        const char* inTheWay;
        const char* logged;
    } cases[] = {
        {"data/saves/twin_paths1.txt.tmp", "\tIs a directory: data/saves/twin_paths1.txt\n"},
        {"data/saves/twin_paths1.txt/x", "\tIs a directory: data/saves/twin_paths1.txt\n"},
    };
    for (const auto& c : cases) {
        SavesDir dir;
        fs::create_directories(c.inTheWay);
        if (!fs::is_directory(kGhostFile))
            writeTextFile(kGhostFile, "old ghost\n");
        KesGhostTrack recorder;
        recorder.setFile(kRecorderMap);
        recorder.appendFrame(0.5f, KesTransform());
        EXPECT_FALSE(recorder.saveAsGhost()) << c.inTheWay;
        EXPECT_EQ(readTextFile("err.txt"), std::string("Error KesGhostTrack::saveAsGhost \n") + c.logged)
            << c.inTheWay;
        if (fs::is_regular_file(kGhostFile)) {
            EXPECT_EQ(readTextFile(kGhostFile), "old ghost\n");
        }
        EXPECT_FALSE(fs::is_regular_file("data/saves/twin_paths1.txt.tmp"));
    }
}

TEST(GhostTrack, DefaultTrackHelpersUseTheFixedFile)
{
    SavesDir dir;
    writeTextFile(KesGhostTrack::kDefaultTrackFile, trackLine(2.0f) + trackLine(2.0f));
    KesGhostTrack track;
    track.loadDefault();
    EXPECT_EQ(track.count, 2);
    EXPECT_FLOAT_EQ(recordTime(track, 1), 4.0f);
    track.clearDefault();
    EXPECT_EQ(readTextFile(KesGhostTrack::kDefaultTrackFile), "");
    EXPECT_TRUE(track.fileName.empty());

    track.freeRecords();
    EXPECT_EQ(track.count, 0);
    EXPECT_TRUE(track.records.empty());
}

// With a locale whose decimal point is a comma, the files still use points
// both ways, so a ghost written under one locale reads under any other.
TEST(GhostTrack, FilesUseThePointWhateverTheLocale)
{
    SavesDir dir;
    fs::create_directories("locales");
    if (std::system("localedef -i de_DE -f UTF-8 locales/de_DE.UTF-8 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "localedef cannot make a comma locale here";
    const std::string previousPath = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
    setenv("LOCPATH", (dir.path() + "/locales").c_str(), 1);
    const std::string previousLocale = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    KesGhostTrack recorder;
    recorder.setFile(kGhostMap);
    KesTransform transform;
    transform.setTranslation(1.5f, 2.25f, -3.75f);
    recorder.appendFrame(0.5f, transform);
    KesGhostTrack ghost;
    ghost.load(kGhostMap);

    std::setlocale(LC_NUMERIC, previousLocale.c_str());
    if (previousPath.empty())
        unsetenv("LOCPATH");
    else
        setenv("LOCPATH", previousPath.c_str(), 1);
    if (!comma)
        GTEST_SKIP() << "the comma locale did not load";
    ASSERT_STREQ(probe, "1,5");  // the C library itself would write a comma

    EXPECT_EQ(readTextFile(kGhostFile), KesGhostTrack::formatLine(0.5f, transform.glMatrix()));
    EXPECT_NE(readTextFile(kGhostFile).find("0.500000 "), std::string::npos);
    ASSERT_EQ(ghost.count, 1);
    EXPECT_FLOAT_EQ(ghost.records[13], 1.5f);
    EXPECT_FLOAT_EQ(ghost.records[14], 2.25f);
    EXPECT_FLOAT_EQ(ghost.records[15], -3.75f);
}

TEST(GhostTrack, ApplyTransformMultipliesTheCurrentRecordsMatrix)
{
    ensureGlContext();
    SavesDir dir;
    KesTransform first, second;
    first.setTranslation(1.0f, 2.0f, 3.0f);
    second.rotateY(90.0f);
    second.setTranslation(-4.0f, 5.0f, 6.0f);
    writeTextFile(kGhostFile, KesGhostTrack::formatLine(1.0f, first.glMatrix()) +
                                  KesGhostTrack::formatLine(1.0f, second.glMatrix()));

    auto modelviewAfterApply = [](const KesGhostTrack& track) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(10.0f, 0.0f, 0.0f);
        track.applyTransform();
        KesMatrix m;
        glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
        return m;
    };

    KesGhostTrack ghost;
    KesMatrix untouched = modelviewAfterApply(ghost);  // no records: matrix left alone
    EXPECT_FLOAT_EQ(untouched.m[12], 10.0f);
    EXPECT_FLOAT_EQ(untouched.m[0], 1.0f);

    ghost.load(kGhostMap);
    KesMatrix atFirst = modelviewAfterApply(ghost);
    EXPECT_FLOAT_EQ(atFirst.m[12], 11.0f);
    EXPECT_FLOAT_EQ(atFirst.m[13], 2.0f);
    ghost.advance(1.5f);
    KesMatrix atSecond = modelviewAfterApply(ghost);
    EXPECT_NEAR(atSecond.m[12], 6.0f, 1e-5f);
    EXPECT_NEAR(atSecond.m[14], 6.0f, 1e-5f);
    EXPECT_NEAR(atSecond.m[0], second.glMatrix()[0], 1e-6f);
    EXPECT_NEAR(atSecond.m[8], second.glMatrix()[8], 1e-6f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
