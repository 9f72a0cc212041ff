#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
    for (const Case& c : cases)
        EXPECT_EQ(nativePath(c.given), c.expected) << c.given;
}

TEST(Platform, OpenFileMapsBackslashes)
{
    ScratchDir scratch;
    writeTextFile("score.txt", "12\nann\n");
    FILE* file = openFile(".\\score.txt", "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST(Platform, ErrorLogAppendsHeaderAndDetailVerbatim)
{
    ScratchDir scratch;
    appendErrorLog("Error KesTexture::loadBMP \n", "\tfile not found: %s\n", "a%sb.bmp");
    appendErrorLog("Error initGL\n", "\terr != GLEW_OK\n");
    EXPECT_EQ(readTextFile("err.txt"),
              "Error KesTexture::loadBMP \n\tfile not found: a%sb.bmp\n"
              "Error initGL\n\terr != GLEW_OK\n");
}

TEST(Platform, MicroTimeArithmeticIs64Bit)
{
    EXPECT_EQ(microTimeFrom(1700000000, 123), 1700000000123000LL);
    EXPECT_EQ(microTimeFrom(0, 999), 999000LL);
}

TEST(Platform, MicroTimeNeverStepsBackAndCanBeReplaced)
{
    int64_t previous = microTime();
    for (int i = 0; i < 1000; ++i) {
        int64_t now = microTime();
        ASSERT_GE(now, previous);
        previous = now;
    }
    setMicroClock([]() -> int64_t { return 42; });
    EXPECT_EQ(microTime(), 42);
    setMicroClock(nullptr);
    EXPECT_GE(microTime(), previous);
}
