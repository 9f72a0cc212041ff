#include "KesFont.h"
#include "KesImage.h"
#include "KesScreens.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

const float kWhite[3] = {1.0f, 1.0f, 1.0f};

struct Picture {
    std::vector<uint8_t> rgb;  // bottom row first, as GL reads it
    bool lit(int x, int y) const
    {
        size_t at = (size_t(y) * 800 + size_t(x)) * 3;
        return rgb[at] > 128 || rgb[at + 1] > 128 || rgb[at + 2] > 128;
    }
    // Bounding box of the lit pixels: left, bottom, right, top (exclusive).
    std::array<int, 4> litBox() const
    {
        std::array<int, 4> box = {800, 600, 0, 0};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (lit(x, y))
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
                           std::max(box[3], y + 1)};
        return box;
    }
};

// The game's fixed state around a text frame: texturing on, depth test and
// lighting on (the font switches them off for itself).
void beginFrame()
{
    ensureGlContext();
    glViewport(0, 0, 800, 600);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Picture renderQueued(KesFont& font)
{
    beginFrame();
    font.render();
    glFinish();
    Picture picture;
    picture.rgb.resize(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

// Without pictures every glyph is a plain square of the item's colour, which
// shows the glyph geometry.
struct PlainFont {
    ScratchDir scratch;
    KesFont font{"missing.tga", "missing.bmp"};
};

}  // namespace

TEST(FontRender, GlyphsAreSquaresAdvancingFourFifths)
{
    beginFrame();
    PlainFont plain;
    EXPECT_NE(plain.font.listBase, 0u);
    EXPECT_NE(readTextFile("err.txt").find("missing"), std::string::npos);

    plain.font.print(100, 100, 50, kWhite, "AB");
    EXPECT_EQ(renderQueued(plain.font).litBox(), (std::array<int, 4>{100, 100, 190, 150}));
}

TEST(FontRender, EachCodeShowsItsOwnCellRowZeroAtTheTop)
{
    // A glyph picture whose 16x16-pixel cells are flat colours telling their
    // row (red, counted from the top) and column (green).
    ensureGlContext();
    ScratchDir scratch;
    KesImage picture;
    picture.allocate(256, 256, GL_RGB, GL_RGB);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            unsigned char* pixel = picture.pixels + (y * 256 + x) * 3;
            pixel[0] = static_cast<unsigned char>((15 - y / 16) * 16 + 8);
            pixel[1] = static_cast<unsigned char>(x / 16 * 16 + 8);
            pixel[2] = 200;
        }
    ASSERT_EQ(saveBMP("cells.bmp", picture), 0);
    KesFont font("cells.bmp");

    struct Case { unsigned char code; int row; int column; };
    const Case cases[] = {{' ', 0, 0}, {'A', 2, 1}, {'~', 5, 14}, {255, 13, 15}};
    for (int i = 0; i < 4; ++i)
        font.print(100 + 100 * i, 100, 64, kWhite, "%c", cases[i].code);
    Picture drawn = renderQueued(font);
    for (int i = 0; i < 4; ++i) {
        size_t at = (size_t(132) * 800 + size_t(132 + 100 * i)) * 3;
        EXPECT_NEAR(drawn.rgb[at], cases[i].row * 16 + 8, 2) << int(cases[i].code);
        EXPECT_NEAR(drawn.rgb[at + 1], cases[i].column * 16 + 8, 2) << int(cases[i].code);
    }
}

TEST(FontRender, CodesBelow32DrawNothingAndDoNotAdvance)
{
    ensureGlContext();
    // Lists compiled before the font (as the models' material lists are)
    // that would fill the screen if a control code reached them.
    GLuint others = glGenLists(64);
    for (GLuint list = others; list < others + 64; ++list) {
        glNewList(list, GL_COMPILE);
        glBegin(GL_QUADS);
        glVertex3f(-100.0f, -100.0f, 0.0f);
        glVertex3f(100.0f, -100.0f, 0.0f);
        glVertex3f(100.0f, 100.0f, 0.0f);
        glVertex3f(-100.0f, 100.0f, 0.0f);
        glEnd();
        glEndList();
    }
    PlainFont plain;
    std::string controls;
    for (int code = 1; code < 32; ++code)
        controls.push_back(char(code));
    plain.font.print(100, 100, 50, kWhite, "A%sB", controls.c_str());
    EXPECT_EQ(renderQueued(plain.font).litBox(), (std::array<int, 4>{100, 100, 190, 150}));
    glDeleteLists(others, 64);
}

TEST(FontRender, RestoresTheStateItChanges)
{
    PlainFont plain;
    plain.font.print(10, 10, "x");
    beginFrame();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    glMatrixMode(GL_MODELVIEW);
    glColor3f(0.25f, 0.5f, 0.75f);
    plain.font.render();

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[12], 1.0f);
    EXPECT_FLOAT_EQ(projection[14], 3.0f);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(FontRender, MenuWithTheGeneratedFont)
{
    std::string textures = gameDataDir() + "/data/textures/";
    if (!std::filesystem::exists(textures + "Font.tga"))
        GTEST_SKIP() << "no generated font in " << textures;
    ensureGlContext();
    ScratchDir scratch;
    KesFont font((textures + "Font.tga").c_str(), (textures + "Font_mask.bmp").c_str());
    EXPECT_EQ(readTextFile("err.txt"), "");
    // The mouse over "Ghost Game" (y 400..450 measured upwards).
    KesScreens::queueMenu(font, 300, 175);
    Picture picture = renderQueued(font);
    saveFramebufferPng(testOutputDir() + "/font_menu.png", 800, 600);

    // Blue glyphs inside each label's band, black between the bands.
    auto bluePixelsIn = [&](int bottom, int top) {
        int count = 0;
        for (int y = bottom; y < top; ++y)
            for (int x = 0; x < 800; ++x) {
                size_t at = (size_t(y) * 800 + size_t(x)) * 3;
                count += picture.rgb[at + 2] > 128 && picture.rgb[at] < 100;
            }
        return count;
    };
    for (int bottom : {500, 300, 200, 100})
        EXPECT_GT(bluePixelsIn(bottom, bottom + 50), 200) << bottom;
    EXPECT_EQ(bluePixelsIn(0, 95), 0);
    EXPECT_EQ(bluePixelsIn(560, 600), 0);
    // The hovered label is light blue (red channel lifted).
    int light = 0;
    for (int y = 395; y < 455; ++y)
        for (int x = 0; x < 800; ++x)
            light += picture.rgb[(size_t(y) * 800 + size_t(x)) * 3] > 128;
    EXPECT_GT(light, 200);
}
