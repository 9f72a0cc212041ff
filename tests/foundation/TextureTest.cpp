// Texture creation settings, the texture list's name logic, load dispatch
// and frame lists work without a window (missing files fail before any GL
// call); texture creation, binding and screen copies run on a GL context.

#include "ImageFixtures.h"
#include "KesImage.h"
#include "KesTexture.h"
#include "KesTextureAnimation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Restores the global defaults: no mipmaps, nearest filtering, repeat wrapping. The flag is
// cleared directly before the filter setter runs because the setters take the mipmap flag into
// account, as the settings table below shows.
void resetTextureSettings()
{
    gTextureMipmaps = false;
    setTextureFilterNearest();
    setTextureWrapRepeat();
}

// Settings are global, so they are reset before and after each test. TearDown also clears the
// global texture list so it no longer points at a list that lived on a test's stack.
class TextureSettings : public testing::Test {
protected:
    void SetUp() override { resetTextureSettings(); }
    void TearDown() override
    {
        resetTextureSettings();
        setTextureList(nullptr);
    }
    ScratchDir scratch;
};

using TextureNames = TextureSettings;
using FrameList = TextureSettings;

// The GL context is made before the settings are reset, because every test in this group makes GL
// calls.
class TextureGl : public TextureSettings {
protected:
    void SetUp() override
    {
        ensureGlContext();
        TextureSettings::SetUp();
    }
};

