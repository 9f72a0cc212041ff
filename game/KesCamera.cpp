#include "KesCamera.h"

#include "KesInstance.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

const KesVector kStartView(0.0f, 0.0f, -100.0f);
const KesVector kStartUp(0.0f, 1.0f, 0.0f);
constexpr float kStartHeightFactor = -0.8f;

// Below this horizontal length a view counts as vertical: the up formula
// would divide by (almost) zero there.
constexpr float kVerticalViewLimit = 1e-6f;
// Up vector for a vertical view when the previous one cannot serve.
const KesVector kFallbackUp(0.0f, 0.0f, 1.0f);
constexpr double kQuarterTurn = 1.57079632679489662;

float horizontalLength(const KesVector& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

bool isFinite(const KesVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// v turned by the angle about the axis (right-handed; the axis is normalised
// here, a zero axis gives a zero result).
KesVector turnedAbout(const KesVector& v, KesVector axis, double radians)
{
    axis.normalize();
    const double c = std::cos(radians), s = std::sin(radians);
    const double kx = axis.x, ky = axis.y, kz = axis.z;
    const double along = (kx * v.x + ky * v.y + kz * v.z) * (1.0 - c);
    const double crossX = ky * v.z - kz * v.y;
    const double crossY = kz * v.x - kx * v.z;
    const double crossZ = kx * v.y - ky * v.x;
    return KesVector(float(v.x * c + crossX * s + kx * along), float(v.y * c + crossY * s + ky * along),
                     float(v.z * c + crossZ * s + kz * along));
}

// Point p turned about the x axis through centre.
KesVector turnedAboutXThrough(const KesVector& p, const KesVector& centre, float degrees)
{
    KesVector offset(p.x - centre.x, p.y - centre.y, p.z - centre.z);
    offset.rotateX(degrees);
    return KesVector(centre.x + offset.x, centre.y + offset.y, centre.z + offset.z);
}

}  // namespace

KesCamera::KesCamera()
{
    reset();
}

KesCamera::~KesCamera() {}

void KesCamera::reset()
{
    eye = KesVector();
    viewDirection = kStartView;
    upDirection = kStartUp;
    heightFactor = kStartHeightFactor;
    yaw = 0.0f;
}

void KesCamera::setTarget(KesInstance* instance)
{
    target = instance;
}

void KesCamera::setMouseOrbit(float mouseX, float mouseY)
{
    heightFactor = std::max(-1.0f, 3.0f - 0.01f * mouseY);
    yaw = 200.0f - 0.5f * mouseX;
}

void KesCamera::follow(const GroundClearance& keepAboveGround)
{
    if (!target)
        return;
    float distance = 20.0f * target->speed + 50.0f;
    if (distance > 100.0f)
        distance = 100.0f;
    if (distance < 50.0f)
        distance = 50.0f;
    placeBehindTarget(distance, keepAboveGround ? &keepAboveGround : nullptr);
}

// Only the horizontal part of the heading sets the offset, so the camera
// comes closer (horizontally) when the target goes steeply up or down.
void KesCamera::placeBehindTarget(float distance, const GroundClearance* keepAboveGround)
{
    const KesVector heading = target->direction;
    const KesVector position = target->transform.getTranslation();
    viewDirection.set(heading.x * distance, -(heightFactor + 1.0f) * distance * 0.5f, heading.z * distance);
    viewDirection.rotateY(yaw);
    eye.set(position.x - viewDirection.x, position.y - viewDirection.y, position.z - viewDirection.z);
    if (keepAboveGround && (*keepAboveGround)(this) != 0)
        viewDirection.set(position.x - eye.x, position.y - eye.y, position.z - eye.z);
    viewDirection.normalize();
    setUpFromView();
}

// The up vector leans towards the view's horizontal direction, looking down
// or up alike. A vertical view has no such direction: the previous up vector
// stays when it still has a horizontal part, otherwise a fixed horizontal one
// serves, so the look-at never gets a zero or NaN up vector.
void KesCamera::setUpFromView()
{
    const float x = viewDirection.x, y = viewDirection.y, z = viewDirection.z;
    const float h = horizontalLength(viewDirection);
    if (h > kVerticalViewLimit) {
        const float lean = std::fabs(y) / h;
        upDirection.set(lean * x, h, lean * z);
        upDirection.normalize();
        return;
    }
    if (isFinite(upDirection) && horizontalLength(upDirection) > kVerticalViewLimit)
        upDirection.normalize();
    else
        upDirection.set(kFallbackUp);
}

void KesCamera::look() const
{
    gluLookAt(double(eye.x), double(eye.y), double(eye.z), double(eye.x) + double(viewDirection.x),
              double(eye.y) + double(viewDirection.y), double(eye.z) + double(viewDirection.z),
              double(upDirection.x), double(upDirection.y), double(upDirection.z));
}

void KesCamera::set(float eyeX, float eyeY, float eyeZ, float viewX, float viewY, float viewZ, float upX,
                    float upY, float upZ)
{
    eye.set(eyeX, eyeY, eyeZ);
    viewDirection.set(viewX, viewY, viewZ);
    upDirection.set(upX, upY, upZ);
}

void KesCamera::setPosition(const float p[3])
{
    eye.set(p);
}

void KesCamera::setPosition(float x, float y, float z)
{
    eye.set(x, y, z);
}

void KesCamera::setPosition(KesVector p)
{
    eye.set(p);
}

void KesCamera::moveForward(float s)
{
    eye.set(eye.x + s * viewDirection.x, eye.y + s * viewDirection.y, eye.z + s * viewDirection.z);
}

// The up vector turned by -90 degrees about the view direction (right-handed
// turns, as everywhere here): the camera's left-hand side.
KesVector KesCamera::sideVector() const
{
    KesVector side = turnedAbout(upDirection, viewDirection, -kQuarterTurn);
    side.normalize();
    return side;
}

void KesCamera::strafe(float s)
{
    const KesVector side = sideVector();
    eye.set(eye.x + s * side.x, eye.y + s * side.y, eye.z + s * side.z);
}

void KesCamera::rotate(float radians, float pitchFlag, float yawFlag)
{
    if (pitchFlag == 1.0f) {
        const KesVector side = sideVector();
        viewDirection.set(turnedAbout(viewDirection, side, radians));
        upDirection.set(turnedAbout(upDirection, side, radians));
        viewDirection.normalize();
        upDirection.normalize();
    }
    if (yawFlag == 1.0f) {
        const KesVector vertical(0.0f, 1.0f, 0.0f);
        viewDirection.set(turnedAbout(viewDirection, vertical, radians));
        upDirection.set(turnedAbout(upDirection, vertical, radians));
        viewDirection.normalize();
        upDirection.normalize();
    }
}

void KesCamera::turnPointsAboutX(float degrees)
{
    viewDirection.set(turnedAboutXThrough(viewDirection, eye, degrees));
    upDirection.set(turnedAboutXThrough(upDirection, eye, degrees));
}

void KesCamera::turnUpPointAboutX(float degrees)
{
    upDirection.set(turnedAboutXThrough(upDirection, eye, degrees));
}

void KesCamera::lookAt(const KesInstance* instance)
{
    const KesVector p = instance->transform.getTranslation();
    viewDirection.set(p.x - eye.x, p.y - eye.y, p.z - eye.z);
}

void KesCamera::followFree()
{
    if (!target)
        return;
    const float distance = std::clamp(20.0f * target->speed, 20.0f, 100.0f);
    placeBehindTarget(distance, nullptr);
}

void KesCamera::followFront()
{
    if (!target)
        return;
    KesVector offset = target->direction * std::min(140.0f + 8.0f * target->speed, 180.0f);
    viewDirection.assign(offset * -1.0f);
    offset.upsideDown = !offset.upsideDown;
    upDirection.assign(offset.upVector());
    offset.pitch(10.0f * target->speed);
    const KesVector position = target->transform.getTranslation();
    eye.set(position.x + offset.x, position.y + offset.y, position.z + offset.z);
}
