// The generated models drawn through the game's batches, one picture each
// (left in test-output/models for people to look at).
#include <gtest/gtest.h>

#include "KesMaterial.h"
#include "KesMesh.h"
#include "ModelGallery.h"
#include "TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The box starts inverted, with left and top far too large and right and bottom at -1, so the
// first drawn pixel sets all four sides; a picture with nothing drawn keeps it inverted, for
// example left 1<<30 and right -1.
struct CoveredBox {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
};

// Scans every pixel row by row and widens the box to each one that is not background, so the
// result holds inclusive pixel coordinates of the drawn area.
CoveredBox coveredBox(const GalleryPicture& picture)
{
    CoveredBox box;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!picture.isBackground(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// Pixels drawn in `more` that are background in `less`.
int pixelsOnlyIn(const GalleryPicture& more, const GalleryPicture& less)
{
    int count = 0;
    for (int y = 0; y < more.height; ++y) {
        for (int x = 0; x < more.width; ++x) {
            // A pixel counts only when `more` draws it and `less` leaves it as background; both
            // pictures are read at the same coordinates, so `less` is expected to be at least as
            // large as `more`.
            count += !more.isBackground(x, y) && less.isBackground(x, y) ? 1 : 0;
        }
    }
    return count;
}

void save(const std::string& name, const GalleryPicture& picture)
{
    std::string dir = testOutputDir() + "/models";
    // The return value is ignored, so a directory left by an earlier save is simply reused.
    mkdir(dir.c_str(), 0755);
    writePng(dir + "/" + name + ".png", picture.width, picture.height, picture.rgb);
}

}  // namespace

class ModelGalleryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGlContext();
        scratch = new ScratchDir;
        // The game's working directory, with this test's own logs.
        std::string game = gameDataDir();
        // Both links are relative, so they are made in the current directory, where the loader
        // looks for the game's data folder and the column model.
        ASSERT_EQ(symlink((game + "/data").c_str(), "data"), 0);
        ASSERT_EQ(symlink((game + "/saule_end_2.3DS").c_str(), "saule_end_2.3DS"), 0);
        gallery = new ModelGallery;
        // The count is stored rather than asserted here so that every test reports it in SetUp,
        // together with the contents of err.txt.
        failedLoads = gallery->loadGameModels();
    }

    static void TearDownTestSuite()
    {
        delete gallery;
        delete scratch;
        gallery = nullptr;
        scratch = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(failedLoads, 0) << readTextFile("err.txt");
        // The gallery is shared by the whole suite, so each test starts from an empty scene
        // instead of the copies the previous test added.
        gallery->clearCopies();
    }

    static ScratchDir* scratch;
    static ModelGallery* gallery;
    static int failedLoads;
};

// One gallery and one scratch directory serve every test; they are built in SetUpTestSuite and
// freed in TearDownTestSuite.
ScratchDir* ModelGalleryTest::scratch = nullptr;
ModelGallery* ModelGalleryTest::gallery = nullptr;
int ModelGalleryTest::failedLoads = 0;

TEST_F(ModelGalleryTest, EveryModelFillsTheMiddleOfItsPicture)
{
    for (int m = 0; m < ModelGallery::ModelCount; ++m) {
        SCOPED_TRACE(ModelGallery::kModelNames[m]);
        // The scene is cleared per model so that each picture holds a single copy.
        gallery->clearCopies();
        gallery->addCopy(m);
        GalleryPicture picture = gallery->render();
        save(std::string("model_") + ModelGallery::kModelNames[m], picture);
        int area = picture.width * picture.height;
        // More than a thirtieth of the picture must be drawn; for a 300x200 picture that means
        // more than 2000 pixels.
        EXPECT_GT(picture.coveredPixels(), area / 30);
        // The camera is fitted to the model's box: what is drawn must lie
        // inside it, about the middle, and not be cut by the picture's edges.
        CoveredBox box = coveredBox(picture);
        EXPECT_GT(box.left, 0);
        EXPECT_GT(box.top, 0);
        EXPECT_LT(box.right, picture.width - 1);
        EXPECT_LT(box.bottom, picture.height - 1);
        // The integer centre of the drawn box must lie within a fifth of the size of the picture's
        // centre; for a width of 400 that means 200 ± 80.
        EXPECT_NEAR((box.left + box.right) / 2, picture.width / 2, picture.width / 5);
        EXPECT_NEAR((box.top + box.bottom) / 2, picture.height / 2, picture.height / 5);
    }
}

