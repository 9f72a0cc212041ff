/*
 * Each check returns a gtest AssertionResult, so a failing EXPECT_TRUE prints the element that
 * differed and both values. KesMatrix travels as its 16-float array m, which toGlm and fromGlm
 * pass through in the same order.
 */
#pragma once
// Small helpers for the vector, matrix and transform tests: conversions to
// GLM (an independent reference with the same column order) and element-wise
// comparisons that name the failing element.

#include "KesMatrix.h"
#include "KesVector.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <string>

inline glm::mat4 toGlm(const float m[16])
{
    // glm::make_mat4 reads the floats column by column, so element i lands in column i / 4, row i
    // % 4, the same mapping the failure message prints.
    return glm::make_mat4(m);
}

inline glm::mat4 toGlm(const KesMatrix& m)
{
    return toGlm(m.m);
}

inline KesMatrix fromGlm(const glm::mat4& g)
{
    KesMatrix m;
    m.set(glm::value_ptr(g));
    return m;
}

inline KesMatrix matrixOf(const float elements[16])
{
    KesMatrix m;
    m.set(elements);
    return m;
}

// Element-wise |a - b| <= tolerance * max(1, |b|).
inline ::testing::AssertionResult matricesNear(const float* a, const float* b, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        // Large elements get a relative tolerance: with tolerance 1e-5, an expected 1000 allows
        // 0.01, while anything of size 1 or less allows 1e-5.
        float allowed = tolerance * std::fmax(1.0f, std::fabs(b[i]));
        // The negated <= makes a NaN on either side fail rather than pass.
        if (!(std::fabs(a[i] - b[i]) <= allowed))
            return ::testing::AssertionFailure()
                   << "element " << i << " (row " << i % 4 << ", column " << i / 4 << "): " << a[i]
                   << " vs " << b[i];
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult matricesNear(const KesMatrix& a, const glm::mat4& b,
                                               float tolerance)
{
    return matricesNear(a.m, glm::value_ptr(b), tolerance);
}

inline ::testing::AssertionResult vectorNear(const KesVector& v, float x, float y, float z,
                                             float tolerance)
{
    // Unlike the matrix check, this tolerance is absolute on each axis.
    if (std::fabs(v.x - x) <= tolerance && std::fabs(v.y - y) <= tolerance &&
        std::fabs(v.z - z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z
                                         << ") vs (" << x << ", " << y << ", " << z << ")";
}

inline ::testing::AssertionResult vectorNear(const float v[3], float x, float y, float z,
                                             float tolerance)
{
    return vectorNear(KesVector(v), x, y, z, tolerance);
}
