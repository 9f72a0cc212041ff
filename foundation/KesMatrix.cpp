/*
 * Implements KesMatrix on a column-ordered float[16], with helpers in an anonymous namespace doing
 * the arithmetic. Every product goes through storeProduct, which copies both operands first, so
 * member methods can write the result straight back into m or into another matrix's m. Rotations
 * build a full matrix with axisAngle and multiply it on one side or the other, while translate and
 * scale edit columns in place. invert runs Gauss-Jordan on a copy and invertByMinors uses
 * cofactors, and both leave a singular matrix unchanged.
 */
#include "KesMatrix.h"

#include "KesVector.h"
#include "Platform.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

const float kIdentity[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// out = a . b. Callers pass copies, so out may alias neither operand's owner.
void product(const float a[16], const float b[16], float out[16])
{
    // Element (r, c) of the result is the sum over k of a(r, k) times b(k, c), each read at 4 *
    // column + row.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = sum;
        }
    }
}

// target = left . right, reading both operands before anything is written,
// so either of them may be target itself.
void storeProduct(const float left[16], const float right[16], float target[16])
{
    float a[16];
    float b[16];
    std::memcpy(a, left, sizeof(a));
    std::memcpy(b, right, sizeof(b));
    product(a, b, target);
}

// Axis-angle rotation with the axis used as given.
void axisAngle(float x, float y, float z, float radians, float out[16])
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    float t = 1.0f - c;
    // Starting from the identity keeps row 3 and column 3 at (0, 0, 0, 1). The nine entries below
    // are written in column order, so out[1] is row 1, column 0.
    std::memcpy(out, kIdentity, sizeof(kIdentity));
    out[0] = x * x * t + c;
    out[1] = x * y * t + z * s;
    out[2] = x * z * t - y * s;
    out[4] = x * y * t - z * s;
    out[5] = y * y * t + c;
    out[6] = y * z * t + x * s;
    out[8] = x * z * t + y * s;
    out[9] = y * z * t - x * s;
    out[10] = z * z * t + c;
}

// Gauss-Jordan elimination with full pivoting, in place, on a[i][j] =
// a[4i + j] (the transpose of the stored matrix; the inverse of the transpose
// is the transpose of the inverse, so this inverts the stored matrix).
// Returns false, with a half-done array, when the pivots' product reaches 0.
bool gaussJordan(float a[16])
{
    auto at = [a](int i, int j) -> float& { return a[4 * i + j]; };
    int pivotRow[4];
    int pivotCol[4];
    float det = 1.0f;

    // Each pass takes the largest-magnitude entry of the remaining lower-right block as pivot,
    // brings it to (k, k) by a row and a column exchange, then eliminates column k from the other
    // rows.
    for (int k = 0; k < 4; ++k) {
        float pivot = at(k, k);
        pivotRow[k] = k;
        pivotCol[k] = k;
        for (int i = k; i < 4; ++i) {
            for (int j = k; j < 4; ++j) {
                if (std::fabs(at(i, j)) > std::fabs(pivot)) {
                    pivot = at(i, j);
                    pivotRow[k] = i;
                    pivotCol[k] = j;
                }
            }
        }
        det *= pivot;
        // A zero pivot means the whole remaining block is zero, so det drops to 0 and the matrix
        // is treated as singular.
        if (det == 0.0f)
            return false;

        int row = pivotRow[k];
        if (row != k) {
            for (int j = 0; j < 4; ++j) {
                float old = at(k, j);
                at(k, j) = at(row, j);
                at(row, j) = -old;
            }
        }
        int col = pivotCol[k];
        if (col != k) {
            for (int i = 0; i < 4; ++i) {
                float old = at(i, k);
                at(i, k) = at(i, col);
                at(i, col) = -old;
            }
        }

        // These three steps rewrite row k and column k in place, so the array ends as the inverse
        // without a separate identity block. Column k is scaled by -1/pivot, the other entries are
        // updated, row k is divided by the pivot, and the pivot cell takes its reciprocal.
        for (int i = 0; i < 4; ++i)
            if (i != k)
                at(i, k) = -at(i, k) / pivot;
        for (int i = 0; i < 4; ++i) {
            if (i == k)
                continue;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    at(i, j) += at(i, k) * at(k, j);
        }
        for (int j = 0; j < 4; ++j)
            if (j != k)
                at(k, j) /= pivot;
        at(k, k) = 1.0f / pivot;
    }

    // The exchanges are undone in reverse order, a row exchange of the input becoming a column
    // exchange of the inverse and the other way round. k = 3 is skipped because its pivot search
    // only ever sees (3, 3).
    for (int k = 2; k >= 0; --k) {
        int col = pivotCol[k];
        if (col != k) {
            for (int j = 0; j < 4; ++j) {
                float old = at(k, j);
                at(k, j) = -at(col, j);
                at(col, j) = old;
            }
        }
        int row = pivotRow[k];
        if (row != k) {
            for (int i = 0; i < 4; ++i) {
                float old = at(i, k);
                at(i, k) = -at(i, row);
                at(i, row) = old;
            }
        }
    }
    return true;
}

