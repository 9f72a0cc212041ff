#include "TestSupport.h"

#include "Platform.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    previous = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "kestrun-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    fs::current_path(dir);
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    fs::current_path(previous, ignored);
    fs::remove_all(dir, ignored);
}

ino_t inodeOf(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> readBinaryFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string gameDataDir() { return KES_GAME_DIR; }

std::string testOutputDir()
{
    fs::create_directories(KES_TEST_OUTPUT_DIR);
    return KES_TEST_OUTPUT_DIR;
}

// Test discovery hands the tests only the first of the variables in
// KES_TEST_ENV, so LeakSanitizer gets its suppressions from here.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" KES_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}

// AddressSanitizer's __tls_get_addr hook records the dynamic TLS blocks of
// the dlopen'ed GL driver, and at exit it can hold a stale, garbage range for
// one of them; the leak check then reads it and dies ("Tracer caught signal
// 11", "LeakSanitizer has encountered a fatal error") after the tests have
// passed, in some runs only. Without the hook those blocks are not scanned:
// only the driver's thread-local data lives there (its leaks are suppressed
// anyway), while our code is linked into the executables and its
// thread-locals sit in the static TLS, which is still scanned.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

void ensureGlContext()
{
    static bool ready = false;
    if (ready)
        return;
    int argc = 1;
    char name[] = "kestrun-test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(800, 600);
    glutCreateWindow("kestrun-test");
    if (glewInit() != GLEW_OK)
        throw std::runtime_error("glewInit failed");
    keepGraphicsDriversLoaded();
    ready = true;
}

bool saveFramebufferPng(const std::string& path, int width, int height, bool front)
{
    std::vector<uint8_t> bottomUp(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(front ? GL_FRONT : GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[size_t(height - 1 - y) * row], row, &topDown[size_t(y) * row]);
    return writePng(path, width, height, topDown);
}
