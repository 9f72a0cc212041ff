#include "KesMathTestSupport.h"
#include "KesTransform.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The GL driver's own allocations show up as leaks from an unloaded module
// that no suppression can name; this test allocates nothing itself, so keep
// the leak checker out of it.
struct DriverLeaksIgnored {
#ifdef __SANITIZE_ADDRESS__
    DriverLeaksIgnored() { __lsan_disable(); }
    ~DriverLeaksIgnored() { __lsan_enable(); }
#endif
};

TEST(KesTransformGl, MultMatrixAppliesTheComposedMatrix)
{
    [[maybe_unused]] DriverLeaksIgnored ignoreDriver;
    ensureGlContext();
    KesTransform t;
    t.rotateY(30);
    t.setScale(2);
    t.setTranslation(1, 2, 3);

    KesMatrix view;
    view.translate(0, 0, -10);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m);
    t.multMatrix();
    float current[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, current);
    glLoadIdentity();

    view.multiply(matrixOf(t.glMatrix()));
    EXPECT_TRUE(matricesNear(current, view.m, 1e-6f));
}

}  // namespace
