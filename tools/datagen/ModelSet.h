#pragma once
#include "ModelScene.h"

#include <string>
#include <utility>
#include <vector>

// Writes the game's 3DS models and their side files under the game directory:
// ten models (nine under data/models/, "saule_end_2.3DS" in the directory
// itself), the riders' clip files "ork_3_anim.ani" and "ork_2_anim.ani" and
// the tree's mask file "tree.mat". Throws std::runtime_error when a file
// cannot be written.
void writeModelSet(const std::string& gameDir);

// The same models, in memory, with their paths relative to the game directory.
std::vector<std::pair<std::string, ModelScene>> buildModelSet();

// Scenery models stand z-up with their base on z = 0 and are authored in the
// figures' units. The game bakes each static model around its bounding-box
// centre, so a placed copy stands on the ground with the object-map
// transform line "<id> <scale> -90 0 0 0 <dy> 0", where rotX -90 turns the
// model's z up (and makes the collision box stand upright) and
// dy = sceneryLift(file, scale) lifts the base from the centre to the ground.
constexpr float kSceneryScale = 0.08f;
constexpr float kSceneryRotX = -90.0f;
float sceneryLift(const std::string& modelFile, float scale);  // e.g. "tree.3DS"; 0 if unknown
