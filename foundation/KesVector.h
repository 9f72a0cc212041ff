#pragma once
// The game's 3-component single-precision vector: points, directions,
// velocities, scales and colour triples.
//
// upsideDown marks a direction that pitch() has turned over the vertical; only
// pitch() and upVector() read it, everything else just carries it along:
//  - results built from this vector and another KesVector (+, -, cross) take
//    the OTHER operand's flag;
//  - results built with an array or a scalar operand keep this vector's flag;
//  - scaled, subtracted and to give a clear flag;
//  - in-place operations keep the flag, except assign (copies it), clear
//    (clears it) and pitch (may toggle it);
//  - constructors clear it unless they are given one.
//
// Array operands are plain float[3] / int[3] as stored in vertex arrays and
// records. Angles are in degrees, converted with the factor 0.01745.

class KesVector {
public:
    float x;
    float y;
    float z;
    bool upsideDown;

    KesVector();
    KesVector(float x, float y, float z);
    KesVector(float x, float y, float z, bool upsideDown);
    explicit KesVector(const float p[3]);
    explicit KesVector(const int p[3]);
    // Converting on purpose: a pointer to a vector may be passed where a
    // vector is taken by value (e.g. assign(&other)).
    KesVector(const KesVector* v);

    // New vectors (this one unchanged).
    KesVector operator+(KesVector v) const;
    KesVector operator+(const float p[3]) const;
    KesVector operator+(const int p[3]) const;
    KesVector operator-(KesVector v) const;
    KesVector operator-(const float p[3]) const;
    KesVector operator-(const int p[3]) const;
    KesVector cross(KesVector v) const;
    KesVector cross(const float p[3]) const;
    KesVector cross(const int p[3]) const;
    KesVector operator*(float s) const;
    KesVector operator*(int s) const;
    KesVector operator*(double s) const;  // same as float; keeps v * 0.5 unambiguous
    KesVector operator/(float s) const;
    KesVector operator/(int s) const;
    KesVector operator/(double s) const;  // same as float
    KesVector scaled(float s) const;
    KesVector subtracted(KesVector v) const;
    KesVector subtracted(const float p[3]) const;
    KesVector to(const float target[3]) const;  // target - this
    KesVector upVector() const;

    // In place.
    void add(KesVector v);
    void add(const float p[3]);
    void add(const int p[3]);
    KesVector& operator+=(KesVector v);
    KesVector& operator+=(const float p[3]);
    KesVector& operator-=(KesVector v);
    KesVector& operator-=(const float p[3]);
    KesVector& operator-=(const int p[3]);
    KesVector& operator*=(float s);
    KesVector& operator*=(int s);
    KesVector& operator*=(double s);  // same as float
    void set(KesVector v);  // x, y, z only; the flag stays
    void set(float x, float y, float z);
    void set(const float p[3]);
    void assign(KesVector v);  // x, y, z and the flag
    void clear();
    void normalize();  // a zero vector stays zero
    float normalizeLength();  // normalizes; returns the length divided by (0 for zero)
    void setCross(const float a[3], const float b[3]);  // this = b x a
    void setNormal(KesVector p0, KesVector p1, KesVector p2);
    void setNormal(const float p0[3], const float p1[3], const float p2[3]);
    void rotateX(float degrees);
    void rotateY(float degrees);
    void rotateZ(float degrees);
    void pitch(float degrees);

    // Numbers.
    float operator[](int i) const;  // 0 x, 1 y, 2 z
    float dot(KesVector v) const;
    float dot(const float p[3]) const;
    float dot(const int p[3]) const;
    float length() const;
    float lengthSquared() const;
    float distanceSquared(const float p[3]) const;

    // out = mean of the listed points. The list starts with p and ends with a
    // nullptr (pass nullptr, not 0 or NULL, through the ellipsis); it must hold
    // at least one point, and out is cleared first so it is not one of them.
    static void average(float out[3], const float* p, ...);
};

// out = v, for the calls that take a point as three floats.
inline void toArray(const KesVector& v, float out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// out = unit normal of the triangle p0, p1, p2 (counter-clockwise front);
// a degenerate triangle gives (0, 0, 0).
void calcNormal(const float p0[3], const float p1[3], const float p2[3], float out[3]);
void calcNormal(const float points[9], float out[3]);
void calcNormal(const int p0[3], const int p1[3], const int p2[3], float out[3]);
void calcNormal(float x0, float y0, float z0, float x1, float y1, float z1,
                float x2, float y2, float z2, float out[3]);
KesVector normalOf(const float points[9]);
