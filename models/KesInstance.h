#pragma once
// A moving, animated copy of a loaded model: the players' mounts and their
// riders. It moves its own transform; the race rules copy position and
// heading into the draw transform, which is what every draw of the instance
// applies. Riders share their mount's draw transform.
//
// Speed and direction together are the velocity. Operations that normalize
// the direction leave it of unit length; move and slide use it as it stands.

#include "KesTransform.h"
#include "KesVector.h"

#include <memory>
#include <vector>

class KesObject;

class KesInstance {
public:
    static constexpr float kMaxSpeed = 70.0f;

    KesObject* owner;
    int clip;          // position in the owner's clip lists
    bool playing;
    float clipTime;    // in the unit of the race step (tenths of a second)
    bool racing;
    bool started;
    bool knockedOut;
    float speed;
    KesTransform transform;
    KesVector direction;
    float frame;       // keyframe number every draw of the instance uses
    KesTransform* drawTransform;

    KesInstance();                      // owns a new draw transform, no owner
    explicit KesInstance(KesObject* model);  // owns a new draw transform
    // Shares another instance's draw transform (not owned, nothing allocated).
    KesInstance(KesObject* model, KesTransform* sharedDrawTransform);
    ~KesInstance();
    KesInstance(const KesInstance&) = delete;
    KesInstance& operator=(const KesInstance&) = delete;

    // Resets everything but the own transform; makes a fresh draw transform.
    void init();
    void clearOwner() { owner = nullptr; }

    void move(float step);
    void moveAndTurn(float step, KesVector newDirection);
    // Moves along the direction, then along offset; then takes newDirection
    // as it is given (not normalized, its flag included).
    void slide(float step, KesVector newDirection, float step2, KesVector offset);
    // Tilts the heading upwards by half the speed as vertical velocity.
    void jump(float unused);
    // Adds 0.5 a downwards to the velocity; speed capped at kMaxSpeed.
    void applyGravity(float a);
    // The same, keeping only the new heading.
    void applyGravityDir(float a);

    // Starts clip c when the owner has it; otherwise nothing changes.
    void playAnimation(unsigned int c);
    // Advances the running clip; it holds its last frame once over.
    void updateAnimation(float dt);

    void applyTransform() const;  // glMultMatrixf of the draw transform
    void drawDirection() const;   // green line of length 100 along the heading

private:
    void setDefaults();
    KesVector velocityWithGravity(float a) const;

    // The draw transforms this instance made. An earlier one may still be
    // shared by riders after a second init, so all live as long as it does.
    std::vector<std::unique_ptr<KesTransform>> ownDrawTransforms;
};