TEST_F(ModelGalleryTest, RidersShareTheMountsPlacement)
{
    gallery->addCopy(ModelGallery::Mount);
    GalleryPicture mount = gallery->render();
    // The mount-only picture is taken first and kept, so the figure's picture can be compared
    // against it.
    gallery->clearCopies();
    gallery->addFigure();
    GalleryPicture figure = gallery->render();
    save("model_figure", figure);
    // The riders sit on the mount: they add to its picture, above it.
    CoveredBox mountBox = coveredBox(mount);
    CoveredBox figureBox = coveredBox(figure);
    // The figure must draw, on background the mount left empty, more than a tenth as many pixels
    // as the mount itself covers.
    EXPECT_GT(pixelsOnlyIn(figure, mount), mount.coveredPixels() / 10);
    // Image rows grow downwards, so a smaller top row means the riders reach higher than the
    // mount.
    EXPECT_LT(figureBox.top, mountBox.top);
}

TEST_F(ModelGalleryTest, TexturedAndUntexturedMaterialsBothDraw)
{
    gallery->addCopy(ModelGallery::Mount);
    GalleryPicture all = gallery->render();
    // The same scene is drawn three times; a render with no pass argument draws both kinds of
    // material.
    GalleryPicture textured = gallery->render(ModelGallery::Pass::TexturedOnly);
    GalleryPicture untextured = gallery->render(ModelGallery::Pass::UntexturedOnly);
    save("mount_textured_only", textured);
    save("mount_untextured_only", untextured);
    EXPECT_GT(textured.coveredPixels(), all.coveredPixels() / 10);
    EXPECT_GT(untextured.coveredPixels(), all.coveredPixels() / 20);
    // Each pass draws what the other leaves out.
    EXPECT_GT(pixelsOnlyIn(textured, untextured), 0);
    EXPECT_GT(pixelsOnlyIn(untextured, textured), 0);
}

TEST_F(ModelGalleryTest, TreeLeavesAreCutByTheirMask)
{
    // The material pointer refers into the gallery, so the edits below change later renders; each
    // edit is undone before any assertion can end the test early.
    KesMaterial* leaves = gallery->material("leaves");
    ASSERT_NE(leaves, nullptr);
    ASSERT_TRUE(leaves->hasMask);
    gallery->addCopy(ModelGallery::Tree);
    GalleryPicture masked = gallery->render();

    leaves->hasMask = false;
    GalleryPicture whole = gallery->render();
    leaves->hasMask = true;

    std::vector<KesMesh*> meshes;
    std::vector<int> ranges;
    // Swapping out the leaves' meshes and ranges empties the material so that only the trunk
    // draws; swapping them back restores the very same vectors.
    std::swap(meshes, leaves->meshes);
    std::swap(ranges, leaves->ranges);
    GalleryPicture trunk = gallery->render();
    std::swap(meshes, leaves->meshes);
    std::swap(ranges, leaves->ranges);
    save("tree_without_mask", whole);
    save("tree_trunk_only", trunk);

    // The leaves show through the mask, with holes where it is cut.
    int leafPixels = whole.coveredPixels() - trunk.coveredPixels();
    ASSERT_GT(leafPixels, 0);
    EXPECT_GT(pixelsOnlyIn(masked, trunk), leafPixels / 5);
    EXPECT_GT(pixelsOnlyIn(whole, masked), leafPixels / 10);
}
