#pragma once
#include <string>

// The six sky faces under data/textures/sky3/ (up, lt, ft, rt, bk, dn .tga),
// rendered from one sky function per view direction so that the faces meet
// without seams on the game's sky cube.
void writeSkyBox(const std::string& gameDir);
