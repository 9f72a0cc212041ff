#pragma once
#include <string>

// The two music loops. Each is a whole number of bars whose note tails and
// echoes wrap round to the start, so the loop restarts without a seam.

// data/music/01.ogg, the menu music.
void writeMenuMusic(const std::string& gameDir);

// 02.ogg in the working directory itself, the race music.
void writeRaceMusic(const std::string& gameDir);
