#pragma once
// The shadow of one object cast along the light onto the terrain, as
// triangles that lie on the terrain's own triangles.
//
// A square stands perpendicular to the light, just large enough to cover the
// object's bounding box (or, for scenery, the box's footprint). Its corners
// are dropped along the light onto the collision mesh, its sides are cut at
// every terrain edge and diagonal they cross, the grid points under it are
// collected, and each terrain triangle then gets the small polygon of the
// shadow that lies on it. The polygons become triangles whose texture
// coordinates run 0..1 across the square, so a shadow picture can be laid
// over the ground. Every step is traced to a text file for checking by eye.
//
// Pure geometry on the height grid plus ODE rays: no GL.

#include "KesShadowVertex.h"
#include "KesVector.h"

#include <ode/ode.h>

#include <cstdio>
#include <vector>

class KesMatrix;
class KesWorld;

// The terrain as the shadow reads it (the KesWorld grid fields).
struct KesShadowTerrain {
    const float* heights = nullptr;  // heights[i + j * columns]
    int columns = 0;
    int rows = 0;
    float cellSizeX = 50.0f;
    float cellSizeZ = 50.0f;
    dGeomID geom = nullptr;  // the collision mesh the corners are dropped on
};

// The course's grid and collision mesh as the shadow reads them.
KesShadowTerrain shadowTerrainOf(const KesWorld& world);

class KesProjectionShadow {
public:
    // light: unit length, pointing toward the light. trace may be null.
    KesProjectionShadow(const KesShadowTerrain& terrain, const KesVector& light, FILE* trace);

    // The square perpendicular to the light around the box of a model placed
    // by toWorld (model coordinates to the world). With details, the box, its
    // centre, the light and every corner's projection are traced as well.
    void coverBox(const KesMatrix& toWorld, const KesVector& boxMin, const KesVector& boxMax, bool details);
    // Replaces the square by the footprint of the box placed by coverBox: its
    // corners moved along the light onto the plane of the highest one, and
    // the rectangle of their extremes in x and z.
    void useFootprint();
    // Sets the four corners directly (e0..e3, texture (0,0), (0,1), (1,1), (1,0)).
    void setSquare(const KesVector corners[4]);

    // Drops the square onto the terrain and returns its triangles, three
    // vertices each, lifted 0.05 above the ground.
    std::vector<KesShadowVertex> build();

    // Two axes of length r perpendicular to the light: a horizontal, b
    // pointing downwards.
    static void squareAxes(const KesVector& light, float r, KesVector& a, KesVector& b);
    // Cuts a polygon of n points into its n - 2 triangles, alternating from
    // both ends: (p0, p1, pn-1), (p1, pn-2, pn-1), (p1, p2, pn-2), ...
    static void appendTriangles(const std::vector<KesShadowVertex>& polygon, std::vector<KesShadowVertex>& triangles);

    KesShadowVertex corner[4];  // e0..e3 with their texture coordinates
    bool dropped[4] = {false, false, false, false};
    KesShadowVertex drop[4];      // where each corner met the terrain
    std::vector<KesShadowVertex> side[4];    // start corner, crossings, end corner
    std::vector<KesShadowVertex> sorted[4];  // the same, sorted along the side
    std::vector<KesShadowVertex> inside;     // grid points under the shadow
    std::vector<KesShadowVertex> triangles;
    float boxCorners[8][3];  // the placed box, from coverBox

private:
    void traceLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void traceEntry(const char* prefix, int sideIndex, const KesShadowVertex& p);
    float height(int i, int j) const;

    void dropCorners();
    void addCornersToSides(bool atStart);
    void findCrossings();
    void crossEdge(int pass, float x0, float z0, float h0, float x1, float z1, float h1, float exactX, float exactZ);
    void sortSides();
    void findInsidePoints();
    void addInsideRow(const KesShadowVertex& p, const KesShadowVertex& q, bool traced);
    void buildCellPolygons();
    void buildUpperPolygon(int x, int z);
    void buildLowerPolygon(int x, int z);
    void finishPolygon(bool upper);

    enum class Triangle { Upper, Lower };
    bool cornerInCell(int k, int x, int z, Triangle which) const;
    void addPoint(const KesShadowVertex& p, const char* tracePrefix);
    void addCornersIn(int x, int z, Triangle which, int first, int second, const char* prefixFirst,
                      const char* prefixSecond);
    void addInsideAt(int i, int j, const char* tracePrefix);
    template <class Test, class Order>
    void addSideEntries(Test test, Order order, const char* tracePrefix);

    KesShadowTerrain terrain;
    KesVector light;
    FILE* trace;
    std::vector<KesShadowVertex> sideEntries;  // every side's entries but its two ends
    std::vector<KesShadowVertex> polygon;
};
