/*
 * Three-float vector math for positions and directions, with an upsideDown flag that matters to
 * pitch, which toggles it, and to upVector, which turns its result downward when the flag is set.
 * Each operation has overloads taking another vector, a float array or an int array, and ints are
 * converted to float first. Mutators such as add, set and the turns change x, y and z in place,
 * while operators and named builders return new vectors. The two groups differ in which flag the
 * result keeps. The calcNormal functions and setNormal share one helper that turns three points
 * into a unit normal.
 */
#include "KesVector.h"

#include <cmath>
#include <cstdarg>

namespace {

// The game's degree factor; slightly below pi/180, and the game's angles are
// tuned with it.
const float kDegreesToRadians = 0.01745f;
// Fall-back up vectors for a vertical direction.
const float kFallbackUp = 0.707f;

// Gives the right-handed a x b, with the flag only copied into the result; for example, (1,0,0) x
// (0,1,0) = (0,0,1).
KesVector crossOf(float ax, float ay, float az, float bx, float by, float bz, bool flag)
{
    return KesVector(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx, flag);
}

// The normal is (p1 - p0) x (p2 - p0), so it faces the side from which the points run
// counter-clockwise. Three points on one line give a zero cross product, which normalize leaves at
// zero.
void writeNormal(float x0, float y0, float z0, float x1, float y1, float z1,
                 float x2, float y2, float z2, float out[3])
{
    KesVector n = crossOf(x1 - x0, y1 - y0, z1 - z0, x2 - x0, y2 - y0, z2 - z0, false);
    n.normalize();
    toArray(n, out);
}

}  // namespace

KesVector::KesVector() : x(0.0f), y(0.0f), z(0.0f), upsideDown(false) {}

KesVector::KesVector(float x, float y, float z) : x(x), y(y), z(z), upsideDown(false) {}

KesVector::KesVector(float x, float y, float z, bool upsideDown)
    : x(x), y(y), z(z), upsideDown(upsideDown)
{
}

KesVector::KesVector(const float p[3]) : x(p[0]), y(p[1]), z(p[2]), upsideDown(false) {}

KesVector::KesVector(const int p[3])
    : x(static_cast<float>(p[0])), y(static_cast<float>(p[1])), z(static_cast<float>(p[2])),
      upsideDown(false)
{
}

KesVector::KesVector(const KesVector* v) : x(v->x), y(v->y), z(v->z), upsideDown(false) {}

// The result takes its flag from the right-hand vector, while the array overloads keep this
// vector's flag; operator- follows the same rule.
KesVector KesVector::operator+(KesVector v) const
{
    return KesVector(x + v.x, y + v.y, z + v.z, v.upsideDown);
}

KesVector KesVector::operator+(const float p[3]) const
{
    return KesVector(x + p[0], y + p[1], z + p[2], upsideDown);
}

KesVector KesVector::operator+(const int p[3]) const
{
    KesVector v(p);
    return KesVector(x + v.x, y + v.y, z + v.z, upsideDown);
}

KesVector KesVector::operator-(KesVector v) const
{
    return KesVector(x - v.x, y - v.y, z - v.z, v.upsideDown);
}

KesVector KesVector::operator-(const float p[3]) const
{
    return KesVector(x - p[0], y - p[1], z - p[2], upsideDown);
}

KesVector KesVector::operator-(const int p[3]) const
{
    KesVector v(p);
    return KesVector(x - v.x, y - v.y, z - v.z, upsideDown);
}

// Returns this x v with v's flag; the array overloads keep this vector's flag.
KesVector KesVector::cross(KesVector v) const
{
    return crossOf(x, y, z, v.x, v.y, v.z, v.upsideDown);
}

KesVector KesVector::cross(const float p[3]) const
{
    return crossOf(x, y, z, p[0], p[1], p[2], upsideDown);
}

KesVector KesVector::cross(const int p[3]) const
{
    KesVector v(p);
    return crossOf(x, y, z, v.x, v.y, v.z, upsideDown);
}

KesVector KesVector::operator*(float s) const
{
    return KesVector(x * s, y * s, z * s, upsideDown);
}

KesVector KesVector::operator*(int s) const
{
    return *this * static_cast<float>(s);
}

KesVector KesVector::operator*(double s) const
{
    return *this * static_cast<float>(s);
}

KesVector KesVector::operator/(float s) const
{
    return KesVector(x / s, y / s, z / s, upsideDown);
}

KesVector KesVector::operator/(int s) const
{
    return *this / static_cast<float>(s);
}

