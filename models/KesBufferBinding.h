#pragma once
// Which model's vertex buffers are bound for the range draws, so that a run
// of draws of one model binds them once. Model ids start at 1; 0 = none.

extern int gBoundModelId;

// The next range draw binds its model's buffers again. Call it after other
// code has bound array buffers of its own.
void invalidateBufferBinding();