GLint parameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// The buffer is filled with 0xEE so that any byte glGetTexImage does not write shows up. A pack
// alignment of 1 stops GL from padding 9-byte RGB rows to 12 bytes.
Bytes readBoundTexture(GLenum format, int bytes)
{
    Bytes out(size_t(bytes), 0xEE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

}  // namespace

// ---- settings -----------------------------------------------------------------

TEST_F(TextureSettings, FilterAndMipmapSettersFollowEachOther)
{
    using Step = void (*)();
    struct Case {
        const char* what;
        std::vector<Step> steps;
        GLenum mag, min;
        bool mipmaps;
    };
    // Repeated calls step the filters: nearest with mipmaps gives NEAREST_MIPMAP_NEAREST, and a
    // second enableMipmaps moves to LINEAR_MIPMAP_LINEAR. One disableMipmaps gives a GL_NEAREST
    // min filter, and a second gives GL_LINEAR. Linear filtering always gives a GL_LINEAR mag
    // filter.
    const std::vector<Case> cases = {
        {"nearest, mipmaps", {setTextureFilterNearest, enableMipmaps}, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, true},
        {"mipmaps twice", {setTextureFilterNearest, enableMipmaps, enableMipmaps}, GL_NEAREST, GL_LINEAR_MIPMAP_LINEAR, true},
        {"disable once", {enableMipmaps, setTextureFilterNearest, disableMipmaps}, GL_NEAREST, GL_NEAREST, false},
        {"disable twice", {enableMipmaps, setTextureFilterNearest, disableMipmaps, disableMipmaps}, GL_NEAREST, GL_LINEAR, false},
        {"linear, mipmaps", {enableMipmaps, setTextureFilterLinear}, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, true},
        {"linear", {setTextureFilterLinear}, GL_LINEAR, GL_LINEAR, false},
        {"linear, then mipmaps off", {enableMipmaps, setTextureFilterLinear, disableMipmaps}, GL_LINEAR, GL_LINEAR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Because the settings are global, each case starts from the defaults rather than from the
        // previous case's state.
        resetTextureSettings();
        for (Step step : c.steps)
            step();
        EXPECT_EQ(gTextureMagFilter, c.mag);
        EXPECT_EQ(gTextureMinFilter, c.min);
        EXPECT_EQ(gTextureMipmaps, c.mipmaps);
    }
    // Each wrap setter sets the same mode for both S and T.
    for (auto [step, mode] : {std::pair<Step, GLenum>{setTextureWrapMirroredRepeat, GL_MIRRORED_REPEAT},
                              {setTextureWrapClampToEdge, GL_CLAMP_TO_EDGE},
                              {setTextureWrapClamp, GL_CLAMP},
                              {setTextureWrapRepeat, GL_REPEAT}}) {
        step();
        EXPECT_EQ(gTextureWrapS, mode);
        EXPECT_EQ(gTextureWrapT, mode);
    }
}

// ---- names and dispatch (missing files, no GL) -----------------------------------

TEST_F(TextureNames, LowerCaseNamesAreFoundAndCapitalisedOnesReloaded)
{
    // The file does not exist, so loading fails, but the entry is still added with GL name 0. A
    // second lower-case request returns that same index.
    KesTextureList list;
    EXPECT_EQ(addTexture("snow.bmp", &list), 0);
    EXPECT_EQ(addTexture("snow.bmp", &list), 0);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->getGLName(), 0u);

    // A name with capitals never matches: each request appends a new entry under the lower-cased
    // name and tries the original file name again, which is why the log below shows Snow.bmp
    // twice.
    EXPECT_EQ(addTexture("Snow.bmp", &list), 1);
    EXPECT_EQ(addTexture("Snow.bmp", &list), 2);
    EXPECT_STREQ(list[1]->name, "snow.bmp");
    EXPECT_STREQ(list[2]->name, "snow.bmp");
    // The lower-case request now finds the first entry of that name.
    EXPECT_EQ(addTexture("snow.bmp", &list), 0);

    const std::string missing = "Error KesTexture::loadBMP \n\tfile not found: %s\n";
    EXPECT_EQ(errLog(), "Error KesTexture::loadBMP \n\tfile not found: snow.bmp\n"
                        "Error KesTexture::loadBMP \n\tfile not found: Snow.bmp\n"
                        "Error KesTexture::loadBMP \n\tfile not found: Snow.bmp\n");
}

TEST_F(TextureNames, LoadChoosesTheReaderByTheLastThreeCharacters)
{
    struct Case {
        const char* name;
        std::string log;
    };
    // The reader is chosen from the last three characters, ignoring case; sgi and rgb share a
    // reader. A jpg or JPG name is loaded as the same path ending in tga. Names shorter than three
    // characters are rejected.
    const std::vector<Case> cases = {
        {"x.BMP", "Error KesTexture::loadBMP \n\tfile not found: x.BMP\n"},
        {"x.gif", "Error KesTexture::loadGIF \n\tfile not found: x.gif\n"},
        {"x.Tga", "Error KesTexture::loadTGA \n\tfile not found: x.Tga\n"},
        {"x.sgi", "Error KesTexture::loadRGB \n\tfile not found: x.sgi\n"},
        {"x.rgb", "Error KesTexture::loadRGB \n\tfile not found: x.rgb\n"},
        {"x.jpg", "Error KesTexture::loadTGA \n\tfile not found: x.tga\n"},
        {"dir\\x.JPG", "Error KesTexture::loadTGA \n\tfile not found: dir\\x.tga\n"},
        {"ab", "Error KesTexture::load \n\tfile name too short: ab\n"},
        {"", "Error KesTexture::load \n\tfile name too short: \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is removed before each case, so it holds only that case's message.
        std::remove("err.txt");
        KesTexture texture;
        EXPECT_EQ(texture.load(c.name), 1);
        EXPECT_EQ(errLog(), c.log);
        // Even when loading fails, the stored name is the requested name in lower case.
        std::string lower = c.name;
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        ASSERT_NE(texture.name, nullptr);
        EXPECT_EQ(texture.name, lower);
    }
    std::remove("err.txt");
    KesTexture texture;
    EXPECT_EQ(texture.load(nullptr), 1);
    EXPECT_EQ(errLog(), "Error KesTexture::load \n\tno filename\n");

    KesTextureList list;
    // The stored name stays "x.jpg", not "x.tga", so the second request finds the first entry.
    EXPECT_EQ(addTexture("x.jpg", &list), 0);
    EXPECT_EQ(addTexture("x.jpg", &list), 0);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(TextureNames, ReloadTextureLoadsAnotherFileIntoTheNamedEntry)
{
    KesTextureList list;
    addTexture("a.bmp", &list);
    addTexture("b.bmp", &list);
    // An unknown old name returns 0 and changes nothing. A known one returns 1 and renames only
    // that entry to the new file.
    EXPECT_EQ(reloadTexture("none.bmp", "c.bmp", &list), 0);
    EXPECT_EQ(reloadTexture("b.bmp", "c.gif", &list), 1);
    EXPECT_STREQ(list[1]->name, "c.gif");
    EXPECT_STREQ(list[0]->name, "a.bmp");
}

// ---- frame lists (no GL) ---------------------------------------------------------

TEST_F(FrameList, EachFrameShowsForTenBindsInSinglePrecision)
{
    KesTextureList list;
    setTextureList(&list);
    writeTextFile("anim.txt", "a.bmp\nb.bmp\nc.bmp\n");
    KesTextureAnimation* animation = loadTextureAnimation("anim.txt");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->frames, (std::vector<unsigned>{0, 1, 2}));
    // Every texture loaded for the animation points back at it.
    for (KesTexture* texture : list)
        EXPECT_EQ(texture->animation, animation);

    // Each bind adds 0.1 to framePos in float, and the integer part picks the frame. The sum
    // passes 1 at bind 10 and 2 at bind 20, but thirty additions stay just below 3.0, so frame 2
    // shows for eleven binds. Bind 31 wraps to exactly 0.
    for (int bind = 1; bind <= 31; ++bind) {
        animation->nextFrame();
        int expected = bind <= 9 ? 0 : bind <= 19 ? 1 : bind <= 30 ? 2 : 0;
        EXPECT_EQ(int(animation->framePos), expected) << "bind " << bind;
        if (bind == 30) {
            EXPECT_LT(animation->framePos, 3.0f);
        }
    }
    EXPECT_EQ(animation->framePos, 0.0f);
    delete animation;
}

TEST_F(FrameList, TexturesOfAnotherAnimationKeepIt)
{
    KesTextureList list;
    setTextureList(&list);
    writeTextFile("first.txt", "a.bmp\nshared.bmp\n");
    writeTextFile("second.txt", "b.bmp\nshared.bmp\nb.bmp\n");
    KesTextureAnimation* first = loadTextureAnimation("first.txt");
    KesTextureAnimation* second = loadTextureAnimation("second.txt");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // List indices: a.bmp is 0, shared.bmp is 1, b.bmp is 2.
    const unsigned shared = 1, b = 2;
    EXPECT_EQ(first->frames, (std::vector<unsigned>{0, shared, shared}));
    EXPECT_EQ(second->frames, (std::vector<unsigned>{b, b}));
    // shared.bmp, named in both files, stays one texture that still belongs to the first
    // animation.
    EXPECT_EQ(list.size(), 3u);  // a repeated name is one texture
    EXPECT_EQ(list[shared]->animation, first);

    // A missing file gives no animation and adds no texture.
    EXPECT_EQ(loadTextureAnimation("missing.txt"), nullptr);
    EXPECT_EQ(list.size(), 3u);
    delete first;
    delete second;
}

TEST_F(FrameList, LineEndsEmptyLinesAndALastLineWithoutNewline)
{
    KesTextureList list;
    setTextureList(&list);
    // CRLF endings, empty lines and a last line with no newline must still give exactly three
    // textures.
    writeTextFile("anim.txt", "a.bmp\r\n\r\n\nbb.bmp\r\nc.bmp");
    KesTextureAnimation* animation = loadTextureAnimation("anim.txt");
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0]->name, "a.bmp");
    EXPECT_STREQ(list[1]->name, "bb.bmp");
    EXPECT_STREQ(list[2]->name, "c.bmp");
    EXPECT_EQ(animation->frames.size(), 3u);
    EXPECT_EQ(errLog().find("load \n"), std::string::npos);  // no empty name reached load
    delete animation;
}