KesVector KesVector::operator/(double s) const
{
    return *this / static_cast<float>(s);
}

// scaled, subtracted and to always return the flag false, whatever either side holds.
KesVector KesVector::scaled(float s) const
{
    return KesVector(x * s, y * s, z * s);
}

KesVector KesVector::subtracted(KesVector v) const
{
    return KesVector(x - v.x, y - v.y, z - v.z);
}

KesVector KesVector::subtracted(const float p[3]) const
{
    return KesVector(x - p[0], y - p[1], z - p[2]);
}

// Runs from this point to target: from (1,1,1) to (4,5,1) gives (3,4,0).
KesVector KesVector::to(const float target[3]) const
{
    return KesVector(target[0] - x, target[1] - y, target[2] - z);
}

// For h > 0 the result lies in the vector's vertical plane, is perpendicular to it and has the
// same length; for example, (1,1,0) gives (-1,1,0). When the flag is set the result is negated and
// points below the horizontal.
KesVector KesVector::upVector() const
{
    float h = std::sqrt(x * x + z * z);
    if (h > 0.0f) {
        if (upsideDown)
            return KesVector(x * y / h, -h, z * y / h, true);
        return KesVector(-x * y / h, h, -z * y / h, false);
    }
    // The zero vector falls through to the y <= 0 branch.
    if (y > 0.0f)
        return KesVector(-kFallbackUp, 0.0f, -kFallbackUp);
    return KesVector(kFallbackUp, 0.0f, kFallbackUp);
}

void KesVector::add(KesVector v)
{
    x += v.x;
    y += v.y;
    z += v.z;
}

void KesVector::add(const float p[3])
{
    x += p[0];
    y += p[1];
    z += p[2];
}

void KesVector::add(const int p[3])
{
    add(KesVector(p));
}

KesVector& KesVector::operator+=(KesVector v)
{
    add(v);
    return *this;
}

KesVector& KesVector::operator+=(const float p[3])
{
    add(p);
    return *this;
}

