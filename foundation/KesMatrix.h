#pragma once
// 4x4 single-precision matrix in OpenGL's column order: element (row r,
// column c) is m[4c + r]; the translation is m[12..14]. It can be handed to
// glMultMatrixf or filled from glGetFloatv without conversion.
//
// "a . b" below is the matrix product with a on the left, so applied to a
// column vector b acts first. Rotation axes are used as given (not
// normalized).

class KesVector;

class KesMatrix {
public:
    float m[16];

    KesMatrix();  // identity

    void setIdentity();
    void reset();  // identity
    void set(const float source[16]);
    void setFromInts(const int source[16]);
    void copyFrom(const KesMatrix& other);
    float* data(int ignored = 0);
    const float* data(int ignored = 0) const;

    // Columns 0..2 become the axes (bottom row 0), column 3 the origin
    // (bottom row 1); the Inverted form then inverts the result.
    void setFromAxes(const float axisX[3], const float axisY[3], const float axisZ[3],
                     const float origin[3]);
    void setFromAxesInverted(const float axisX[3], const float axisY[3], const float axisZ[3],
                             const float origin[3]);

    // In-place inverses. A singular matrix is left as it was.
    void invert();  // Gauss-Jordan with full pivoting
    void invertByMinors();  // adjugate / determinant
    // Plain transpose: for a rotation (times a uniform scale) plus translation
    // it gives the inverse rotation, with the translation moved into the
    // bottom row where transformPoint ignores it.
    void invertRotation();
    void transpose();

    // p = rows 0..2 of this . (p, 1); the bottom row is ignored.
    void transformPoint(float p[3]) const;
    void transformPoint(KesVector& p) const;
    // v = upper 3x3 . v, normalized (a zero result stays zero).
    void transformDirection(float v[3]) const;

    void applyTo(KesMatrix& q) const;  // q = q . this
    void multiply(const KesMatrix& r);  // this = this . r
    void preMultiply(const KesMatrix& r);  // this = r . this

    void rotateRadians(const float axis[3], float radians);  // this = R . this
    void rotate(float degrees, float x, float y, float z);  // this = this . R
    void rotateAngleAxis(const float angleAxis[4]);  // {degrees, x, y, z}; this = this . R
    void translate(float x, float y, float z);  // this = this . T
    const float* translateBy(const float v[3]);  // this = this . T(v); returns v
    void scale(float x, float y, float z);  // this = this . S
    void scaleBy(const float s[3]);
    void scaleUniform(float s);

    // Appends the matrix, row by row, to "rep.txt".
    void dump() const;
};