TEST_F(FrameList, TransformStepsAndSequences)
{
    KesTextureList list;
    setTextureList(&list);
    // The first line names the texture, and the trans, rot and scale lines with full values each
    // add one step; "trans 1" adds none. The number lines "0 2 10" and "1 1 4" become sequences
    // with starts 0 and 1 and lengths 2 and 1, and "nonsense" is skipped.
    writeTextFile("steps.txt", "water.bmp\ntrans 0.5 0 0\nrot 90 0 0 1\nscale 2 2 1\n"
                               "trans 1\n0 2 10\nnonsense\n1 1 4\n");
    KesTextureAnimation* animation = loadTextureTransforms("steps.txt");
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->hasTransform);
    EXPECT_EQ(animation->frames, (std::vector<unsigned>{0}));
    EXPECT_EQ(list[0]->animation, animation);
    ASSERT_EQ(animation->translateSteps.size(), 1u);
    EXPECT_EQ(animation->translateSteps[0][0], 0.5f);
    ASSERT_EQ(animation->rotateSteps.size(), 1u);
    EXPECT_EQ(animation->rotateSteps[0][0], 90.0f);
    EXPECT_EQ(animation->scaleSteps.size(), 1u);
    EXPECT_EQ(animation->seqStart, (std::vector<int>{0, 1}));
    EXPECT_EQ(animation->seqLength, (std::vector<int>{2, 1}));

    // Only sequences 0 and 1 exist, so start(5) does not run.
    animation->start(5);
    EXPECT_EQ(animation->running, 0);
    animation->start(0);
    animation->update(5);
    EXPECT_EQ(animation->running, 1);
    EXPECT_FLOAT_EQ(animation->stepPos, 1.0f);
    // Sequence 0 starts at 0 with length 2, so reaching a step position of 2.0 ends it and running
    // drops to 0.
    animation->update(6);
    EXPECT_EQ(animation->running, 0);
    EXPECT_FLOAT_EQ(animation->stepPos, 2.0f);
    delete animation;
}

