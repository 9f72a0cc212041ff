#pragma once
#include <string>

// Writes the game's 3DS models and their side files under the game directory:
// ten models (nine under data/models/, "saule_end_2.3DS" in the directory
// itself), the riders' clip files "ork_3_anim.ani" and "ork_2_anim.ani" and
// the tree's mask file "tree.mat". Throws std::runtime_error when a file
// cannot be written.
void writeModelSet(const std::string& gameDir);

// Scenery models stand z-up with their base on z = 0, in the figures' units.
// The game bakes each static model around its bounding-box centre, so with
// the object-map transform "<id> <scale> -90 <spin> 0 0 <dy> 0" (rotX -90
// turns the model's z up and stands the collision box upright) a copy's base
// meets the ground when dy = sceneryLift(file, scale), in world units.
float sceneryLift(const std::string& modelFile, float scale);  // e.g. "tree.3DS"; 0 if unknown
