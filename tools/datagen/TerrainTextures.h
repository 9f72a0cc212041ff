#pragma once
#include <string>

// The terrain's three tileable textures: data/textures/snow4.tga,
// grass11.tga and ice8.tga (the ice one is a shiny sphere map).
void writeTerrainTextures(const std::string& gameDir);
