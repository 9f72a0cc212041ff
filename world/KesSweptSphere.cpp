/*
 * Sweeps a sphere of radius 1 from basePoint along velocity over times 0..1 and keeps the earliest
 * touch with the triangles it is given. set stores the start; each collTriangle or collQuad call
 * can only lower nearestTime and replace hitPoint, so triangles may be tested in any order before
 * getResult reports. Each triangle is tried as a face first, then at its three corners and three
 * edges, each solved as a quadratic in time.
 */
#include "KesSweptSphere.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Platform.h"

namespace {

// format must hold exactly one %d; the file is opened and closed on every call, and a file that
// cannot be opened only drops the line.
void logTime(const char* format)
{
    FILE* file = std::fopen("time.txt", "a");
    if (!file)
        return;
    std::fprintf(file, format, int(uint32_t(microTime())));
    std::fclose(file);
}

}  // namespace

// startTime keeps the time given here so that getResult can tell whether any contact lowered
// nearestTime.
void KesSweptSphere::set(KesVector base, KesVector moveVelocity, KesVector spareVector, float time)
{
    basePoint = base;
    velocity = moveVelocity;
    spare = spareVector;
    nearestTime = time;
    startTime = time;
}

void KesSweptSphere::setFlags(int first, int second)
{
    flag1 = first;
    flag2 = second;
}

// For a = 1, b = -3, c = 2 the roots 1 and 2 give 1; roots -1 and 2 give 2. A zero root counts as
// none, and the root is not capped at 1.
bool KesSweptSphere::lowestRoot(float a, float b, float c, float* root)
{
    if (a == 0.0f)
        return false;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return false;
    const float s = std::sqrt(discriminant);
    float r1 = (-b - s) / (2.0f * a);
    float r2 = (-b + s) / (2.0f * a);
    if (r1 > r2) {
        const float t = r1;
        r1 = r2;
        r2 = t;
    }
    if (r1 > 0.0f) {
        *root = r1;
        return true;
    }
    if (r2 > 0.0f) {
        *root = r2;
        return true;
    }
    return false;
}

// Barycentric terms of the point in the triangle's plane: inside when none
// is negative and they add up to at most 1.
bool KesSweptSphere::pointInTriangle(const KesVector& point, const KesVector& a, const KesVector& b,
                                     const KesVector& c)
{
    const KesVector e0 = c - a;
    const KesVector e1 = b - a;
    const KesVector e2 = point - a;
    const float d00 = e0.dot(e0), d01 = e0.dot(e1), d02 = e0.dot(e2), d11 = e1.dot(e1), d12 = e1.dot(e2);
    const float denominator = d00 * d11 - d01 * d01;
    if (denominator == 0.0f)
        return false;
    const float u = (d11 * d02 - d01 * d12) / denominator;
    const float v = (d00 * d12 - d01 * d02) / denominator;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

void KesSweptSphere::collTriangle(const KesVector& p1, const KesVector& p2, const KesVector& p3)
{
    logTime("started collTriangle: %d\n");
    KesVector normal = (p2 - p1).cross(p3 - p1);
    normal.normalize();
    const float normalDotVelocity = normal.dot(velocity);
    if (normalDotVelocity >= 0.0f)
        return;  // the triangle faces away from the motion
    const float distance = normal.dot(basePoint - p1);

    // Times at which the sphere touches the plane.
    float t0 = 0.0f;
    float t1 = 1.0f;
    bool embedded = false;
    if (normalDotVelocity == 0.0f) {
        if (std::fabs(distance) >= 1.0f)
            return;
        embedded = true;
    } else {
        // With distance 1.5 and normalDotVelocity -1 these come out 2.5 and 0.5, swapped to t0 =
        // 0.5, t1 = 2.5; a span wholly outside 0..1 cannot touch during the move.
        t0 = (-1.0f - distance) / normalDotVelocity;
        t1 = (1.0f - distance) / normalDotVelocity;
        if (t0 > t1) {
            const float t = t0;
            t0 = t1;
            t1 = t;
        }
        if (t0 > 1.0f || t1 < 0.0f)
            return;
        t0 = t0 < 0.0f ? 0.0f : (t0 > 1.0f ? 1.0f : t0);
    }

    bool found = false;
    float t = 1.0f;
    KesVector point;
    if (!embedded) {
        // The sphere's point nearest the plane at t0; inside the triangle it is the earliest
        // touch, so corners and edges are not tried.
        const KesVector onPlane = basePoint - normal + velocity * t0;
        if (pointInTriangle(onPlane, p1, p2, p3)) {
            logTime("inside: %d\n");
            found = true;
            t = t0;
            point = onPlane;
        }
    }
    if (!found) {
        logTime("outside: %d\n");
        const float speedSquared = velocity.lengthSquared();
        // Solves |basePoint + velocity t - corner|² = 1; t starts at 1, so only touches within the
        // move and before earlier ones are kept.
        for (const KesVector* corner : {&p1, &p2, &p3}) {
            float root;
            const float b = 2.0f * velocity.dot(basePoint - *corner);
            const float c = (*corner - basePoint).lengthSquared() - 1.0f;
            if (lowestRoot(speedSquared, b, c, &root) && root < t) {
                t = root;
                found = true;
                point = *corner;
            }
        }
        const KesVector* edges[3][2] = {{&p1, &p2}, {&p2, &p3}, {&p3, &p1}};
        for (const auto& e : edges) {
            const KesVector edge = *e[1] - *e[0];
            const KesVector toVertex = *e[0] - basePoint;
            const float edgeSquared = edge.lengthSquared();
            const float edgeDotVelocity = edge.dot(velocity);
            const float edgeDotToVertex = edge.dot(toVertex);
            const float a = edgeSquared * -speedSquared + edgeDotVelocity * edgeDotVelocity;
            const float b = edgeSquared * (2.0f * velocity.dot(toVertex)) - 2.0f * edgeDotVelocity * edgeDotToVertex;
            const float c = edgeSquared * (1.0f - toVertex.lengthSquared()) + edgeDotToVertex * edgeDotToVertex;
            float root;
            if (!lowestRoot(a, b, c, &root) || root >= t)
                continue;
            // Fraction of the edge from e[0] at which it is touched; outside 0..1 the touch lies
            // on the edge's line beyond its ends.
            const float along = (edgeDotVelocity * root - edgeDotToVertex) / edgeSquared;
            if (along >= 0.0f && along <= 1.0f) {
                t = root;
                found = true;
                point = *e[0] + edge * along;
            }
        }
    }
    if (found && t < nearestTime) {
        nearestTime = t < 0.001f ? 0.0f : t;
        hitPoint = point;
    }
    logTime("return coll: %d\n");
}

void KesSweptSphere::collQuad(const KesVector points[4])
{
    collTriangle(points[0], points[1], points[2]);
    collTriangle(points[1], points[3], points[2]);
}

int KesSweptSphere::getResult(float* time, KesVector* point)
{
    logTime("reaction: %d\n");
    // nearestTime only changes on a contact strictly before it, so equality means no hit; *time
    // and *point are then left untouched.
    if (nearestTime == startTime) {
        logTime("return reaction: %d\n");
        return 1;
    }
    *time = nearestTime;
    *point = hitPoint;
    logTime("connection reaction: %d\n");
    return 0;
}
