/*
 * Builds a textured shadow for one object as a list of triangles lying on a height-grid terrain,
 * seen along a light direction. A square is placed first, by coverBox (perpendicular to the light,
 * around the object's box) or by useFootprint (horizontal, from the box corners coverBox stored,
 * so coverBox must run first). build then casts the square's corners onto the terrain with ODE
 * rays and finds where grid edges and cell diagonals meet the square's sides along the light. It
 * collects the grid points between those side points and walks each cell's two triangles to cut
 * the shadow into per-cell polygons, fanning them into triangles. Every step can write its
 * intermediate points to the optional trace file.
 */
#include "KesProjectionShadow.h"

#include "KesMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace {

// Texture coordinates of the square's corners e0..e3.
const float kCornerTex[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};

// Long enough to reach the terrain from anywhere above or below it.
constexpr dReal kRayLength = 100000.0;

// Shadows float just above the ground so that they win the depth test.
constexpr float kLift = 0.05f;

KesShadowVertex point(float x, float y, float z, float s, float t)
{
    return KesShadowVertex{x, y, z, s, t};
}

// crossEdge promotes the float corners and edges to this double form before solving.
struct Vec3d {
    double x, y, z;
};

Vec3d cross(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const Vec3d& a, const Vec3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Solves rhs = A.u + C.v + B.w by Cramer's rule; false when the system has
// no unique solution.
bool solve(const Vec3d& rhs, const Vec3d& u, const Vec3d& v, const Vec3d& w, double& a, double& c, double& b)
{
    // The determinant is the triple product u·(v×w); it is zero when the three vectors are
    // coplanar, for instance when a terrain edge runs parallel to a square side as seen along the
    // light.
    const double det = dot(u, cross(v, w));
    if (det == 0.0 || !std::isfinite(det))
        return false;
    // Each unknown is the determinant with its column replaced by rhs, over det: c replaces v, b
    // replaces w.
    a = dot(rhs, cross(v, w)) / det;
    c = dot(u, cross(rhs, w)) / det;
    b = dot(u, cross(v, rhs)) / det;
    return true;
}

// The cell a grid coordinate falls in, held to -1 .. last + 1.
int cellIndex(float gridCoordinate, int last)
{
    // The clamp keeps the int conversion in range even for huge coordinates; for example 7.3 with
    // last 5 floors to 7 and is held at 6, and callers then widen by one and clip to 0..last.
    return int(std::clamp(std::floor(gridCoordinate), -1.0f, float(last) + 1.0f));
}

}  // namespace

// The corners start at the origin but already carry their texture coordinates, and drop copies
// them so each undropped corner keeps them. A null traceFile turns all tracing off.
KesProjectionShadow::KesProjectionShadow(const KesShadowTerrain& terrainGrid, const KesVector& lightDirection,
                                         FILE* traceFile)
    : terrain(terrainGrid), light(lightDirection), trace(traceFile)
{
    for (int k = 0; k < 4; ++k) {
        corner[k] = point(0, 0, 0, kCornerTex[k][0], kCornerTex[k][1]);
        drop[k] = corner[k];
    }
    for (auto& c : boxCorners)
        c[0] = c[1] = c[2] = 0.0f;
}

void KesProjectionShadow::traceLine(const char* format, ...)
{
    if (!trace)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(trace, format, args);
    va_end(args);
}

void KesProjectionShadow::traceEntry(const char* prefix, int sideIndex, const KesShadowVertex& p)
{
    // The printed index is the last entry of the side list, so this is called right after the
    // push_back.
    traceLine("%sborder_line[%d][%d]: %f, %f, %f\n", prefix, sideIndex, int(side[sideIndex].size()) - 1, p.x, p.y,
              p.z);
}

float KesProjectionShadow::height(int i, int j) const
{
    // Heights are stored row by row: i is the column along x, j the row along z, so (2, 3) on a
    // 10-column grid reads entry 32.
    return terrain.heights[i + j * terrain.columns];
}

// ---- The square -------------------------------------------------------------

