#pragma once
// PNG output for the model viewer and the tests' pictures.

#include <cstdint>
#include <string>
#include <vector>

// Writes RGB rows (top row first) as PNG; false when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopDown);
