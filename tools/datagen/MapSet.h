#pragma once
#include <string>

// The course "twin_paths" under data/maps/: the height map (twin_paths.rgb),
// the material map (twin_paths_conv.bmp), the placement bitmap
// (twin_paths.bmp), the object map (twin_paths.txt) and the beer positions
// (twin_paths_beer.txt). Any light-map or shadow cache of an older course is deleted,
// since the game trusts a cache file of the right name.
void writeMapSet(const std::string& gameDir);

// The same five files of an easy course (a straight valley, the beers on the
// fall line), kept apart under the game directory: the end-to-end tests copy
// them over data/maps/ to race a win in real time.
constexpr const char* kEasyCourseDir = "easy-course";

// Size of the course grid: columns along x, rows along z, 50 units a cell.
constexpr int kCourseColumns = 80;
constexpr int kCourseRows = 66;