void KesProjectionShadow::squareAxes(const KesVector& l, float r, KesVector& a, KesVector& b)
{
    // a is horizontal and perpendicular to the light's horizontal part, with length r:
    // k*sqrt(ratio²+1) = r, and a·(l.x, l.z) = -l.z*k + l.z*k = 0. For light (1,-1,0) the ratio is
    // 0 and a = (0,0,r).
    if (l.x != 0.0f) {
        const float ratio = l.z / l.x;
        const float k = r / std::sqrt(ratio * ratio + 1.0f);
        a.set(-ratio * k, 0.0f, k);
    } else {
        a.set(r, 0.0f, 0.0f);
    }
    // b is perpendicular to both the light and a, with length r times the light's length: light
    // (1,-1,0) gives s = 1 and b = (-r,-r,0), of length r√2.
    const float s = std::sqrt(l.x * l.x + l.z * l.z);
    if (s > 0.0f)
        b.set(r * (l.x * l.y / s), r * -s, r * (l.z * l.y / s));
    else
        b.set(0.0f, -r, 0.0f);
}

void KesProjectionShadow::coverBox(const KesMatrix& toWorld, const KesVector& boxMin, const KesVector& boxMax,
                                   bool details)
{
    const float box[8][3] = {
        {boxMin.x, boxMin.y, boxMin.z}, {boxMax.x, boxMin.y, boxMin.z}, {boxMax.x, boxMin.y, boxMax.z},
        {boxMin.x, boxMin.y, boxMax.z}, {boxMin.x, boxMax.y, boxMin.z}, {boxMax.x, boxMax.y, boxMin.z},
        {boxMax.x, boxMax.y, boxMax.z}, {boxMin.x, boxMax.y, boxMax.z},
    };
    KesVector c = (boxMin + boxMax) * 0.5f;
    toWorld.transformPoint(c);
    if (details) {
        traceLine("min: %f, %f, %f\n", boxMin.x, boxMin.y, boxMin.z);
        traceLine("max: %f, %f, %f\n", boxMax.x, boxMax.y, boxMax.z);
        traceLine("center: %f, %f, %f\n", c.x, c.y, c.z);
        traceLine("lightVec: %f, %f, %f\n", light.x, light.y, light.z);
    }
    // The radius: the farthest corner, moved along the light onto the plane
    // through the centre.
    float r = 0.0f;
    for (int i = 0; i < 8; ++i) {
        KesVector q(box[i]);
        toWorld.transformPoint(q);
        toArray(q, boxCorners[i]);
        // t moves the corner along the light until its projection on the light equals the
        // centre's, which puts it in the plane through the centre perpendicular to the light.
        const float t = (c.dot(light) - q.dot(light)) / light.dot(light);
        const KesVector onPlane = q + light * t;
        const float length = (onPlane - c).length();
        r = std::max(r, length);
        if (details) {
            traceLine("point: %f, %f, %f\n", q.x, q.y, q.z);
            traceLine("factor: %f\n", t);
            traceLine("point on plane: %f, %f, %f\n", onPlane.x, onPlane.y, onPlane.z);
            traceLine("length: %f\n", length);
        }
    }
    KesVector a, b;
    squareAxes(light, r, a, b);
    // The corners go around the square in the order of kCornerTex, so s grows along a and t along
    // b.
    const KesVector square[4] = {c - a - b, c - a + b, c + a + b, c + a - b};
    setSquare(square);
}

