#pragma once
// The ten models of the default data set, built in memory, each with its
// path relative to the game directory (the game's model order).

#include "ModelScene.h"

#include <string>
#include <utility>
#include <vector>

constexpr const char* kModelCatalogDir = "data/models/";

std::vector<std::pair<std::string, ModelScene>> buildModelSet();
