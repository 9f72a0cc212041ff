// The HUD drawn with the generated pictures and font over a dark scene, for
// the whole window and for both halves of the split screen (needs a display
// and the data set). The pictures land in test-output for people to look at.

#include "KesFont.h"
#include "KesHud.h"
#include "KesTexture.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sees the generated data set from a scratch directory, so the loaders'
// logs stay out of it.
struct GameDirectory : ScratchDir {
    GameDirectory() { fs::create_symlink(fs::path(gameDataDir()) / "data", "data"); }
};

struct Rgb {
    int r, g, b;
};

struct Frame {
    std::vector<uint8_t> rgb;  // bottom row first
    Rgb at(int x, int y) const
    {
        size_t i = (size_t(y) * 800 + size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Pixels of the box (x0..x1, y0..y1, bottom-left origin) that pass.
    template <typename Test>
    int count(int x0, int y0, int x1, int y1, Test test) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(at(x, y));
        return n;
    }
};

const Rgb kBackground{26, 31, 51};

bool isBackground(Rgb p)
{
    return std::abs(p.r - kBackground.r) < 4 && std::abs(p.g - kBackground.g) < 4 && std::abs(p.b - kBackground.b) < 4;
}
bool isGreen(Rgb p)
{
    return p.g > 90 && p.r < 60 && p.b < 80;
}
// The dial's coloured arc: strongly saturated, unlike its grey face and ticks.
bool isArc(Rgb p)
{
    int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
    return hi > 150 && hi - lo > 100;
}

// The state the race rendering leaves before the HUD: its perspective,
// texturing on unit 0, depth test and lighting on, a dark picture.
void beginView(int y, int height, double aspect, double far)
{
    glViewport(0, y, 800, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, aspect, 1.0, far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void clearDark()
{
    glViewport(0, 0, 800, 600);
    glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Frame finish(KesFont& font, const std::string& picture)
{
    glViewport(0, 0, 800, 600);
    font.render();
    font.clear();
    glFinish();
    Frame frame;
    frame.rgb.resize(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    saveFramebufferPng(testOutputDir() + "/" + picture, 800, 600);
    return frame;
}

class HudDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(gameDataDir() + "/data/textures/speed.bmp"))
            GTEST_SKIP() << "no generated data set in " << gameDataDir();
        ensureGlContext();
        dir = std::make_unique<GameDirectory>();
        setTextureFilterLinear();
        enableMipmaps();
        font = std::make_unique<KesFont>("data/textures/Font.tga", "data/textures/Font_mask.bmp");
        loadHudTextures(&textures, font.get());
    }
    void TearDown() override
    {
        font.reset();
        gHudFont = nullptr;
        gHudTextureList = nullptr;
    }

    Frame drawWhole(KesHud& hud, const std::string& picture)
    {
        clearDark();
        beginView(0, 600, 1.3333, 2000.0);
        hud.draw();
        return finish(*font, picture);
    }

    std::unique_ptr<GameDirectory> dir;
    KesTextureList textures;
    std::unique_ptr<KesFont> font;
};

}  // namespace

TEST_F(HudDraw, LoadsItsFivePicturesClampedToTheEdge)
{
    EXPECT_EQ(readTextFile("err.txt"), "");
    EXPECT_EQ(gHudTextureList, &textures);
    EXPECT_EQ(gHudFont, font.get());
    const int indices[] = {gHudSpeedTexture, gHudSpeedOverlayTexture, gHudSpeedAlphaTexture, gHudGaugeTexture,
                           gHudGaugeOverlayTexture};
    ASSERT_EQ(textures.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(indices[i], i);
        ASSERT_NE(textures[size_t(i)]->getGLName(), 0u) << i;
        glBindTexture(GL_TEXTURE_2D, textures[size_t(i)]->getGLName());
        GLint wrapS = 0, wrapT = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE) << i;
        EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE) << i;
    }
    EXPECT_EQ(gTextureWrapS, GLenum(GL_REPEAT));  // back for everything loaded later
    EXPECT_EQ(gTextureWrapT, GLenum(GL_REPEAT));
}