// Reads the world corners that coverBox stored, moves each along the light to the height of the
// highest corner, and spans their x and z range. Example: a corner at y 0 with top 10 and light
// (1,-2,0) gets t = -5 and lands at x - 5, y 10.
void KesProjectionShadow::useFootprint()
{
    float top = boxCorners[0][1];
    for (const auto& q : boxCorners)
        top = std::max(top, q[1]);
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0, lowest = 0;
    for (int i = 0; i < 8; ++i) {
        const float t = (top - boxCorners[i][1]) / light.y;
        const float x = boxCorners[i][0] + light.x * t;
        const float y = boxCorners[i][1] + light.y * t;
        const float z = boxCorners[i][2] + light.z * t;
        if (i == 0) {
            minX = maxX = x;
            minZ = maxZ = z;
            lowest = y;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
        lowest = std::min(lowest, y);
    }
    const KesVector square[4] = {KesVector(minX, lowest, minZ), KesVector(minX, lowest, maxZ),
                                 KesVector(maxX, lowest, maxZ), KesVector(maxX, lowest, minZ)};
    setSquare(square);
}

void KesProjectionShadow::setSquare(const KesVector corners[4])
{
    for (int k = 0; k < 4; ++k)
        corner[k] = point(corners[k].x, corners[k].y, corners[k].z, kCornerTex[k][0], kCornerTex[k][1]);
}

// ---- Building ---------------------------------------------------------------

std::vector<KesShadowVertex> KesProjectionShadow::build()
{
    // Corners must be dropped before they are added; adding them as side starts before the
    // crossings and as side ends after keeps each unsorted list in the order corner, crossings,
    // next corner.
    for (int k = 0; k < 4; ++k)
        traceLine("edges[%d]: %f, %f, %f\n", k, corner[k].x, corner[k].y, corner[k].z);
    dropCorners();
    addCornersToSides(true);
    findCrossings();
    addCornersToSides(false);
    sortSides();
    findInsidePoints();
    buildCellPolygons();
    traceLine("\n\n");
    return triangles;
}

// Each corner goes down along the light; one that lies below the ground is
// found from beneath, going up. ODE reports the nearest hit, and rays see
// the mesh from both sides.
void KesProjectionShadow::dropCorners()
{
    // Without a terrain geom no corner is dropped, so every side list holds crossings only.
    for (bool& d : dropped)
        d = false;
    if (!terrain.geom)
        return;
    // One ray is reused for all eight casts and destroyed at the end.
    dGeomID ray = dCreateRay(nullptr, kRayLength);
    dGeomRaySetClosestHit(ray, 1);
    dGeomRaySetBackfaceCull(ray, 0);
    for (int k = 0; k < 4; ++k) {
        const KesShadowVertex& e = corner[k];
        dContactGeom contact;
        int hits = 0;
        // The first cast runs against the light, the second along it; the loop stops at the first
        // cast that hits.
        for (float direction : {-1.0f, 1.0f}) {
            dGeomRaySet(ray, e.x, e.y, e.z, direction * light.x, direction * light.y, direction * light.z);
            hits = dCollide(ray, terrain.geom, 1, &contact, sizeof contact);
            if (hits > 0)
                break;
        }
        if (hits > 0) {
            dropped[k] = true;
            // The dropped corner keeps its corner's texture coordinates.
            drop[k] = point(float(contact.pos[0]), float(contact.pos[1]), float(contact.pos[2]), e.s, e.t);
        }
    }
    dGeomDestroy(ray);
}

// A side list starts with its own corner and ends with the next one (corner
// 0 ends side 3).
void KesProjectionShadow::addCornersToSides(bool atStart)
{
    for (int k = 0; k < 4; ++k) {
        if (!dropped[k])
            continue;
        // Corner k starts side k and ends side k-1 (mod 4): corner 0 ends side 3, corner 2 ends
        // side 1.
        const int s = atStart ? k : (k + 3) % 4;
        side[s].push_back(drop[k]);
        traceEntry("", s, drop[k]);
    }
}

void KesProjectionShadow::findCrossings()
{
    // Three passes: edges along x within each row, edges along z within each column, and each
    // cell's diagonal from (x+1, z) to (x, z+1), the line that splits a cell into the upper and
    // lower triangles built later. The pass number only picks the trace prefix.
    const int W = terrain.columns, H = terrain.rows;
    if (!terrain.heights || W < 1 || H < 1)
        return;
    const float sx = terrain.cellSizeX, sz = terrain.cellSizeZ;
    for (int z = 0; z < H; ++z)
        for (int x = 0; x + 1 < W; ++x)
            crossEdge(1, x * sx, z * sz, height(x, z), (x + 1) * sx, z * sz, height(x + 1, z), NAN, z * sz);
    for (int z = 0; z + 1 < H; ++z)
        for (int x = 0; x < W; ++x)
            crossEdge(2, x * sx, z * sz, height(x, z), x * sx, (z + 1) * sz, height(x, z + 1), x * sx, NAN);
    for (int z = 0; z + 1 < H; ++z)
        for (int x = 0; x + 1 < W; ++x)
            crossEdge(3, (x + 1) * sx, z * sz, height(x + 1, z), x * sx, (z + 1) * sz, height(x, z + 1), NAN, NAN);
}

// Where the terrain edge P0-P1 meets a side of the square seen along the
// light: P0 - e(k) = A (e(k+1) - e(k)) + C (P0 - P1) + B L, with A and C
// within 0..1. Edges along x keep their z exactly, edges along z their x.
void KesProjectionShadow::crossEdge(int pass, float x0, float z0, float h0, float x1, float z1, float h1,
                                    float exactX, float exactZ)
{
    static const char* const kPrefix[4] = {"", "", "-", "#"};
    // Rearranged, P0 + C(P1 - P0) = e(k) + A(e(k+1) - e(k)) + B L: the terrain point is the side
    // point moved by B along the light, with B in either direction.
    const Vec3d edge{double(x0) - x1, double(h0) - h1, double(z0) - z1};
    const Vec3d l{light.x, light.y, light.z};
    for (int k = 0; k < 4; ++k) {
        const KesShadowVertex& e = corner[k];
        const KesShadowVertex& next = corner[(k + 1) % 4];
        const Vec3d along{double(next.x) - e.x, double(next.y) - e.y, double(next.z) - e.z};
        const Vec3d rhs{double(x0) - e.x, double(h0) - e.y, double(z0) - e.z};
        double a, c, b;
        if (!solve(rhs, along, edge, l, a, c, b))
            continue;
        if (a < 0.0 || a > 1.0 || c < 0.0 || c > 1.0)
            continue;
        const float cf = float(c);
        const float af = float(a);
        // Position is interpolated along the terrain edge by C, texture coordinates along the
        // square side by A.
        KesShadowVertex p = point(x0 + cf * (x1 - x0), h0 + cf * (h1 - h0), z0 + cf * (z1 - z0),
                                  (1.0f - af) * e.s + af * next.s, (1.0f - af) * e.t + af * next.t);
        // Snapping the grid coordinate lets later exact comparisons such as p.z == top or p.x ==
        // right match these points without rounding error.
        if (!std::isnan(exactX))
            p.x = exactX;
        if (!std::isnan(exactZ))
            p.z = exactZ;
        side[k].push_back(p);
        const int index = int(side[k].size()) - 1;
        traceLine("A: %f, B: %f, C: %f\n", a, b, c);
        traceLine("%sborder_line[%d][%d]: %f, %f, %f\n", kPrefix[pass], k, index, p.x, p.y, p.z);
        traceLine("%sborder_texture[%d][%d]: %f, %f\n", kPrefix[pass], k, index, p.s, p.t);
    }
}

void KesProjectionShadow::sortSides()
{
    // Side 0 is ordered by rising z, side 2 by falling z, sides 1 and 3 by falling x; the stable
    // sort keeps the insertion order among ties.
    for (int k = 0; k < 4; ++k) {
        sorted[k] = side[k];
        auto& list = sorted[k];
        switch (k) {
        case 0:
            std::stable_sort(list.begin(), list.end(), [](const auto& p, const auto& q) { return p.z < q.z; });
            break;
        case 2:
            std::stable_sort(list.begin(), list.end(), [](const auto& p, const auto& q) { return p.z > q.z; });
            break;
        default:
            std::stable_sort(list.begin(), list.end(), [](const auto& p, const auto& q) { return p.x > q.x; });
            break;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            traceLine("sort_border_line[%d][%d]: %f, %f, %f\n", k, int(i), list[i].x, list[i].y, list[i].z);
            traceLine("sort_border_texture[%d][%d]: %f, %f\n", k, int(i), list[i].s, list[i].t);
        }
    }
}

// The grid points under the shadow lie on the grid rows between two side
// points on the same row.
void KesProjectionShadow::findInsidePoints()
{
    // Each pair of distinct sides is tried once; only pairs starting at side 3 print the "~"
    // marker.
    static const int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {3, 2}};
    const float sx = terrain.cellSizeX, sz = terrain.cellSizeZ;
    for (const auto& pair : kPairs) {
        // Only side points lying exactly on a grid row start a run of inside points.
        for (const KesShadowVertex& p : sorted[pair[0]]) {
            if (p.z != std::floor(p.z / sz) * sz)
                continue;  // not on a grid row
            for (const KesShadowVertex& q : sorted[pair[1]]) {
                if (q.z != p.z || std::floor(q.x) / sx == std::floor(p.x / sx))
                    continue;
                addInsideRow(p, q, pair[0] == 3);
            }
        }
    }
    for (size_t i = 0; i < inside.size(); ++i)
        traceLine("inside[%d]: %f, %f, %f\n", int(i), inside[i].x, inside[i].y, inside[i].z);
}

