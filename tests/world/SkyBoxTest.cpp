// The sky box on the generated sky pictures: which pictures it loads and how,
// that neighbouring pictures meet without a seam along all twelve cube edges,
// and that the cube stays centred on the eye without touching the depth buffer.

#include "KesSkyBox.h"
#include "KesTexture.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

const int kWidth = 800;
const int kHeight = 600;

class SkyBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        setTextureWrapRepeat();
        sky = std::make_unique<KesSkyBox>((gameDataDir() + "/data/textures/sky3/").c_str(), &textures);
    }

    void TearDown() override { sky.reset(); }

    // Looks from eye toward eye + direction with the game's 45 degree view,
    // or a wider one to see an edge from close by.
    void look(const float eye[3], const float direction[3], const float up[3], float fieldOfView = 45.0f)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(fieldOfView, double(kWidth) / kHeight, 1.0, 2000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye[0], eye[1], eye[2], eye[0] + direction[0], eye[1] + direction[1], eye[2] + direction[2], up[0],
                  up[1], up[2]);
    }

    std::vector<uint8_t> grab()
    {
        std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    KesTextureList textures;
    std::unique_ptr<KesSkyBox> sky;
    ScratchDir scratch;
};

TEST_F(SkyBoxTest, LoadsTheSixPicturesClampedInFaceOrder)
{
    ASSERT_EQ(sky->faces.size(), 6u);
    for (int face = 0; face < KesSkyBox::kFaceCount; ++face) {
        const KesTexture* texture = textures[sky->faces[face]];
        const std::string expected = std::string("sky3/") + KesSkyBox::kFaceNames[face] + ".tga";
        ASSERT_NE(texture->name, nullptr);
        const std::string name(texture->name);
        EXPECT_EQ(name.substr(name.size() - expected.size()), expected);
        ASSERT_NE(texture->glName, 0u) << expected;
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        GLint wrapS = 0, wrapT = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE) << expected;
        EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE) << expected;
    }
    // Textures made afterwards repeat again.
    EXPECT_EQ(gTextureWrapS, GLenum(GL_REPEAT));
    EXPECT_EQ(gTextureWrapT, GLenum(GL_REPEAT));
    EXPECT_NE(sky->displayList, 0u);
    EXPECT_EQ(readTextFile("err.txt"), "");
}

// A cube point as the sky shows it in the world: turned by the box's tilt.
void tilted(const float cube[3], float world[3])
{
    const float a = KesSkyBox::kTiltDegrees * 3.14159265f / 180.0f;
    world[0] = cube[0];
    world[1] = cube[1] * std::cos(a) - cube[2] * std::sin(a);
    world[2] = cube[1] * std::sin(a) + cube[2] * std::cos(a);
}

struct Pixel {
    int r, g, b;
};

Pixel pixelAt(const std::vector<uint8_t>& rgb, int x, int y)
{
    const uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
    return {p[0], p[1], p[2]};
}

