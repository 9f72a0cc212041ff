#pragma once
// The follow camera of one player: the eye stays behind and above the
// followed mount, farther away the faster it goes, turns around it with the
// mouse and never sinks into the terrain. look() hands eye, view direction
// and up vector to gluLookAt.
//
// The accessors are inline so that the world's terrain clearance can move the
// eye without linking the camera library.

#include "KesVector.h"

#include <functional>

class KesInstance;
class KesWorld;

class KesCamera {
public:
    KesVector eye;
    KesVector viewDirection;  // eye towards target; unit length after follow
    KesVector upDirection;    // unit length after follow
    float heightFactor;       // eye height above the target: (heightFactor + 1) / 2 of the distance
    float yaw;                // extra turn about the vertical axis, degrees
    KesInstance* target = nullptr;  // not owned

    KesCamera();
    ~KesCamera();

    // The construction values; the target stays.
    void reset();
    void setTarget(KesInstance* instance);

    // Mouse in virtual-screen units, y growing downwards: x 400 looks straight
    // ahead, y 300 puts the eye half the distance above the target.
    void setMouseOrbit(float mouseX, float mouseY);

    // Places the eye behind the target and keeps it above the world's terrain
    // (no world: no clearance). Nothing happens without a target.
    void follow(KesWorld* world);
    // The same with the clearance query given as a function (the world's
    // keepAboveGround, or a stand-in in tests): it may move the eye and
    // returns non-zero when it did.
    using GroundClearance = std::function<int(KesCamera*)>;
    void follow(const GroundClearance& keepAboveGround);

    KesVector& position() { return eye; }
    const KesVector& position() const { return eye; }
    KesVector direction() const { return viewDirection; }
    KesVector up() const { return upDirection; }

    // gluLookAt(eye, eye + view direction, up) on the current matrix.
    void look() const;

    // Free-flying and other camera modes the race does not use.
    void set(float eyeX, float eyeY, float eyeZ, float viewX, float viewY, float viewZ, float upX, float upY,
             float upZ);
    void setPosition(const float p[3]);
    void setPosition(float x, float y, float z);
    void setPosition(KesVector p);
    void moveForward(float s);        // along the view direction
    void strafe(float s);             // sideways: positive s to the left
    // Angle in radians; a flag counts when it equals 1.0.
    void rotate(float radians, float pitchFlag, float yawFlag);
    // View direction and up treated as points, turned about the x axis
    // through the eye (degrees); the second form turns only the up point.
    void turnPointsAboutX(float degrees);
    void turnUpPointAboutX(float degrees);
    void lookAt(const KesInstance* instance);
    // follow without terrain clearance, distance 20 x speed within 20..100.
    void followFree();
    // From in front of the target, looking back at it.
    void followFront();

private:
    void placeBehindTarget(float distance, const GroundClearance* keepAboveGround);
    void setUpFromView();
    KesVector sideVector() const;
};
