#pragma once
// Smooth lattice noise for textures, sky and terrain. The 2D forms wrap with a
// period (in lattice cells) so that textures tile without seams.

#include <cstdint>

// Value noise in [0, 1]; wraps every periodX by periodY cells (0 = no wrap).
float valueNoise2(float x, float y, int periodX, int periodY, uint32_t seed);

// Sum of octaves of valueNoise2, normalised to [0, 1]. Each octave doubles the
// frequency and the period, so the sum keeps the base period.
float fractalNoise2(float x, float y, int periodX, int periodY, int octaves, float gain, uint32_t seed);

// Value noise in [0, 1] over 3D space, and its fractal sum.
float valueNoise3(float x, float y, float z, uint32_t seed);
float fractalNoise3(float x, float y, float z, int octaves, float gain, uint32_t seed);

float smoothStep(float edge0, float edge1, float x);