void KesProjectionShadow::addInsideRow(const KesShadowVertex& p, const KesShadowVertex& q, bool traced)
{
    const float sx = terrain.cellSizeX, sz = terrain.cellSizeZ;
    if (traced)
        traceLine("~\n");
    // Only grid points of the height grid can be added; side points from
    // beyond it (a wall) add nothing there.
    const double row = double(p.z) / sz;
    // firstColumn is the first grid column strictly right of p: with sx 10 and p.x 23 it is 3 (x
    // 30), and p.x exactly 30 gives 4.
    const double firstColumn = std::floor(double(p.x) / sx) + 1.0;
    if (!(row >= 0.0 && row < terrain.rows && firstColumn < terrain.columns))
        return;
    const int j = int(row);
    // Columns run right from p until they reach q, so a pair whose q lies left of p adds nothing.
    // Example: p.x 23, q.x 51, sx 10 adds x 30, 40 and 50 with weights 7/28, 17/28 and 27/28.
    for (int i = int(std::max(firstColumn, 0.0)); i < terrain.columns; ++i) {
        const float gx = i * sx;
        if (!(gx < q.x))
            break;
        const float k = (gx - p.x) / (q.x - p.x);
        inside.push_back(point(gx, height(i, j), p.z, (1.0f - k) * p.s + k * q.s, (1.0f - k) * p.t + k * q.t));
    }
}

