#pragma once
// A small terrain of ramps, built once per process, for the readers that
// place things on a course.
#include "KesWorld.h"

#include <vector>

inline KesWorld* fuzzWorld(int columns, int rows)
{
    auto* world = new KesWorld();
    std::vector<float> heights(size_t(columns) * size_t(rows));
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(i % 251);
    world->buildTerrain(heights.data(), columns, rows);
    return world;
}