// ---- GL ----------------------------------------------------------------------------

TEST_F(TextureGl, CreateTextureAppliesTheSettingsAndUploadsOddRowsIntact)
{
    // The settings are set before construction, because the constructor reads them when it creates
    // the texture.
    setTextureWrapClampToEdge();
    setTextureFilterLinear();
    KesImage rgb;
    // A 3x2 RGB image has 9-byte rows, so an exact readback shows the upload did not assume 4-byte
    // row padding.
    rgb.allocate(3, 2, GL_RGB, GL_RGB);
    for (int i = 0; i < 18; ++i)
        rgb.pixels[i] = uint8_t(10 * i + 1);
    KesTexture texture(rgb);
    ASSERT_NE(texture.getGLName(), 0u);
    GLint bound = 0;
    // The constructor leaves the new texture bound.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture.getGLName());
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(readBoundTexture(GL_RGB, 18), Bytes(rgb.pixels, rgb.pixels + 18));

    KesImage grey;
    // The 3x3 luminance image also has 3-byte rows.
    grey.allocate(3, 3, GL_LUMINANCE8, GL_LUMINANCE);
    for (int i = 0; i < 9; ++i)
        grey.pixels[i] = uint8_t(20 * i + 5);
    KesTexture greyTexture(grey);
    EXPECT_EQ(readBoundTexture(GL_LUMINANCE, 9), Bytes(grey.pixels, grey.pixels + 9));

    GLuint name = texture.getGLName();
    // release deletes the GL texture and sets the stored name to 0.
    texture.release();
    EXPECT_EQ(texture.getGLName(), 0u);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureGl, MipmapsFollowTheSetting)
{
    KesImage image;
    image.allocate(8, 8, GL_RGB, GL_RGB);
    for (bool mipmaps : {false, true}) {
        SCOPED_TRACE(mipmaps);
        resetTextureSettings();
        if (mipmaps)
            enableMipmaps();
        KesTexture texture(image);
        GLint levelOneWidth = 0;
        // Level 1 of an 8x8 texture is 4 wide only when mipmaps were built; without them the level
        // is empty and reports width 0.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
        EXPECT_EQ(levelOneWidth, mipmaps ? 4 : 0);
        EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    }
}

