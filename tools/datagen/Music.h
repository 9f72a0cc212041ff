#pragma once
#include <string>

// The two music loops: data/music/01.ogg (menu) and 02.ogg in the working
// directory (race). Each is a whole number of bars whose note tails and
// echoes wrap round to the start, so the loop restarts without a seam.
void writeMusic(const std::string& gameDir);
