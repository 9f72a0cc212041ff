#pragma once
// One edge of a mesh face with the face on its other side (-1 when open).

struct KesMeshEdge {
    int vertexA;
    int vertexB;
    int face;
    int neighbour;
};
