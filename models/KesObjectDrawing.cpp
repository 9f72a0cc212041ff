// Binding a model's vertex buffers for the range draws.

#include "KesObject.h"

#include <GL/glew.h>

namespace {

// Positions and normals each start at the beginning of their own buffer, three tightly packed
// floats per vertex, so vertex k of one array matches vertex k of the other.
void pointArraysAt(GLuint positionsBuffer, GLuint normalsBuffer)
{
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, positionsBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, normalsBuffer);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, nullptr);
}

// On the client texture unit that is active.
void pointTexCoordsAt(GLuint texCoordsBuffer)
{
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, texCoordsBuffer);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
}

}  // namespace

void KesObject::bindBuffers()
{
    pointArraysAt(positionsBuffer, normalsBuffer);
    pointTexCoordsAt(texCoordsBuffer);
}

void KesObject::bindBuffersMultitexture()
{
    pointArraysAt(positionsBuffer, normalsBuffer);
    // Both texture units read the same coordinate buffer. Unit 1 is left client-active, so a later
    // texture-coordinate array call goes to it.
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    pointTexCoordsAt(texCoordsBuffer);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    pointTexCoordsAt(texCoordsBuffer);
}

void KesObject::drawAllTriangles()
{
    // Three vertices per triangle: with faceCount 10 this draws vertices 0 to 29, textured and
    // untextured alike.
    glDrawArrays(GL_TRIANGLES, 0, faceCount * 3);
}

void KesObject::untranslateCenter()
{
    glTranslatef(center[0], center[1], center[2]);
}
