/*
 * Turns a node's poses, in rising frames, into a ModelNode with one position, rotation and scale
 * key per pose. The turns of each pose are composed into a quaternion for the whole orientation
 * from rest. The rotation key stored is the step from the previous pose's orientation to this one,
 * because the file's rotation keys are relative. A rest pose is put in front when no pose sits at
 * frame 0, so every track starts at frame 0.
 */
#include "ModelNodeBuilder.h"

#include <cmath>
#include <stdexcept>

namespace {

const double kPi = 3.14159265358979323846;

struct Quat {
    double w = 1, x = 0, y = 0, z = 0;
};

// Unit quaternion for a turn of `degrees` about `axis`. The axis need not be unit length, since
// the sine is divided by its length. A zero axis or a zero angle gives the identity. Example: axis
// {0,0,2} at 90 degrees gives half = pi/4 and s = sin(pi/4)/2, so the result is {0.707, 0, 0,
// 0.707}.
Quat fromAxisAngle(Vec3 axis, double degrees)
{
    const double length = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (length == 0 || degrees == 0)
        return {};
    const double half = degrees * kPi / 360.0;
    const double s = std::sin(half) / length;
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

// Hamilton product: the result applies b first and then a.
Quat multiply(const Quat& a, const Quat& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quat conjugate(const Quat& q) { return {q.w, -q.x, -q.y, -q.z}; }

// The key that turns from the orientation `from` on to `to`. The game builds
// the orientation at key i as R_i · … · R_0 and its angles turn the other way
// round from the file's, so the stored angle is negated.
RotationKey relativeKey(uint32_t frame, const Quat& from, const Quat& to)
{
    // The turn that, applied after `from`, gives `to`.
    Quat step = multiply(to, conjugate(from));
    if (step.w < 0)  // the short way round
        step = {-step.w, -step.x, -step.y, -step.z};
    const double sine = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    RotationKey key;
    key.frame = frame;
    if (sine < 1e-9)
        return key;  // no turn: angle 0 about a unit axis
    // atan2 of the half angle's sine and cosine; because w >= 0 here, the angle stays within [0,
    // pi].
    const double angle = 2 * std::atan2(sine, step.w);
    key.angle = static_cast<float>(-angle);
    key.axis = {static_cast<float>(step.x / sine), static_cast<float>(step.y / sine),
                static_cast<float>(step.z / sine)};
    return key;
}

}  // namespace

ModelNodeBuilder::ModelNodeBuilder(std::string name, Vec3 pivot, Vec3 rest, int16_t parent) : restPosition(rest)
{
    node.name = std::move(name);
    node.pivot = pivot;
    node.parent = parent;
}

void ModelNodeBuilder::pose(const NodePose& pose)
{
    if (!poses.empty() && pose.frame <= poses.back().frame)
        throw std::invalid_argument("poses must rise in frames: " + node.name);
    poses.push_back(pose);
}

ModelNode ModelNodeBuilder::build() const
{
    // Copied so build stays const. A missing frame-0 key becomes a default NodePose: no offset, no
    // turn, unit scale.
    std::vector<NodePose> all = poses;
    if (all.empty() || all.front().frame != 0)
        all.insert(all.begin(), NodePose{});

    ModelNode result = node;
    Quat previous;
    for (const NodePose& p : all) {
        result.positions.push_back({p.frame, restPosition + p.offset});
        Quat orientation;
        // Each later turn is multiplied on the left, so the first turn in the list is applied
        // first.
        for (const NodeTurn& turn : p.turns)
            orientation = multiply(fromAxisAngle(turn.axis, turn.degrees), orientation);
        // `previous` starts as the identity, so the first key holds the whole turn from rest.
        result.rotations.push_back(relativeKey(p.frame, previous, orientation));
        previous = orientation;
        result.scales.push_back({p.frame, p.scale});
    }
    return result;
}
