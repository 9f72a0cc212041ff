#pragma once
#include <string>

// Writes every picture the models name (see ModelTextures.h), the leaves'
// mask, and the riders' blinking eye: its frames and the frame list
// data/textures/auge.txt.
void writeModelTextures(const std::string& gameDir);