// ---- Cell polygons ----------------------------------------------------------

bool KesProjectionShadow::cornerInCell(int k, int x, int z, Triangle which) const
{
    // A dropped corner counts only when strictly inside the cell, and then by which side of the
    // diagonal it lies: fractions 0.7 and 0.5 sum to 1.2, so upper. A corner on a grid line or on
    // the diagonal belongs to no triangle.
    if (!dropped[k])
        return false;
    const float sx = terrain.cellSizeX, sz = terrain.cellSizeZ;
    const KesShadowVertex& d = drop[k];
    if (!(x * sx < d.x && d.x < (x + 1) * sx && z * sz < d.z && d.z < (z + 1) * sz))
        return false;
    const float fx = d.x / sx - std::floor(d.x / sx);
    const float fz = d.z / sz - std::floor(d.z / sz);
    return which == Triangle::Upper ? fx + fz > 1.0f : fx + fz < 1.0f;
}

void KesProjectionShadow::addPoint(const KesShadowVertex& p, const char* tracePrefix)
{
    polygon.push_back(p);
    if (tracePrefix)
        traceLine("%sinside_border[%d]: %f, %f, %f\n", tracePrefix, int(polygon.size()) - 1, p.x, p.y, p.z);
}

void KesProjectionShadow::addCornersIn(int x, int z, Triangle which, int first, int second, const char* prefixFirst,
                                       const char* prefixSecond)
{
    if (cornerInCell(first, x, z, which))
        addPoint(drop[first], prefixFirst);
    if (cornerInCell(second, x, z, which))
        addPoint(drop[second], prefixSecond);
}