TEST_F(TextureGl, FilesLoadOnceByNameAndAlphaTexturesAlwaysAppend)
{
    KesImage image;
    image.allocate(4, 1, GL_RGB, GL_RGB);
    // The four pixels have red values 200, 0, 100 and 255, which reappear below as alpha.
    const Bytes rgb = {200, 1, 2, 0, 3, 4, 100, 5, 6, 255, 7, 8};
    std::copy(rgb.begin(), rgb.end(), image.pixels);
    ASSERT_EQ(saveBMP("pic.bmp", image), 0);

    KesTextureList list;
    EXPECT_EQ(addTexture("pic.bmp", &list), 0);
    EXPECT_EQ(addTexture("pic.bmp", &list), 0);
    EXPECT_NE(list[0]->getGLName(), 0u);

    enableMipmaps();
    setTextureFilterLinear();
    // Alpha textures always append, even for the same file, and get a null name, so no name lookup
    // finds them. Alpha is copied from red. The texture uses a plain GL_LINEAR min filter while
    // the global settings come back unchanged.
    EXPECT_EQ(addTextureAlpha("pic.bmp", &list), 1);
    EXPECT_EQ(addTextureAlpha("pic.bmp", &list), 2);
    EXPECT_EQ(list[2]->name, nullptr);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(readBoundTexture(GL_RGBA, 16),
              (Bytes{200, 1, 2, 200, 0, 3, 4, 0, 100, 5, 6, 100, 255, 7, 8, 255}));
    EXPECT_TRUE(gTextureMipmaps);
    EXPECT_EQ(gTextureMinFilter, GLenum(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(gTextureMagFilter, GLenum(GL_LINEAR));
}

TEST_F(TextureGl, BindingAnAnimatedTextureBindsAndAdvancesItsFrame)
{
    KesImage image;
    image.allocate(1, 1, GL_RGB, GL_RGB);
    KesTextureList list;
    setTextureList(&list);
    list.push_back(new KesTexture(image));
    list.push_back(new KesTexture(image));
    KesTextureAnimation animation;
    animation.frames = {0, 1};
    // 0.45 plus five binds of 0.1 gives 0.95, still frame 0. The next bind reaches 1.05, frame 1,
    // and binds that frame's texture.
    animation.framePos = 0.45f;
    list[0]->animation = &animation;
    list[1]->animation = &animation;
    for (int i = 0; i < 5; ++i)
        list[0]->bind();
    EXPECT_NEAR(animation.framePos, 0.95f, 1e-6);
    list[1]->bind();
    EXPECT_EQ(int(animation.framePos), 1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), list[1]->getGLName());
    EXPECT_EQ(animation.currentTexture(), list[1]->getGLName());
}

TEST_F(TextureGl, TextureMatrixStepsUpToTheStepPosition)
{
    struct Case {
        int steps;
        float stepPos;
        float expectedX;
    };
    // A position before the first step (a sequence file may start below 0)
    // applies nothing.
    for (Case c : {Case{2, 1.5f, 1.0f + 2.0f}, Case{3, 1.5f, 1.0f + 2.0f + 0.5f * 4.0f},
                   Case{3, -0.5f, 0.0f}, Case{3, -1.5f, 0.0f}}) {
        KesTextureAnimation animation;
        const float x[] = {1, 2, 4};
        for (int s = 0; s < c.steps; ++s)
            animation.translateSteps.push_back({x[s], 0, 0});
        animation.stepPos = c.stepPos;
        // A temporary KesTexture resets the texture matrix before each case so translations do not
        // add up across cases.
        KesTexture().resetTextureMatrix();
        animation.applyTextureMatrix();
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        // applyTextureMatrix must leave the matrix mode on GL_MODELVIEW.
        EXPECT_EQ(mode, GL_MODELVIEW);
        float matrix[16];
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        // Element 12 of the column-major matrix is the x translation.
        EXPECT_FLOAT_EQ(matrix[12], c.expectedX) << c.steps << " steps at " << c.stepPos;
    }
    KesTexture().resetTextureMatrix();
    float matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    EXPECT_EQ(matrix[12], 0.0f);
}

TEST_F(TextureGl, ScreenCopiesTakeTheRenderedPicture)
{
    // The back buffer is cleared blue and its 2x2 corner red through a scissor. A 4x2 copy should
    // therefore hold two red and then two blue pixels in each row.
    glViewport(0, 0, 800, 600);
    glDrawBuffer(GL_BACK);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 2, 2);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);

    setTextureFilterNearest();
    GLuint name = copyScreenToTexture(0, 0, 4, 2);
    ASSERT_NE(name, 0u);
    glBindTexture(GL_TEXTURE_2D, name);
    // A screen copy uses clamp-to-edge and linear filtering even though nearest was just selected.
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(readBoundTexture(GL_RGB, 24), (Bytes{255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255,
                                                   255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}));
    glDeleteTextures(1, &name);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