// Determinant of the 3x3 minor of m (column order) without row skipRow and
// column skipCol.
float minor3(const float m[16], int skipRow, int skipCol)
{
    // rows and cols list the three kept indices: with skipRow 0 and skipCol 2 they are {1, 2, 3}
    // and {0, 1, 3}.
    int rows[3];
    int cols[3];
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != skipRow)
            rows[n++] = i;
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != skipCol)
            cols[n++] = i;
    auto e = [m, &rows, &cols](int r, int c) { return m[4 * cols[c] + rows[r]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
           e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

}  // namespace

KesMatrix::KesMatrix()
{
    setIdentity();
}

void KesMatrix::setIdentity()
{
    std::memcpy(m, kIdentity, sizeof(m));
}

void KesMatrix::reset()
{
    setIdentity();
}

void KesMatrix::set(const float source[16])
{
    // memmove rather than memcpy lets source overlap m, as in set(m).
    std::memmove(m, source, sizeof(m));
}

void KesMatrix::setFromInts(const int source[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(source[i]);
}

void KesMatrix::copyFrom(const KesMatrix& other)
{
    set(other.m);
}

// The int argument is ignored, so every value returns the same storage.
float* KesMatrix::data(int)
{
    return m;
}

const float* KesMatrix::data(int) const
{
    return m;
}

void KesMatrix::setFromAxes(const float axisX[3], const float axisY[3], const float axisZ[3],
                            const float origin[3])
{
    const float* columns[4] = {axisX, axisY, axisZ, origin};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r)
            m[4 * c + r] = columns[c][r];
        // The axis columns get bottom row 0 and the origin column gets 1, so transformPoint maps
        // (1, 0, 0) to origin + axisX.
        m[4 * c + 3] = (c == 3) ? 1.0f : 0.0f;
    }
}

void KesMatrix::setFromAxesInverted(const float axisX[3], const float axisY[3],
                                    const float axisZ[3], const float origin[3])
{
    setFromAxes(axisX, axisY, axisZ, origin);
    invert();
}

// Works on a copy so that a singular matrix is left as it was instead of
// half eliminated.
void KesMatrix::invert()
{
    float work[16];
    std::memcpy(work, m, sizeof(work));
    if (gaussJordan(work))
        std::memcpy(m, work, sizeof(m));
}

