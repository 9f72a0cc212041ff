#pragma once
#include <string>

// The twelve sound effects under data/sounds/ (16-bit PCM WAV). The looping
// ones (snore, grass, speed, ice) repeat without a click.
void writeSounds(const std::string& gameDir);