TEST_F(HudDraw, WholeWindowShowsGaugeDialAndTexts)
{
    KesHud hud;
    hud.update(75, -45.0f, 35.0f);  // 55 energy: green, a little over half full
    Frame frame = drawWhole(hud, "hud_whole.png");

    // The gauge stands at the right edge (x 701..784, y 172..562): green in
    // its lower 55 %, the scene above that.
    const int gaugeTop = 172 + int(0.55f * (562 - 172));
    EXPECT_GT(frame.count(705, 180, 780, gaugeTop - 15, isGreen), 2000);
    EXPECT_EQ(frame.count(705, gaugeTop + 15, 780, 555, isGreen), 0);
    EXPECT_GT(frame.count(705, gaugeTop + 15, 780, 555, isBackground), 2000);
    // The dial in the lower right corner; the clock in blue near the top.
    EXPECT_GT(frame.count(662, 5, 796, 138, isArc), 300);
    EXPECT_GT(frame.count(300, 500, 520, 580, [](Rgb p) { return p.b > 150 && p.r < 60; }), 500);
    // Nothing in the middle of the scene.
    EXPECT_EQ(frame.count(50, 150, 650, 480, [](Rgb p) { return !isBackground(p); }), 0);

    // What the HUD leaves behind for the rest of the frame.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE2, GL_TEXTURE3}) {
        glActiveTexture(unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit - GL_TEXTURE0;
    }
    glActiveTexture(GL_TEXTURE0);
    GLint active = 0, mode = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(mode, GL_MODULATE);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(HudDraw, DialArcGrowsWithSpeedAndGaugeColourWithEnergy)
{
    int arc[3];
    const float speeds[3] = {0.0f, 35.0f, 70.0f};
    for (int i = 0; i < 3; ++i) {
        KesHud hud;
        hud.update(75, 0.0f, speeds[i]);
        arc[i] = drawWhole(hud, "hud_speed_" + std::to_string(int(speeds[i])) + ".png")
                     .count(662, 5, 796, 138, isArc);
    }
    // At rest only the coloured ticks show; the lit arc then grows to the
    // whole half ring.
    EXPECT_GT(arc[1], 2 * arc[0]) << arc[0] << " " << arc[1];
    EXPECT_GT(arc[2], arc[1] + arc[1] / 2) << arc[1] << " " << arc[2];

    // Yellow at 40 (a shorter column), red at 10, and the result texts.
    KesHud hud;
    hud.update(75, -60.0f, 0.0f);
    Frame yellow = drawWhole(hud, "hud_gauge_40.png");
    EXPECT_GT(yellow.count(705, 180, 780, 300, [](Rgb p) { return p.r > 90 && p.g > 90 && p.b < 60; }), 1500);
    EXPECT_EQ(yellow.count(705, 180, 780, 555, isGreen), 0);
    hud.update(75, -30.0f, 0.0f);
    hud.setLost();
    Frame red = drawWhole(hud, "hud_lost.png");
    EXPECT_GT(red.count(705, 175, 780, 200, [](Rgb p) { return p.r > 90 && p.g < 40; }), 300);
    EXPECT_EQ(red.count(705, 230, 780, 555, [](Rgb p) { return p.r > 90 && p.g < 40; }), 0);
    // "You Loose!" in black over the dark scene.
    EXPECT_GT(red.count(120, 500, 720, 580, [](Rgb p) { return p.r + p.g + p.b < 30; }), 1000);
}

TEST_F(HudDraw, SplitScreenShowsOneHudPerHalf)
{
    KesHud lower, upper;
    lower.update(9, -80.0f, 60.0f);  // red gauge, red clock, fast
    upper.update(75, 0.0f, 10.0f);   // full green gauge, blue clock, slow
    clearDark();
    beginView(0, 300, 2.666, 1000.0);
    lower.drawSplit(false);
    beginView(300, 300, 2.666, 1000.0);
    upper.drawSplit(true);
    Frame frame = finish(*font, "hud_split.png");

    auto redGauge = [](Rgb p) { return p.r > 90 && p.g < 40; };
    // Each half has its own gauge column at the right edge (above its dial),
    // and neither spills into the other half.
    const int lowerColumn[4] = {740, 75, 790, 290}, upperColumn[4] = {740, 375, 790, 590};
    auto in = [&](const int box[4], auto test) { return frame.count(box[0], box[1], box[2], box[3], test); };
    EXPECT_GT(in(upperColumn, isGreen), 1500);
    EXPECT_EQ(in(upperColumn, redGauge), 0);
    EXPECT_GT(in(lowerColumn, redGauge), 300);
    EXPECT_EQ(in(lowerColumn, isGreen), 0);
    // The clocks: red below, blue above.
    EXPECT_GT(frame.count(300, 250, 420, 290, [](Rgb p) { return p.r > 150 && p.g < 60; }), 200);
    EXPECT_GT(frame.count(300, 550, 420, 590, [](Rgb p) { return p.b > 150 && p.r < 60; }), 200);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A crash and GL error check (the sanitizer build too): without its pictures
// the HUD has nothing it must show beyond the err.txt line.
TEST_F(HudDraw, MissingPicturesStillDraw)
{
    ScratchDir empty;  // no data folder: every picture fails to load
    KesTextureList none;
    loadHudTextures(&none, font.get());
    EXPECT_NE(readTextFile("err.txt").find("speed.bmp"), std::string::npos);
    KesHud hud;
    hud.update(20, 0.0f, 20.0f);
    drawWhole(hud, "hud_without_pictures.png");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