void KesProjectionShadow::addInsideAt(int i, int j, const char* tracePrefix)
{
    // Inside points were built from the same products i*sx and exact grid rows, so exact equality
    // finds them; every matching point is added.
    const float gx = i * terrain.cellSizeX, gz = j * terrain.cellSizeZ;
    for (const KesShadowVertex& p : inside)
        if (p.x == gx && p.z == gz)
            addPoint(p, tracePrefix);
}

// Appends the side entries that pass the test, sorted by order among
// themselves; each is traced as it is found, before the sort.
template <class Test, class Order>
void KesProjectionShadow::addSideEntries(Test test, Order order, const char* tracePrefix)
{
    // Only the newly added range is sorted, so points already in the polygon keep their place in
    // the walk.
    const size_t start = polygon.size();
    for (const KesShadowVertex& p : sideEntries)
        if (test(p))
            addPoint(p, tracePrefix);
    std::stable_sort(polygon.begin() + long(start), polygon.end(), order);
}

void KesProjectionShadow::buildCellPolygons()
{
    // The first and last entry of each sorted list are left out, and lists of two or fewer add
    // nothing.
    sideEntries.clear();
    for (const auto& list : sorted)
        if (list.size() > 2)
            sideEntries.insert(sideEntries.end(), list.begin() + 1, list.end() - 1);

    // Only cells that hold a corner, a side entry or an inside point can get
    // a polygon; the others are skipped without changing the result.
    bool any = false;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    auto cover = [&](const KesShadowVertex& p) {
        if (!any) {
            minX = maxX = p.x;
            minZ = maxZ = p.z;
            any = true;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    };
    for (int k = 0; k < 4; ++k)
        if (dropped[k])
            cover(drop[k]);
    for (const KesShadowVertex& p : sideEntries)
        cover(p);
    for (const KesShadowVertex& p : inside)
        cover(p);
    // Non-finite bounds, as from NaN points, build no polygon at all.
    if (!any || !std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minZ) || !std::isfinite(maxZ))
        return;
    const float sx = terrain.cellSizeX, sz = terrain.cellSizeZ;
    const int lastX = terrain.columns - 2, lastZ = terrain.rows - 2;
    // The range is the bounding cells widened by one each way, then clipped to 0..columns-2, the
    // last cell; with 5 columns and minX/sx of -4 the loop starts at cell 0.
    const int x0 = cellIndex(minX / sx, lastX) - 1, x1 = cellIndex(maxX / sx, lastX) + 1;
    const int z0 = cellIndex(minZ / sz, lastZ) - 1, z1 = cellIndex(maxZ / sz, lastZ) + 1;
    for (int z = std::max(z0, 0); z <= std::min(z1, lastZ); ++z)
        for (int x = std::max(x0, 0); x <= std::min(x1, lastX); ++x) {
            // Each cell's upper triangle is appended before its lower one.
            buildUpperPolygon(x, z);
            buildLowerPolygon(x, z);
        }
}

// The upper triangle (x, z+1), (x+1, z+1), (x+1, z), walked from the
// diagonal over the top edge and down the right edge.
void KesProjectionShadow::buildUpperPolygon(int x, int z)
{
    const float sx = terrain.cellSizeX, sz = terrain.cellSizeZ;
    const float left = x * sx, right = (x + 1) * sx, bottom = z * sz, top = (z + 1) * sz;
    auto byXDown = [](const auto& p, const auto& q) { return p.x > q.x; };
    auto byXUp = [](const auto& p, const auto& q) { return p.x < q.x; };
    auto byZDown = [](const auto& p, const auto& q) { return p.z > q.z; };
    polygon.clear();
    // The polygon is triangulated in the order the points are added, so this walk has to go around
    // the triangle.
    addCornersIn(x, z, Triangle::Upper, 2, 3, "2: ", "3: ");
    // First-pass points keep an exact z and second-pass points an exact x, so they sit on cell
    // edges and fail this strict test; the diagonal crossings pass it, and the lower triangle
    // picks up the same points.
    addSideEntries([&](const auto& p) { return left < p.x && p.x < right && bottom < p.z && p.z < top; }, byXDown,
                   nullptr);
    addCornersIn(x, z, Triangle::Upper, 0, 1, "0: ", "1: ");
    addInsideAt(x, z + 1, nullptr);
    addSideEntries([&](const auto& p) { return p.z == top && left < p.x && p.x < right; }, byXUp, nullptr);
    addInsideAt(x + 1, z + 1, nullptr);
    addSideEntries([&](const auto& p) { return p.x == right && bottom < p.z && p.z < top; }, byZDown, nullptr);
    addInsideAt(x + 1, z, nullptr);
    finishPolygon(true);
}

