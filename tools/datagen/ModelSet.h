#pragma once
#include <string>

// Writes the game's 3DS models and their side files under the game directory.
void writeModelSet(const std::string& gameDir);
