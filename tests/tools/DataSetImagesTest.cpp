// Every picture of the generated data set decodes through the game's own
// readers, and the eye animation's frame list loads (needs the data set
// and, for the frame list, a display). Decoded pictures are left as PNGs
// in the test output folder for a look.

#include "ImageFixtures.h"
#include "KesTexture.h"
#include "KesTextureAnimation.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// True for the five extensions the game's picture readers handle, compared case-insensitively, so
// "A.BMP" counts as well as "a.bmp".
bool isPicture(const fs::path& path)
{
    std::string ending = path.extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(), ::tolower);
    return ending == ".bmp" || ending == ".tga" || ending == ".gif" || ending == ".rgb" || ending == ".sgi";
}

// RGB rows top first, for a look at the picture.
Bytes viewable(const CapturingTexture& t)
{
    // Bytes per pixel follow the captured format: 4 for RGBA, 1 for luminance, 3 otherwise. Only
    // three bytes per pixel are copied, so alpha is dropped and a luminance value is repeated as
    // grey.
    int channels = t.format == GL_RGBA ? 4 : t.format == GL_LUMINANCE ? 1 : 3;
    Bytes out;
    // Rows are walked from the last to the first, turning the texture's bottom-first order into
    // the top-first order the PNG gets.
    for (int row = t.height - 1; row >= 0; --row)
        for (int x = 0; x < t.width; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(t.pixels[(size_t(row) * t.width + x) * channels + (channels == 1 ? 0 : c)]);
    return out;
}

class DataSet : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(gameDataDir() + "/data"))
            GTEST_SKIP() << "no generated data set";
        // Errors go to a log in the scratch folder, so each test can require that log to stay
        // empty.
        setErrorLogPath(scratch.file("err.txt"));
    }
    void TearDown() override { setErrorLogPath("err.txt"); }
    ScratchDir scratch;
};

}  // namespace

// Every picture below the data folder goes through the game's own decoder. Each decoded picture is
// also written out as a PNG for a look.
TEST_F(DataSet, EveryPictureDecodes)
{
    const fs::path data = gameDataDir() + "/data";
    const fs::path pictures = fs::path(testOutputDir()) / "data-set-pictures";
    fs::create_directories(pictures);
    int decoded = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file() || !isPicture(entry.path()))
            continue;
        SCOPED_TRACE(entry.path().string());
        CapturingTexture texture;
        EXPECT_EQ(texture.load(entry.path().c_str()), 0);
        // Exactly one capture is required before the size and pixels are read. A failure here
        // stops the whole test, not just this picture.
        ASSERT_EQ(texture.calls, 1);
        EXPECT_GT(texture.width, 0);
        // The path below the data folder, with slashes turned into underscores, names the PNG. So
        // textures/sky3/ft.tga becomes textures_sky3_ft.tga.png in one flat folder.
        std::string flat = fs::relative(entry.path(), data).string();
        std::replace(flat.begin(), flat.end(), '/', '_');
        writePng((pictures / (flat + ".png")).string(), texture.width, texture.height, viewable(texture));
        ++decoded;
    }
    EXPECT_GT(decoded, 0);
    EXPECT_EQ(readTextFile(errorLogPath()), "");
}

TEST_F(DataSet, EyeAnimationFrameListLoads)
{
    ensureGlContext();
    const std::string previous = fs::current_path().string();
    // The frame list names its pictures relative to the game folder. The old working directory is
    // restored before any check that could end the test early.
    ASSERT_EQ(chdir(gameDataDir().c_str()), 0);
    KesTextureList list;
    // The list is registered only for the load and cleared right after, so nothing keeps a pointer
    // to this local list.
    setTextureList(&list);
    KesTextureAnimation* animation = loadTextureAnimation("data/textures/auge.txt");
    setTextureList(nullptr);
    ASSERT_EQ(chdir(previous.c_str()), 0);
    ASSERT_NE(animation, nullptr);
    EXPECT_GE(animation->frames.size(), 2u);
    for (const KesTexture* texture : list) {
        EXPECT_NE(texture->getGLName(), 0u) << texture->name;
        EXPECT_EQ(texture->animation, animation);
    }
    EXPECT_EQ(readTextFile(errorLogPath()), "");
    delete animation;
}
