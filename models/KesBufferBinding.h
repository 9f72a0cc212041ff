#pragma once
// Which model's vertex buffers are bound for the range draws, so that a run
// of draws of one model binds them once. Model ids start at 1; 0 = none.
// Also the one way static arrays of floats are made into buffers.

#include <GL/glew.h>

#include <cstddef>

extern int gBoundModelId;

// The next range draw binds its model's buffers again. Call it after other
// code has bound array buffers of its own.
void invalidateBufferBinding();

// A new buffer object holding the floats for drawing (static); the array
// buffer binding is left at 0.
GLuint uploadStaticArray(const float* data, size_t floats);