int difference(Pixel a, Pixel b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_F(SkyBoxTest, NeighbouringPicturesMeetWithoutSeams)
{
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    int edges = 0;
    // An edge of the cube: two axes fixed at +-10, the third running along it.
    for (int along = 0; along < 3; ++along) {
        const int a1 = (along + 1) % 3, a2 = (along + 2) % 3;
        for (float sign1 : {-1.0f, 1.0f}) {
            for (float sign2 : {-1.0f, 1.0f}) {
                float middle[3] = {};
                middle[a1] = 10.0f * sign1;
                middle[a2] = 10.0f * sign2;
                float direction[3];
                tilted(middle, direction);
                const float up[3] = {0.0f, 1.0f, 0.0f};  // no edge midpoint lies straight up
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                look(eye, direction, up, 90.0f);
                sky->draw(eye);
                GLdouble model[16], projection[16];
                GLint viewport[4];
                glGetDoublev(GL_MODELVIEW_MATRIX, model);
                glGetDoublev(GL_PROJECTION_MATRIX, projection);
                glGetIntegerv(GL_VIEWPORT, viewport);
                const std::vector<uint8_t> rgb = grab();

                // Points a little inside each of the two faces, facing each
                // other across the edge, and a pair as far apart inside one
                // face for comparison.
                const float step = 0.3f;
                int across = 0, within = 0;
                for (int i = 1; i < 10; ++i) {
                    float onEdge[3] = {};
                    onEdge[along] = -10.0f + 2.0f * i;
                    onEdge[a1] = middle[a1];
                    onEdge[a2] = middle[a2];
                    float sides[3][3];
                    for (int k = 0; k < 3; ++k)
                        std::memcpy(sides[k], onEdge, sizeof onEdge);
                    sides[0][a2] -= sign2 * step * 0.5f;  // on the face where a1 is fixed
                    sides[1][a1] -= sign1 * step * 0.5f;  // on the face where a2 is fixed
                    sides[2][a2] -= sign2 * step * 1.5f;  // further into the first face
                    Pixel seen[3];
                    for (int k = 0; k < 3; ++k) {
                        float world[3];
                        tilted(sides[k], world);
                        GLdouble wx, wy, wz;
                        gluProject(world[0], world[1], world[2], model, projection, viewport, &wx, &wy, &wz);
                        ASSERT_TRUE(wx >= 0 && wx < kWidth && wy >= 0 && wy < kHeight);
                        seen[k] = pixelAt(rgb, int(wx), int(wy));
                    }
                    across += difference(seen[0], seen[1]);
                    within += difference(seen[0], seen[2]);
                }
                // A picture turned or mirrored against its neighbour shows
                // as colours that jump at the edge.
                EXPECT_LE(across, 9 * 12 + 2 * within)
                    << "edge along axis " << along << " at " << middle[a1] << ", " << middle[a2];
                if (edges == 0)
                    saveFramebufferPng(testOutputDir() + "/sky-edge.png", kWidth, kHeight);
                ++edges;
            }
        }
    }
    EXPECT_EQ(edges, 12);
}

TEST_F(SkyBoxTest, StaysCentredOnTheEyeAndBehindEverything)
{
    const float direction[3] = {0.3f, 0.1f, -1.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    look(origin, direction, up);
    glEnable(GL_LIGHTING);
    sky->draw(origin);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));  // left off for the caller
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    float depth = 0.0f;
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);  // the sky wrote no depth
    const std::vector<uint8_t> atOrigin = grab();
    saveFramebufferPng(testOutputDir() + "/sky-view.png", kWidth, kHeight);

    // Far along the course the sky looks just the same.
    const float farEye[3] = {1500.0f, 300.0f, -2400.0f};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    look(farEye, direction, up);
    sky->draw(farEye);
    const std::vector<uint8_t> farAway = grab();
    // Rounding at the far eye may move a face edge by a pixel, no more.
    double totalDifference = 0.0;
    for (size_t i = 0; i < atOrigin.size(); ++i)
        totalDifference += std::abs(int(atOrigin[i]) - int(farAway[i]));
    EXPECT_LT(totalDifference / atOrigin.size(), 0.2);
    glEnable(GL_LIGHTING);
}

// The race draws the sky after the opaque scene, where it fills only the
// pixels nothing covers: the picture is the one the sky drawn first gives.
TEST_F(SkyBoxTest, DrawnAfterTheSceneShowsTheSamePicture)
{
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    const float direction[3] = {0.2f, -0.3f, -1.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    // A grey slope with depth writes over the lower part of the view, and a
    // quad reaching close to the far plane.
    auto drawScene = [] {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glColor3f(0.4f, 0.5f, 0.6f);
        glBegin(GL_QUADS);
        glVertex3f(-500.0f, -40.0f, 20.0f);
        glVertex3f(500.0f, -40.0f, 20.0f);
        glVertex3f(500.0f, -10.0f, -500.0f);
        glVertex3f(-500.0f, -10.0f, -500.0f);
        glColor3f(0.9f, 0.2f, 0.1f);
        glVertex3f(300.0f, 0.0f, -1990.0f);
        glVertex3f(600.0f, 0.0f, -1990.0f);
        glVertex3f(600.0f, 300.0f, -1990.0f);
        glVertex3f(300.0f, 300.0f, -1990.0f);
        glEnd();
        glColor3f(1.0f, 1.0f, 1.0f);
        glEnable(GL_TEXTURE_2D);
    };
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    look(eye, direction, up);
    sky->draw(eye);
    drawScene();
    const std::vector<uint8_t> skyFirst = grab();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    look(eye, direction, up);
    drawScene();
    sky->draw(eye);
    const std::vector<uint8_t> skyLast = grab();
    saveFramebufferPng(testOutputDir() + "/sky-after-scene.png", kWidth, kHeight);

    size_t differing = 0, scene = 0;
    for (size_t i = 0; i < skyFirst.size(); i += 3) {
        differing += skyFirst[i] != skyLast[i] || skyFirst[i + 1] != skyLast[i + 1] || skyFirst[i + 2] != skyLast[i + 2];
        scene += skyLast[i] == 102 && skyLast[i + 1] == 128 && skyLast[i + 2] == 153;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(scene, size_t(kWidth * kHeight / 4));  // the slope really covers part of the sky
    // The depth test is left as it was, the depth range whole.
    GLint depthFunction = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    EXPECT_EQ(depthFunction, GL_LEQUAL);
    GLfloat range[2] = {};
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 1.0f);
    glDepthFunc(GL_LESS);
    glEnable(GL_LIGHTING);
}

}  // namespace