void KesMatrix::invertByMinors()
{
    float cofactor[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            cofactor[4 * c + r] = (((r + c) % 2) ? -1.0f : 1.0f) * minor3(m, r, c);

    float det = 0.0f;
    // Expands along row 0, whose entries sit at m[0], m[4], m[8] and m[12].
    for (int c = 0; c < 4; ++c)
        det += m[4 * c] * cofactor[4 * c];
    if (det == 0.0f)
        return;  // singular: keep the matrix rather than fill it with inf/NaN

    // inverse(r, c) = cofactor(c, r) / det
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m[4 * c + r] = cofactor[4 * r + c] / det;
}

void KesMatrix::invertRotation()
{
    transpose();
}

void KesMatrix::transpose()
{
    for (int c = 0; c < 4; ++c)
        for (int r = c + 1; r < 4; ++r)
            std::swap(m[4 * c + r], m[4 * r + c]);
}

void KesMatrix::transformPoint(float p[3]) const
{
    float x = p[0];
    float y = p[1];
    float z = p[2];
    // x, y and z are copied first because the loop overwrites p while later rows still need the
    // old values.
    for (int r = 0; r < 3; ++r)
        p[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void KesMatrix::transformPoint(KesVector& p) const
{
    float v[3] = {p.x, p.y, p.z};
    transformPoint(v);
    p.set(v);
}

void KesMatrix::transformDirection(float v[3]) const
{
    KesVector d(m[0] * v[0] + m[4] * v[1] + m[8] * v[2],
                m[1] * v[0] + m[5] * v[1] + m[9] * v[2],
                m[2] * v[0] + m[6] * v[1] + m[10] * v[2]);
    d.normalize();
    toArray(d, v);
}

void KesMatrix::applyTo(KesMatrix& q) const
{
    // q.m is both an operand and the target, which storeProduct's copies make valid.
    storeProduct(q.m, m, q.m);
}

void KesMatrix::multiply(const KesMatrix& r)
{
    storeProduct(m, r.m, m);
}

void KesMatrix::preMultiply(const KesMatrix& r)
{
    storeProduct(r.m, m, m);
}

void KesMatrix::rotateRadians(const float axis[3], float radians)
{
    float rotation[16];
    axisAngle(axis[0], axis[1], axis[2], radians, rotation);
    // The rotation goes on the left here, while rotate and rotateAngleAxis put it on the right.
    storeProduct(rotation, m, m);
}

void KesMatrix::rotate(float degrees, float x, float y, float z)
{
    float rotation[16];
    // 0.0174532925 is pi / 180, so 90 degrees becomes about 1.5708 radians.
    axisAngle(x, y, z, degrees * 0.0174532925f, rotation);
    storeProduct(m, rotation, m);
}

void KesMatrix::rotateAngleAxis(const float angleAxis[4])
{
    float radians = static_cast<float>(angleAxis[0] * 3.14159265 / 180.0);
    float rotation[16];
    axisAngle(angleAxis[1], angleAxis[2], angleAxis[3], radians, rotation);
    storeProduct(m, rotation, m);
}

void KesMatrix::translate(float x, float y, float z)
{
    // Column 3 gains rows 0..2 of m . (x, y, z, 0), and only those three entries change.
    for (int r = 0; r < 3; ++r)
        m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

const float* KesMatrix::translateBy(const float v[3])
{
    translate(v[0], v[1], v[2]);
    return v;
}

void KesMatrix::scale(float x, float y, float z)
{
    const float factors[3] = {x, y, z};
    // Columns 0..2 are multiplied by their factors in all four rows: scale(2, 1, 1) doubles
    // m[0..3] and leaves the translation column alone.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            m[4 * c + r] *= factors[c];
}

void KesMatrix::scaleBy(const float s[3])
{
    scale(s[0], s[1], s[2]);
}

void KesMatrix::scaleUniform(float s)
{
    scale(s, s, s);
}

void KesMatrix::dump() const
{
    FILE* file = openFile("rep.txt", "a");
    if (file == nullptr)
        return;
    // Printed by rows, so the file shows the matrix as written on paper, not in storage order.
    for (int r = 0; r < 4; ++r)
        std::fprintf(file, "%f, %f, %f, %f\n", m[r], m[4 + r], m[8 + r], m[12 + r]);
    std::fclose(file);
}
