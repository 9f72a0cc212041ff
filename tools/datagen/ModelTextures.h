#pragma once
// File names of the model textures the data tool writes under
// data/textures/. A 3DS material names its texture by the bare file name; the
// game loads "data/textures/" + that name. All names are lower case, so the
// game loads each picture once.

namespace modeltex {

constexpr const char* kBark = "bark.bmp";          // tree trunk, roots: brown bark, 24-bit BMP
constexpr const char* kLeaves = "leaves.tga";      // fir needles, run-length TGA
constexpr const char* kFur = "fur.gif";            // the cow: white fur with black patches, GIF87a
constexpr const char* kSkin = "skin.rgb";          // the orks' green skin, SGI (run-length, RGB)
constexpr const char* kCloth = "cloth.tga";        // the riders' clothes: red-blue wool, raw TGA
constexpr const char* kLabel = "label.bmp";        // beer bottle label, 24-bit BMP
constexpr const char* kGlass = "glass.bmp";        // brown bottle glass, 24-bit BMP
constexpr const char* kStone = "stone.sgi";        // the column (saeule) and rocks, grey SGI (one channel)
constexpr const char* kWood = "wood.bmp";          // cut wood with year rings (saule_end), 24-bit BMP
constexpr const char* kMushroom = "mushroom.tga";  // red cap with white dots, 32-bit raw TGA
constexpr const char* kHorn = "horn.bmp";          // the cow's horns and the orks' tusks: ivory, 24-bit BMP

// The riders' eye: the first frame of the blinking animation listed in
// data/textures/auge.txt. A material textured with kEye blinks.
constexpr const char* kEye = "auge1.tga";

// Mask pictures are named in a model's .mat file by their path from the
// working directory; black parts of a mask are drawn, white parts cut away.
constexpr const char* kLeavesMaskPath = "data/textures/leaves_mask.bmp";

// How the course's object map places scenery models: each copy is turned by
// -90 degrees about x (a model authored z up stands upright in the game's y-up
// world, and so does its collision box) and spun about its own z axis, then
// scaled like the mount (models authored at 12.5 times world size).
constexpr float kSceneryTurnX = -90.0f;
constexpr float kScenerySize = 0.08f;

} // namespace modeltex
