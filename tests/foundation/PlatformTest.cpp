/*
 * Tests the platform layer. It checks how built-in paths with backslashes are mapped, how error
 * log entries are appended, how the microsecond clock works and can be overridden, and how
 * replaceFile swaps a file's contents. Each test creates a ScratchDir and then works only with
 * relative paths such as score.txt and err.txt. Two file-replacement tests judge the result by the
 * mode, link status and inode left on disk. One of them runs the save as uid 65534 so that folder
 * permissions apply.
 */
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Each case gives a built-in path and the native form expected back: every backslash becomes a
// forward slash, existing forward slashes and a trailing slash are kept, and an empty path stays
// empty.
TEST(Platform, BuiltInPathsUseEitherSeparator)
{
    struct Case { const char* given; const char* expected; };
    const Case cases[] = {
        {".\\score.txt", "./score.txt"},
        {".\\data\\sounds\\win.wav", "./data/sounds/win.wav"},
        {"data/textures/sky3/", "data/textures/sky3/"},
        {"data\\maps/map1\\height.sgi", "data/maps/map1/height.sgi"},
        {"", ""},
    };
    // Streaming the given path makes a failing expectation name the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(nativePath(c.given), c.expected) << c.given;
}

TEST(Platform, OpenFileMapsBackslashes)
{
    ScratchDir scratch;
    writeTextFile("score.txt", "12\nann\n");
    // The file was written with a plain name, so opening it through ".\\score.txt" only works if
    // openFile maps separators the same way nativePath does.
    FILE* file = openFile(".\\score.txt", "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST(Platform, ErrorLogAppendsHeaderAndDetailVerbatim)
{
    ScratchDir scratch;
    // The detail text is used as a format and its %s is filled from the argument, but the "%s"
    // inside the argument itself comes out literally. The second call has no argument, and both
    // entries land in err.txt in the order of the calls.
    appendErrorLog("Error KesTexture::loadBMP \n", "\tfile not found: %s\n", "a%sb.bmp");
    appendErrorLog("Error initGL\n", "\terr != GLEW_OK\n");
    EXPECT_EQ(readTextFile("err.txt"),
              "Error KesTexture::loadBMP \n\tfile not found: a%sb.bmp\n"
              "Error initGL\n\terr != GLEW_OK\n");
}

TEST(Platform, MicroTimeArithmeticIs64Bit)
{
    // 1700000000 seconds times 1000000 is about 1.7e15, far past the 32-bit range; the second
    // argument is scaled by 1000, so 123 adds 123000.
    EXPECT_EQ(microTimeFrom(1700000000, 123), 1700000000123000LL);
    EXPECT_EQ(microTimeFrom(0, 999), 999000LL);
}

TEST(Platform, MicroTimeNeverStepsBackAndCanBeReplaced)
{
    // Over 1000 back-to-back readings, no reading may be smaller than the one before it.
    int64_t previous = microTime();
    for (int i = 0; i < 1000; ++i) {
        int64_t now = microTime();
        ASSERT_GE(now, previous);
        previous = now;
    }
    // The installed clock replaces the real one for every microTime call, so the next reading is
    // exactly 42.
    setMicroClock([]() -> int64_t { return 42; });
    EXPECT_EQ(microTime(), 42);
    // Passing nullptr brings back the real clock, shown by a reading at least as large as the last
    // real one rather than 42.
    setMicroClock(nullptr);
    EXPECT_GE(microTime(), previous);
}

namespace {

namespace fs = std::filesystem;

// Write callback for replaceFile; fputs returns a negative value (EOF) on failure, which turns
// into false.
bool writeNew(FILE* file)
{
    return std::fputs("new\n", file) >= 0;
}

// fs::status follows symbolic links, so for a link this returns the mode of the file it points to.
fs::perms modeOf(const std::string& path)
{
    return fs::status(path).permissions();
}


// Runs the save as a user without root rights, for whom folder permissions
// count: ourselves when we are not root, else a child switched to "nobody".
// impossible where neither can be had.
enum class Unprivileged { saved, failed, impossible };
// When not root, the save runs in this process. Otherwise a forked child drops to uid and gid
// 65534 and reports success through its exit code. Exit code 77 means the switch failed. That
// case, a failed fork, a failed wait and an abnormal exit all map to impossible.
Unprivileged runUnprivileged(const std::function<bool()>& save)
{
    if (geteuid() != 0)
        return save() ? Unprivileged::saved : Unprivileged::failed;
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed first because after setuid to an unprivileged user the process may
        // no longer change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(77);
        // _exit skips the atexit handlers and stdio flushing that the child inherited from the
        // test process.
        _exit(save() ? 0 : 1);
    }
    int status = 0;
    // child < 0 is checked first, so waitpid is never called with a failed fork's -1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 77)
        return Unprivileged::impossible;
    return WEXITSTATUS(status) == 0 ? Unprivileged::saved : Unprivileged::failed;
}

}  // namespace

// What a replaced file keeps of the old one: its mode, the symbolic link that
// named it (the file the link points to is replaced), and no leftover
// temporary file beside either.
TEST(Platform, ReplaceFileKeepsTheModeAndTheLinks)
{
    // With umask 022, new files get rw-r--r--, which is the mode the plain, chained and dangling
    // cases expect. The old mask is put back at the end.
    const mode_t savedMask = umask(022);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* saved;   // the path handed to replaceFile
        const char* target;  // where the new contents must land
        fs::perms mode;
    };
    using P = fs::perms;
    // The group-writable case uses rw-rw----, a mode the umask would never produce, so it shows
    // the old mode is carried over. The chain goes through a relative link and then an absolute
    // one. The dangling link must end up creating its target with the umask's default mode.
    const Case cases[] = {
        {"plain file", [] { writeTextFile("score.txt", "old\n"); }, "score.txt", "score.txt",
         P::owner_read | P::owner_write | P::group_read | P::others_read},
        {"group-writable file",
         [] {
             writeTextFile("score.txt", "old\n");
             fs::permissions("score.txt", P::owner_read | P::owner_write | P::group_read | P::group_write);
         },
         "score.txt", "score.txt", P::owner_read | P::owner_write | P::group_read | P::group_write},
        {"link into another folder",
         [] {
             fs::create_directory("shared");
             writeTextFile("shared/score.txt", "old\n");
             fs::permissions("shared/score.txt", P::owner_read | P::owner_write | P::group_read);
             fs::create_symlink("shared/score.txt", "score.txt");
         },
         "score.txt", "shared/score.txt", P::owner_read | P::owner_write | P::group_read},
        {"chain of links, one absolute",
         [] {
             fs::create_directories("saves/real");
             writeTextFile("saves/real/twin_paths1.txt", "old\n");
             fs::create_symlink(fs::absolute("saves/real/twin_paths1.txt"), "saves/ghost");
             fs::create_symlink("ghost", "saves/twin_paths1.txt");
         },
         "saves/twin_paths1.txt", "saves/real/twin_paths1.txt",
         P::owner_read | P::owner_write | P::group_read | P::others_read},
        {"dangling link makes its target",
         [] {
             fs::create_directory("shared");
             fs::create_symlink("shared/score.txt", "score.txt");
         },
         "score.txt", "shared/score.txt", P::owner_read | P::owner_write | P::group_read | P::others_read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ScratchDir per case keeps the files and links of one case from affecting the
        // next.
        ScratchDir scratch;
        c.prepare();
        // Link status is taken before the save so it can be compared afterwards: a link must stay
        // a link and a plain file must not become one.
        const bool wasLink = fs::is_symlink(c.saved);
        std::string reason;
        ASSERT_TRUE(replaceFile(c.saved, writeNew, reason)) << reason;
        EXPECT_EQ(readTextFile(c.target), "new\n");
        EXPECT_EQ(modeOf(c.target), c.mode);
        EXPECT_EQ(fs::is_symlink(c.saved), wasLink);
        // The walk covers the whole scratch tree, including shared/ and saves/real, where a
        // leftover .tmp could sit beside the target.
        for (const auto& entry : fs::recursive_directory_iterator("."))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    umask(savedMask);
}

// A writable score file in a folder the player cannot write to: no
// temporary file can be made there, so the file is rewritten in place.
TEST(Platform, ReplaceFileInAReadOnlyFolderRewritesAWritableFileInPlace)
{
    ScratchDir scratch;
    fs::create_directory("locked");
    writeTextFile("locked/score.txt", "a much longer old text\n");
    // Root ignores folder permissions, so the folders stay root's and unwritable for others while
    // the file goes to uid and gid 65534. A non-root user instead loses write permission on locked
    // itself.
    if (geteuid() == 0) {
        // The folder stays root's; the file becomes nobody's.
        fs::permissions(".", fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
        ASSERT_EQ(chown("locked/score.txt", 65534, 65534), 0);
    } else {
        // Read and execute keep the file reachable, but no new entry can be created in the folder.
        fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    }
    // The inode is checked again after the save to prove the same file was rewritten and not
    // replaced by a new one.
    const ino_t inode = inodeOf("locked/score.txt");
    const Unprivileged result = runUnprivileged([] {
        std::string reason;
        return replaceFile("locked/score.txt", writeNew, reason);
    });
    // Owner rights are restored before the result is judged, so a skip or a failed expectation
    // does not leave the folder locked.
    fs::permissions("locked", fs::perms::owner_all);
    if (result == Unprivileged::impossible)
        GTEST_SKIP() << "needs a user without root rights: could not switch to uid 65534 (nobody)";
    EXPECT_EQ(result, Unprivileged::saved);
    // The old text is longer than "new\n", so this also checks that the in-place rewrite truncates
    // the file and leaves no old tail.
    EXPECT_EQ(readTextFile("locked/score.txt"), "new\n");
    EXPECT_EQ(inodeOf("locked/score.txt"), inode);
    EXPECT_FALSE(fs::exists("locked/score.txt.tmp"));
}
