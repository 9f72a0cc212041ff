/*
 * Tracks the id of the model whose buffers are bound (0 forces a rebind) and uploads float arrays
 * into new static buffer objects.
 */
#include "KesBufferBinding.h"

int gBoundModelId = 0;

void invalidateBufferBinding()
{
    gBoundModelId = 0;
}

GLuint uploadStaticArray(const float* data, size_t floats)
{
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(floats * sizeof(float)), data, GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return buffer;
}
