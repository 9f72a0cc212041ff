/*
 * Keeps one model copy's pose and motion. The movement calls change the transform and the
 * velocity, which is the direction scaled by the speed. updateAnimation turns elapsed time into a
 * keyframe number using the owner's clip tables. applyTransform multiplies the draw transform, not
 * the moved transform, onto the current GL matrix.
 */
#include "KesInstance.h"

#include "KesObject.h"

#include <GL/glew.h>

namespace {

// Every new instance heads down the course diagonal.
KesVector startDirection()
{
    // Normalizing (-1, 0, 1) gives about (-0.707, 0, 0.707).
    KesVector d(-1.0f, 0.0f, 1.0f);
    d.normalize();
    return d;
}

const float kDirectionLineLength = 100.0f;

}  // namespace

// Delegating with a null KesObject pointer picks the one-model constructor, so a default instance
// also gets its own draw transform.
KesInstance::KesInstance() : KesInstance(static_cast<KesObject*>(nullptr)) {}

KesInstance::KesInstance(KesObject* model)
{
    init();
    owner = model;
}

KesInstance::KesInstance(KesObject* model, KesTransform* sharedDrawTransform)
    : owner(model), drawTransform(sharedDrawTransform)
{
    setDefaults();
    // Speed starts at 0 here, while init sets it to 1. An instance on a borrowed draw transform
    // therefore starts at rest.
    speed = 0.0f;
}

KesInstance::~KesInstance()
{
    clearOwner();
    // A shared draw transform belongs to the instance that made it; only the
    // own one goes with this instance.
}

void KesInstance::init()
{
    owner = nullptr;
    // Each init appends a new transform instead of replacing the old one, because instances built
    // on the earlier one may still point at it.
    ownDrawTransforms.push_back(std::make_unique<KesTransform>());
    drawTransform = ownDrawTransforms.back().get();
    setDefaults();
    speed = 1.0f;
}

void KesInstance::setDefaults()
{
    clip = 0;
    playing = false;
    clipTime = 0.0f;
    frame = 0.0f;
    direction = startDirection();
    racing = false;
    started = false;
    knockedOut = false;
}

void KesInstance::move(float step)
{
    transform.translate(direction * step);
}

void KesInstance::moveAndTurn(float step, KesVector newDirection)
{
    move(step);
    direction.assign(newDirection);
}

void KesInstance::slide(float step, KesVector newDirection, float step2, KesVector offset)
{
    move(step);
    transform.translate(offset * step2);
    direction.assign(newDirection);
}

void KesInstance::jump(float)
{
    // Example: direction (0,0,1) and speed 10 give (0,5,10), which normalizes to about
    // (0,0.447,0.894). The speed itself does not change.
    KesVector v = direction * speed + KesVector(0.0f, speed * 0.5f, 0.0f);
    v.normalize();
    direction.assign(v);
}

KesVector KesInstance::velocityWithGravity(float a) const
{
    return direction * speed + KesVector(0.0f, -0.5f, 0.0f) * a;
}

void KesInstance::applyGravity(float a)
{
    KesVector v = velocityWithGravity(a);
    // Example: direction (1,0,0), speed 10 and a = 2 give (10,-1,0). The speed becomes about
    // 10.05. The cap below limits only the speed and leaves the new heading as it is.
    speed = v.normalizeLength();
    direction.assign(v);
    if (speed > kMaxSpeed) {
        speed = kMaxSpeed;
    }
}

void KesInstance::applyGravityDir(float a)
{
    KesVector v = velocityWithGravity(a);
    // Unlike applyGravity, the speed is left untouched.
    v.normalize();
    direction.assign(v);
}

void KesInstance::playAnimation(unsigned int c)
{
    // An out-of-range clip leaves the clip that is already running unchanged.
    if (owner == nullptr || c >= owner->clipStarts.size()) {
        return;
    }
    clip = static_cast<int>(c);
    playing = true;
    clipTime = 0.0f;
}

void KesInstance::updateAnimation(float dt)
{
    if (!playing) {
        return;
    }
    size_t c = static_cast<size_t>(clip);
    // The index is checked against all three lists separately. The playback stops instead of
    // reading past any list that is shorter.
    if (owner == nullptr || c >= owner->clipStarts.size() || c >= owner->clipLengths.size() ||
        c >= owner->clipDurations.size()) {
        playing = false;
        return;
    }
    int start = owner->clipStarts[c];
    int length = owner->clipLengths[c];
    float duration = owner->clipDurations[c];
    clipTime += dt;
    // A clip without a positive duration has nothing to play through: it
    // shows its last frame at once instead of dividing by zero.
    if (clipTime > duration || duration <= 0.0f) {
        playing = false;
        frame = static_cast<float>(start + length);
        return;
    }
    // Example: start 10, length 20, duration 40 and clipTime 10 give frame 10 + 20 × 0.25 = 15.
    frame = static_cast<float>(start) + static_cast<float>(length) * (clipTime / duration);
}

void KesInstance::applyTransform() const
{
    // Changes made by move only show once transform has been copied into drawTransform.
    drawTransform->multMatrix();
}

void KesInstance::drawDirection() const
{
    KesVector from = transform.getTranslation();
    KesVector to = from + direction * kDirectionLineLength;
    // Lighting is switched off so the green from glColor3f is drawn as given. It is switched back
    // on afterwards whatever its earlier state was.
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_LINES);
    glVertex3f(from.x, from.y, from.z);
    glVertex3f(to.x, to.y, to.z);
    glEnd();
    glEnable(GL_LIGHTING);
}
