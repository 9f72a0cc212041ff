/*
 * Tests the startup helpers without a window: whole-word matching in a GL extension string,
 * scaling window pixels to the 800 x 600 virtual screen, the reshape, mouse and special-key
 * callbacks acting on the game gTheGame points at, the frame-rate window, and the choice of frame
 * kind for each game state. The callback tests point gTheGame at a local game and set it back to
 * null before returning.
 */
#include "KesFpsCounter.h"
#include "KesGame.h"
#include "TestSupport.h"
#include "Window.h"

#include <gtest/gtest.h>

TEST(ExtensionList, MatchesWholeCaseSensitiveNamesOnly)
{
    // GL_B is the start of GL_B_long, so a match must end at a blank or at the end of the string,
    // not merely at a prefix.
    const char* list = "GL_A GL_B_long GL_C";
    struct Case { const char* list; const char* name; bool found; };
    const Case cases[] = {
        {list, "GL_A", true},
        {list, "GL_B", false},       // only the start of a longer name
        {list, "GL_B_long", true},
        {list, "GL_C", true},        // last, no blank behind it
        {list, "gl_c", false},
        {list, "GL_", false},
        {"", "GL_A", false},
        {nullptr, "GL_A", false},    // a driver without an extension string
        {list, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extensionListHas(c.list, c.name), c.found) << (c.name ? c.name : "(null)");
}

TEST(ExtensionList, CopesWithDriverSizedLists)
{
    std::string list;
    for (int i = 0; i < 2000; ++i)
        list += "GL_EXT_filler_" + std::to_string(i) + " ";
    // The wanted name comes last, after about 37,000 characters of filler names.
    list += "GL_EXT_stencil_wrap";
    EXPECT_TRUE(extensionListHas(list.c_str(), "GL_EXT_stencil_wrap"));
    EXPECT_FALSE(extensionListHas(list.c_str(), "GL_EXT_filler_"));
}

TEST(MouseScaling, MapsWindowPixelsToTheVirtualScreen)
{
    struct Case { int x, y, width, height, virtualX, virtualY; };
    // Each case fits x * 800 / width and y * 600 / height rounded down: 1023 * 800 / 1024 is
    // 799.2, giving 799, and 399 * 800 / 400 gives 798.
    const Case cases[] = {
        {0, 0, 800, 600, 0, 0},
        {799, 599, 800, 600, 799, 599},
        {1023, 767, 1024, 768, 799, 599},
        {512, 384, 1024, 768, 400, 300},
        {399, 299, 400, 300, 798, 598},
    };
    for (const Case& c : cases) {
        int vx = -1, vy = -1;
        ASSERT_TRUE(scaleMouse(c.x, c.y, c.width, c.height, vx, vy));
        EXPECT_EQ(vx, c.virtualX);
        EXPECT_EQ(vy, c.virtualY);
    }
}

TEST(MouseScaling, ReshapeAppliesToTheNextMotionAndZeroSizeKeepsThePosition)
{
    KesGame game;
    gTheGame = &game;
    onReshape(800, 600);
    onMouseMotion(100, 50);
    EXPECT_EQ(game.mouseX, 100);
    EXPECT_EQ(game.mouseY, 50);
    // At 1600 x 1200 the same window pixel (100, 50) lands on (50, 25); a zero-sized window after
    // that leaves the position unchanged.
    onReshape(1600, 1200);
    onMouseMotion(100, 50);
    EXPECT_EQ(game.mouseX, 50);
    EXPECT_EQ(game.mouseY, 25);
    onReshape(0, 0);
    onMouseMotion(300, 300);
    EXPECT_EQ(game.mouseX, 50);
    EXPECT_EQ(game.mouseY, 25);
    onReshape(800, 600);
    gTheGame = nullptr;
}

TEST(SpecialKeys, OnlyTheGamesKeysReachTheKeyTable)
{
    KesGame game;
    game.state = Menu;
    gTheGame = &game;
    onSpecialKey(100, 0, 0);  // Left shares the entry of 'd'
    EXPECT_TRUE(game.keys[100]);
    onSpecialKeyUp(100, 0, 0);
    EXPECT_FALSE(game.keys[100]);
    for (int code = 109; code <= 119; ++code) {  // Shift, Ctrl, Alt, keypad 5, ...
        onSpecialKey(code, 0, 0);
        EXPECT_FALSE(game.keys[code]) << code;
    }
    // Of the codes checked, 1, 12 and 108 are forwarded, while 0, 13 and 256 are not.
    EXPECT_FALSE(isForwardedSpecialKey(0));
    EXPECT_TRUE(isForwardedSpecialKey(1));
    EXPECT_TRUE(isForwardedSpecialKey(12));
    EXPECT_FALSE(isForwardedSpecialKey(13));
    EXPECT_TRUE(isForwardedSpecialKey(108));
    EXPECT_FALSE(isForwardedSpecialKey(256));
    gTheGame = nullptr;
}

TEST(FpsCounter, WindowClosesOnlyStrictlyAfterOneSecond)
{
    KesFpsCounter counter;
    const int64_t start = counter.lastTime;
    EXPECT_EQ(counter.getFps(), 0);
    // The ticks at half a second, exactly one second and just past one second all count, so the
    // closing tick reports 3 and restarts the frame count at 0 from its own time.
    counter.tick(start + 500000);
    counter.tick(start + 1000000);  // exactly one second: still open
    EXPECT_EQ(counter.getFps(), 0);
    counter.tick(start + 1000001);
    EXPECT_EQ(counter.getFps(), 3);
    EXPECT_EQ(counter.frames, 0);
    EXPECT_EQ(counter.lastTime, start + 1000001);
}

TEST(GameObject, StartsLoadingAndDispatchesUnknownStatesToTheMenu)
{
    ScratchDir scratch;
    KesGame game;
    EXPECT_EQ(game.state, Loading);
    EXPECT_EQ(game.loadingStep, 0);
    EXPECT_TRUE(game.playerName.empty());
    EXPECT_GE(game.honkLockout, 0.0f);

    struct Case { int state; FrameKind kind; };
    // States outside the known ones, such as 7 and -1, fall back to the menu screen.
    const Case cases[] = {
        {Menu, FrameKind::MenuScreen},           {Race, FrameKind::RaceScreen},
        {SplitRace, FrameKind::SplitRaceScreen}, {Loading, FrameKind::LoadingStep},
        {Highscores, FrameKind::HighscoreScreen}, {NameEntry, FrameKind::NameEntryScreen},
        {7, FrameKind::MenuScreen},              {-1, FrameKind::MenuScreen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameKindFor(c.state), c.kind) << c.state;
}
