#pragma once
// The materials of the course surface, by their channel in the material map
// and in KesWorld::materialWeights: snow is painted red, grass green, ice blue.

enum class KesGroundType : int {
    snow = 0,
    grass = 1,
    ice = 2,
};
