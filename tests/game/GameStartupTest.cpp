/*
 * Tests the startup and input helpers that work outside the frame loop. These cover the GL
 * extension-string matcher, the mapping of window pixels to the 800x600 virtual screen, the
 * special-key filter, name typing, the texture-filter and music-volume keys, the FPS counter's
 * one-second window, and the mapping from game state to frame kind. Tests that drive the free
 * callbacks point gTheGame at a local game and set it back to nullptr at the end. Tests that flip
 * global flags read them first and either restore them or check that they end at the saved value.
 */
#include "KesFpsCounter.h"
#include "KesGame.h"
#include "KesTexture.h"
#include "TestSupport.h"
#include "Window.h"

#include <gtest/gtest.h>

// A name matches only as a whole blank-separated token of the same case; a prefix, an empty name,
// an empty list and a null list all fail.
TEST(ExtensionList, MatchesWholeCaseSensitiveNamesOnly)
{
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

// The list comes to about 36,900 characters: 2000 times the 15 fixed characters plus 6890 digits,
// then the 19-character name, which is last and has no blank after it.
TEST(ExtensionList, CopesWithDriverSizedLists)
{
    std::string list;
    for (int i = 0; i < 2000; ++i)
        list += "GL_EXT_filler_" + std::to_string(i) + " ";
    list += "GL_EXT_stencil_wrap";
    EXPECT_TRUE(extensionListHas(list.c_str(), "GL_EXT_stencil_wrap"));
    EXPECT_FALSE(extensionListHas(list.c_str(), "GL_EXT_filler_"));
}

// Both names must appear as whole tokens, in any order; one alone, a longer name that begins with
// the second, or a null list gives false.
TEST(ExtensionList, EachCapabilityNeedsBothNamesOfItsPair)
{
    struct Case { const char* list; bool found; };
    const Case cases[] = {
        {"GL_EXT_stencil_two_side GL_EXT_stencil_wrap", true},
        {"GL_EXT_stencil_wrap GL_X GL_EXT_stencil_two_side", true},
        {"GL_EXT_stencil_two_side", false},
        {"GL_EXT_stencil_wrap", false},
        {"GL_EXT_stencil_two_side GL_EXT_stencil_wrap_more", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extensionPairListed(c.list, "GL_EXT_stencil_two_side", "GL_EXT_stencil_wrap"), c.found)
            << (c.list ? c.list : "(null)");
}

// The expected values follow x * 800 / width and y * 600 / height rounded down; for example 1023 *
// 800 / 1024 = 799.2 gives 799, and 399 * 800 / 400 gives 798.
TEST(MouseScaling, MapsWindowPixelsToTheVirtualScreen)
{
    struct Case { int x, y, width, height, virtualX, virtualY; };
    const Case cases[] = {
        {0, 0, 800, 600, 0, 0},
        {799, 599, 800, 600, 799, 599},
        {1023, 767, 1024, 768, 799, 599},
        {512, 384, 1024, 768, 400, 300},
        {399, 299, 400, 300, 798, 598},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows an output that scaleMouse left unset.
        int vx = -1, vy = -1;
        ASSERT_TRUE(scaleMouse(c.x, c.y, c.width, c.height, vx, vy));
        EXPECT_EQ(vx, c.virtualX);
        EXPECT_EQ(vy, c.virtualY);
    }
}

// After a reshape to 1600x1200 the point (100, 50) halves to (50, 25); after a zero-sized reshape
// a motion must leave the previous position in place.
TEST(MouseScaling, ReshapeAppliesToTheNextMotionAndZeroSizeKeepsThePosition)
{
    KesGame game;
    gTheGame = &game;
    onReshape(800, 600);
    onMouseMotion(100, 50);
    EXPECT_EQ(game.mouseX, 100);
    EXPECT_EQ(game.mouseY, 50);
    onReshape(1600, 1200);
    onMouseMotion(100, 50);
    EXPECT_EQ(game.mouseX, 50);
    EXPECT_EQ(game.mouseY, 25);
    onReshape(0, 0);
    onMouseMotion(300, 300);
    EXPECT_EQ(game.mouseX, 50);
    EXPECT_EQ(game.mouseY, 25);
    // Puts the window size back to 800x600 before gTheGame is cleared.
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
    // F2 toggles the flag on key-down, and the release in between lets the second press toggle it
    // back to the saved value.
    const bool debugText = gShowDebugText;
    onSpecialKey(2, 0, 0);  // F2
    EXPECT_NE(gShowDebugText, debugText);
    onSpecialKeyUp(2, 0, 0);
    onSpecialKey(2, 0, 0);
    EXPECT_EQ(gShowDebugText, debugText);
    // These codes are not forwarded, so their key-table entries stay false.
    for (int code = 109; code <= 119; ++code) {  // Shift, Ctrl, Alt, keypad 5, ...
        onSpecialKey(code, 0, 0);
        EXPECT_FALSE(game.keys[code]) << code;
    }
    // The boundaries checked: 0 and 13 lie outside, 1, 12 and 108 inside, and 256 outside.
    EXPECT_FALSE(isForwardedSpecialKey(0));
    EXPECT_TRUE(isForwardedSpecialKey(1));
    EXPECT_TRUE(isForwardedSpecialKey(12));
    EXPECT_FALSE(isForwardedSpecialKey(13));
    EXPECT_TRUE(isForwardedSpecialKey(108));
    EXPECT_FALSE(isForwardedSpecialKey(256));
    gTheGame = nullptr;
}

TEST(GameInput, NameEntryTypesPrintableCharactersUpToEight)
{
    KesGame game;
    game.state = NameEntry;
    gTheGame = &game;
    const bool shadowVolumes = gShowShadowVolumes;
    // Each key goes down and comes up again, as typed.
    auto type = [](unsigned char key) {
        onKey(key, 0, 0);
        onKeyUp(key, 0, 0);
    };
    auto typeSpecial = [](int key) {
        onSpecialKey(key, 0, 0);
        onSpecialKeyUp(key, 0, 0);
    };
    type(8);                     // Backspace on an empty name
    EXPECT_EQ(game.playerName, "");
    type('h');                   // types and toggles the shadow-volume view
    EXPECT_NE(gShowShadowVolumes, shadowVolumes);
    typeSpecial(100);            // Left types its code's letter
    typeSpecial(3);              // F3 toggles, types nothing
    type(' ');
    type(200);                   // not printable
    EXPECT_EQ(game.playerName, "hd ");
    // Removes the trailing blank, leaving "hd".
    type(8);
    for (const char* c = "abcdefgx"; *c; ++c)
        type(*c);
    // "hd" plus a to f reaches eight characters, so g and x are dropped.
    EXPECT_EQ(game.playerName, "hdabcdef");
    type(8);
    EXPECT_EQ(game.playerName, "hdabcde");
    // A second h puts the flag back to its saved value.
    type('h');
    EXPECT_EQ(gShowShadowVolumes, shadowVolumes);
    typeSpecial(3);
    gTheGame = nullptr;
}

// Code 5 and then code 4 each keep the settings on their first press and change them on the
// second. Code 5 turns mipmaps off, which moves the min filter from GL_LINEAR_MIPMAP_LINEAR to
// GL_LINEAR, and code 4 moves both filters to GL_NEAREST.
TEST(GameInput, TextureKeysKeepTheSettingsOnTheFirstPressAndSwitchOnTheSecond)
{
    KesGame game;
    game.state = Menu;
    setTextureFilterLinear();
    enableMipmaps();
    // Both flags start false, which is the state in which a first press keeps the settings.
    gFilterNearestNext = gMipmapsOffNext = false;
    auto press = [&game](int code) {
        game.keyDown(code);
        game.keyUp(code);
    };
    press(5);
    EXPECT_TRUE(gTextureMipmaps);
    EXPECT_EQ(gTextureMinFilter, GLenum(GL_LINEAR_MIPMAP_LINEAR));
    press(5);
    EXPECT_FALSE(gTextureMipmaps);
    EXPECT_EQ(gTextureMinFilter, GLenum(GL_LINEAR));
    press(4);
    EXPECT_EQ(gTextureMagFilter, GLenum(GL_LINEAR));
    press(4);
    EXPECT_EQ(gTextureMagFilter, GLenum(GL_NEAREST));
    EXPECT_EQ(gTextureMinFilter, GLenum(GL_NEAREST));
    // Restores the global texture state for later tests.
    setTextureFilterLinear();
    enableMipmaps();
    gFilterNearestNext = gMipmapsOffNext = false;
}

TEST(GameInput, PlusAndMinusSetTheRaceMusicVolumeOnlyInARace)
{
    KesGame game;
    game.raceMusic.setVolume(0.5f);
    auto press = [&game](int code) {
        game.keyDown(code);
        game.keyUp(code);
    };
    game.state = Menu;
    press('+');
    EXPECT_FLOAT_EQ(game.raceMusic.getVolume(), 0.5f);
    game.state = Race;
    // Each '+' multiplies the volume by 1.33, capped at 1: 0.5 gives 0.665, then 0.88445, and
    // 0.88445 * 1.33 = 1.176 is capped to 1.0. In the menu, '+' changes nothing.
    const float expected[] = {0.665f, 0.88445f, 1.0f};
    for (float volume : expected) {
        press('+');
        EXPECT_NEAR(game.raceMusic.getVolume(), volume, 1e-5f);
    }
    game.raceMusic.setVolume(0.5f);
    game.state = SplitRace;
    // keyDown alone is enough; from 0.5 a '-' gives 0.165.
    game.keyDown('-');
    EXPECT_NEAR(game.raceMusic.getVolume(), 0.165f, 1e-5f);
}

// lastTime and the tick times are in microseconds, and the window closes only once more than a
// second has passed. At +1000000 the window stays open; at +1000001 the three ticks are reported,
// and frames and lastTime restart.
TEST(FpsCounter, WindowClosesOnlyStrictlyAfterOneSecond)
{
    KesFpsCounter counter;
    const int64_t start = counter.lastTime;
    EXPECT_EQ(counter.getFps(), 0);
    counter.tick(start + 500000);
    counter.tick(start + 1000000);  // exactly one second: still open
    EXPECT_EQ(counter.getFps(), 0);
    counter.tick(start + 1000001);
    EXPECT_EQ(counter.getFps(), 3);
    EXPECT_EQ(counter.frames, 0);
    EXPECT_EQ(counter.lastTime, start + 1000001);
}

// A new game starts in Loading at step 0 and reads score.txt. Its two entries are 57 and 31, so a
// score of 40 would take second place. Values outside the states, 7 and -1, map to the menu
// screen.
TEST(GameObject, StartsLoadingAndDispatchesUnknownStatesToTheMenu)
{
    ScratchDir scratch;
    writeTextFile("score.txt", "57\nanna\n31\nbob\n");
    KesGame game;
    EXPECT_EQ(game.state, Loading);
    EXPECT_EQ(game.loadingStep, 0);
    EXPECT_TRUE(game.playerName.empty());
    EXPECT_GE(game.honkLockout, 0.0f);
    EXPECT_EQ(game.highscores.table.size(), 2u);
    EXPECT_EQ(game.highscores.placeOf(40), 2);

    struct Case { int state; FrameKind kind; };
    const Case cases[] = {
        {Menu, FrameKind::MenuScreen},           {Race, FrameKind::RaceScreen},
        {SplitRace, FrameKind::SplitRaceScreen}, {Loading, FrameKind::LoadingStep},
        {Highscores, FrameKind::HighscoreScreen}, {NameEntry, FrameKind::NameEntryScreen},
        {7, FrameKind::MenuScreen},              {-1, FrameKind::MenuScreen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameKindFor(c.state), c.kind) << c.state;
}

// With the keyboard's auto-repeat on, a held key arrives as key-down after
// key-down; it acts once, when it goes down, in every state.
TEST(GameInput, AutoRepeatedKeyDownsActOnlyOnce)
{
    KesGame game;
    game.raceMusic.setVolume(0.5f);
    const bool shadowVolumes = gShowShadowVolumes;
    game.state = NameEntry;
    // Five repeats of h and x type each letter once, and h toggles the shadow view only once.
    for (int i = 0; i < 5; ++i) {
        game.keyDown('h');
        game.keyDown('x');
    }
    EXPECT_EQ(game.playerName, "hx");
    EXPECT_NE(gShowShadowVolumes, shadowVolumes);
    game.keyUp('x');
    game.keyDown('x');
    EXPECT_EQ(game.playerName, "hxx");  // pressed again
    game.keyUp('x');
    // Releasing h and pressing it again toggles the shadow view back.
    game.keyUp('h');
    game.keyDown('h');
    game.keyUp('h');
    EXPECT_EQ(gShowShadowVolumes, shadowVolumes);

    game.state = Race;
    // Five '+' downs raise 0.5 only once, to 0.665, and the key-table entry stays set until the
    // key is released.
    for (int i = 0; i < 5; ++i)
        game.keyDown('+');
    EXPECT_NEAR(game.raceMusic.getVolume(), 0.665f, 1e-5f);
    EXPECT_TRUE(game.keys['+']);
    game.keyUp('+');
    EXPECT_FALSE(game.keys['+']);
}