// The lower triangle (x+1, z), (x, z), (x, z+1), walked from the diagonal
// over the bottom edge and up the left edge.
void KesProjectionShadow::buildLowerPolygon(int x, int z)
{
    const float sx = terrain.cellSizeX, sz = terrain.cellSizeZ;
    const float left = x * sx, right = (x + 1) * sx, bottom = z * sz, top = (z + 1) * sz;
    auto byXUp = [](const auto& p, const auto& q) { return p.x < q.x; };
    auto byXDown = [](const auto& p, const auto& q) { return p.x > q.x; };
    auto byZUp = [](const auto& p, const auto& q) { return p.z < q.z; };
    polygon.clear();
    addCornersIn(x, z, Triangle::Lower, 0, 1, "1: ", "1: ");
    addSideEntries([&](const auto& p) { return left < p.x && p.x < right && bottom < p.z && p.z < top; }, byXUp,
                   "0: ");
    addCornersIn(x, z, Triangle::Lower, 2, 3, "1: ", "1: ");
    addInsideAt(x + 1, z, "2: ");
    addSideEntries([&](const auto& p) { return p.z == bottom && left < p.x && p.x < right; }, byXDown, "3: ");
    addInsideAt(x, z, "4: ");
    addSideEntries([&](const auto& p) { return p.x == left && bottom < p.z && p.z < top; }, byZUp, "5: ");
    addInsideAt(x, z + 1, "6: ");
    finishPolygon(false);
}

void KesProjectionShadow::finishPolygon(bool upper)
{
    // An empty polygon traces nothing; under three points it gives no triangles, only a trace
    // warning. Texture coordinates are traced for upper triangles only.
    const int n = int(polygon.size());
    if (n >= 1) {
        traceLine("inside_border_count: %d\n", n);
        if (n < 3)
            traceLine("something wrong here\n");
    }
    for (int i = 0; i < n; ++i) {
        traceLine("inside_border[%d]: %f, %f, %f\n", i, polygon[i].x, polygon[i].y, polygon[i].z);
        if (upper)
            traceLine("inside_border_tex[%d]: %f, %f\n", i, polygon[i].s, polygon[i].t);
    }
    appendTriangles(polygon, triangles);
}

void KesProjectionShadow::appendTriangles(const std::vector<KesShadowVertex>& p,
                                          std::vector<KesShadowVertex>& out)
{
    const int n = int(p.size());
    if (n < 3)
        return;
    auto emit = [&out](KesShadowVertex v) {
        // Each emitted vertex is raised by kLift in y, the height axis.
        v.y += kLift;
        out.push_back(v);
    };
    // The triangles zigzag in from both ends, alternating (lo, lo+1, hi) and (lo, hi-1, hi); n
    // points give n-2 triangles. For five points: (0,1,4), (1,3,4), (1,2,3).
    int lo = 0, hi = n - 1;
    bool fromLow = true;
    while (lo + 1 < hi) {
        if (fromLow) {
            emit(p[lo]);
            emit(p[lo + 1]);
            emit(p[hi]);
            ++lo;
        } else {
            emit(p[lo]);
            emit(p[hi - 1]);
            emit(p[hi]);
            --hi;
        }
        fromLow = !fromLow;
    }
}