KesVector& KesVector::operator-=(KesVector v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

KesVector& KesVector::operator-=(const float p[3])
{
    return *this -= KesVector(p);
}

KesVector& KesVector::operator-=(const int p[3])
{
    return *this -= KesVector(p);
}

KesVector& KesVector::operator*=(float s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

KesVector& KesVector::operator*=(int s)
{
    return *this *= static_cast<float>(s);
}

KesVector& KesVector::operator*=(double s)
{
    return *this *= static_cast<float>(s);
}

// set copies only the components and leaves the flag as it was; assign copies the flag too, and
// clear resets it to false.
void KesVector::set(KesVector v)
{
    set(v.x, v.y, v.z);
}

void KesVector::set(float nx, float ny, float nz)
{
    x = nx;
    y = ny;
    z = nz;
}

void KesVector::set(const float p[3])
{
    set(p[0], p[1], p[2]);
}

void KesVector::assign(KesVector v)
{
    *this = v;
}

void KesVector::clear()
{
    *this = KesVector();
}

void KesVector::normalize()
{
    normalizeLength();
}

// Returns the length from before scaling: (3,0,4) becomes (0.6,0,0.8) and returns 5. A zero vector
// stays unchanged and returns 0.
float KesVector::normalizeLength()
{
    float len = length();
    if (len != 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
    return len;
}

// Sets this to b x a, the reverse of the argument order: a = (1,0,0) and b = (0,1,0) give
// (0,0,-1).
void KesVector::setCross(const float a[3], const float b[3])
{
    set(KesVector(b).cross(a));
}

void KesVector::setNormal(KesVector p0, KesVector p1, KesVector p2)
{
    float out[3];
    writeNormal(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, out);
    set(out);
}

void KesVector::setNormal(const float p0[3], const float p1[3], const float p2[3])
{
    float out[3];
    calcNormal(p0, p1, p2, out);
    set(out);
}

// This is a right-handed turn about x. With the 0.01745 factor, 90 degrees is 1.5705 radians, so
// (0,1,0) ends near (0, 0.0003, 1) rather than exactly at (0,0,1).
void KesVector::rotateX(float degrees)
{
    float a = degrees * kDegreesToRadians;
    float c = std::cos(a);
    float s = std::sin(a);
    float y0 = y;
    y = y0 * c - z * s;
    z = y0 * s + z * c;
}

// This is a right-handed turn about y, so positive angles carry z toward x; for example, 90
// degrees takes (0,0,1) to about (1,0,0).
void KesVector::rotateY(float degrees)
{
    float a = degrees * kDegreesToRadians;
    float c = std::cos(a);
    float s = std::sin(a);
    float x0 = x;
    x = c * x0 + s * z;
    z = -s * x0 + c * z;
}

void KesVector::rotateZ(float degrees)
{
    float a = degrees * kDegreesToRadians;
    float c = std::cos(a);
    float s = std::sin(a);
    float x0 = x;
    x = x0 * c - y * s;
    y = x0 * s + y * c;
}

// Turns the direction up (positive angles) in its vertical plane. Once it
// passes over the vertical its horizontal part reverses, which would reverse
// the turning axis; the flag flips the axis back so that further positive
// angles keep turning the same way.
void KesVector::pitch(float degrees)
{
    float a = degrees * kDegreesToRadians;
    float c = std::cos(a);
    float s = std::sin(a);
    float t = 1.0f - c;
    float x0 = x;
    float y0 = y;
    float z0 = z;

    // The axis (-z,0,x) is horizontal and at right angles to the horizontal part, so the turn
    // stays in the vertical plane. For example, (1,0,0) uses k = (0,0,1), and 30 degrees gives
    // about (0.866,0.5,0).
    KesVector k = upsideDown ? KesVector(z0, 0.0f, -x0) : KesVector(-z0, 0.0f, x0);
    k.normalize();

    // This is Rodrigues' rotation formula with every k.y term dropped.
    x = (k.x * k.x * t + c) * x0 - k.z * s * y0 + k.x * k.z * t * z0;
    y = k.z * s * x0 + c * y0 - k.x * s * z0;
    z = k.x * k.z * t * x0 + k.x * s * y0 + (k.z * k.z * t + c) * z0;

    // The comparisons are strict, so a component that only reaches 0 does not count. For example,
    // (1,0,0) pitched 100 degrees gives x of about -0.17, so the flag flips. The next call then
    // uses (z,0,-x) = (0,0,0.17), which points the same way as the previous axis.
    bool crossedOver = (x0 > 0.0f && x < 0.0f) || (z0 > 0.0f && z < 0.0f) ||
                       (x0 < 0.0f && x > 0.0f) || (z0 < 0.0f && z > 0.0f);
    if (crossedOver)
        upsideDown = !upsideDown;
}

float KesVector::operator[](int i) const
{
    // Any index other than 0 or 1, including a negative one, returns z.
    switch (i) {
    case 0:
        return x;
    case 1:
        return y;
    default:
        return z;
    }
}

float KesVector::dot(KesVector v) const
{
    return x * v.x + y * v.y + z * v.z;
}

float KesVector::dot(const float p[3]) const
{
    return x * p[0] + y * p[1] + z * p[2];
}

float KesVector::dot(const int p[3]) const
{
    return dot(KesVector(p));
}

float KesVector::length() const
{
    return std::sqrt(lengthSquared());
}

float KesVector::lengthSquared() const
{
    return x * x + y * y + z * z;
}

float KesVector::distanceSquared(const float p[3]) const
{
    float dx = x - p[0];
    float dy = y - p[1];
    float dz = z - p[2];
    return dx * dx + dy * dy + dz * dz;
}

// The float[3] points end at the first null pointer, with p as the first point. The result is
// their mean; for example, (0,0,0) and (2,4,6) give (1,2,3). At least one point is needed, because
// count divides the sum.
void KesVector::average(float out[3], const float* p, ...)
{
    KesVector sum;
    int count = 0;
    va_list points;
    va_start(points, p);
    for (const float* point = p; point != nullptr; point = va_arg(points, const float*)) {
        sum.add(point);
        ++count;
    }
    va_end(points);
    sum = sum / count;
    toArray(sum, out);
}

void calcNormal(const float p0[3], const float p1[3], const float p2[3], float out[3])
{
    writeNormal(p0[0], p0[1], p0[2], p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], out);
}

// Reads three consecutive points at [0..2], [3..5] and [6..8].
void calcNormal(const float points[9], float out[3])
{
    calcNormal(points, points + 3, points + 6, out);
}

void calcNormal(const int p0[3], const int p1[3], const int p2[3], float out[3])
{
    KesVector a(p0);
    KesVector b(p1);
    KesVector c(p2);
    writeNormal(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, out);
}

void calcNormal(float x0, float y0, float z0, float x1, float y1, float z1,
                float x2, float y2, float z2, float out[3])
{
    writeNormal(x0, y0, z0, x1, y1, z1, x2, y2, z2, out);
}

KesVector normalOf(const float points[9])
{
    float out[3];
    calcNormal(points, out);
    return KesVector(out);
}
