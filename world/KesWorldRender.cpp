// Drawing the terrain: the static vertex buffers, one pass of four texture
// units (snow, grass, ice, light map) and the multiplicative shadow pass.

#include "KesWorld.h"

#include "KesTexture.h"

namespace {

GLuint uploadArray(const float* data, size_t floats)
{
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(floats * sizeof(float)), data, GL_STATIC_DRAW_ARB);
    return buffer;
}

void bindArray(GLuint buffer)
{
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
}

void useTextureUnit(GLenum unit)
{
    glActiveTextureARB(unit);
    glClientActiveTextureARB(unit);
}

// RGB = interpolate(texture, previous, third source): the texture where the
// third source is 1, what the units before gave where it is 0.
void combineInterpolate(GLenum operand)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, operand);
}

}  // namespace

void KesWorld::uploadTerrainBuffers()
{
    // Without a GL context (tests) the arrays stay in memory.
    if (glGenBuffersARB == nullptr || !stripVertices)
        return;
    stripVertexBuffer = uploadArray(stripVertices, size_t(stripVertexCount()) * 3);
    snowTexCoordBuffer = uploadArray(snowTexCoords.data(), snowTexCoords.size());
    grassTexCoordBuffer = uploadArray(grassTexCoords.data(), grassTexCoords.size());
    if (!lightMapTexCoords.empty())
        lightMapTexCoordBuffer = uploadArray(lightMapTexCoords.data(), lightMapTexCoords.size());
    bindArray(0);
    snowTexCoords = std::vector<float>();
    grassTexCoords = std::vector<float>();
    lightMapTexCoords = std::vector<float>();

    // The shadow pass multiplies by this until a baked shadow texture exists.
    const unsigned char white[4 * 3] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
}

void KesWorld::render()
{
    // A course whose height map failed has nothing to draw.
    if (stripVertexBuffer == 0 || terrainTextures.size() < 4 || !textures)
        return;
    KesTextureList& list = *textures;

    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    glEnableClientState(GL_VERTEX_ARRAY);
    bindArray(stripVertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    if (blendColourBuffer != 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        bindArray(blendColourBuffer);
        glColorPointer(4, GL_FLOAT, 0, nullptr);
    } else {
        glColor4f(0.0f, 0.0f, 0.0f, 0.0f);  // no material map: snow everywhere
    }

    // Unit 0: snow.
    useTextureUnit(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    list[terrainTextures[0]]->bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(snowTexCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);

    // Unit 1: grass over the snow by the blend colour's RGB.
    useTextureUnit(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    list[terrainTextures[1]]->bind();
    combineInterpolate(GL_SRC_COLOR);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(grassTexCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);

    // Unit 2: glossy ice by the blend colour's alpha, mapped as a reflection.
    useTextureUnit(GL_TEXTURE2_ARB);
    glEnable(GL_TEXTURE_2D);
    list[terrainTextures[2]]->bind();
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    combineInterpolate(GL_SRC_ALPHA);

    // Unit 3: the light map darkens what the units before made.
    useTextureUnit(GL_TEXTURE3_ARB);
    glEnable(GL_TEXTURE_2D);
    list[terrainTextures[3]]->bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(lightMapTexCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);

    for (int z = 0; z < rows - 1; ++z)
        glDrawArrays(GL_TRIANGLE_STRIP, 2 * columns * z, 2 * columns);

    glDisableClientState(GL_COLOR_ARRAY);
    useTextureUnit(GL_TEXTURE3_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    useTextureUnit(GL_TEXTURE2_ARB);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    useTextureUnit(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    useTextureUnit(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    // The baked scenery shadows, multiplied over the terrain.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    if (glBlendEquationEXT != nullptr)
        glBlendEquationEXT(GL_FUNC_ADD_EXT);
    if (shadowTexCoordBuffer != 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        bindArray(shadowTexCoordBuffer);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    }
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, shadowTexture != 0 ? shadowTexture : whiteTexture);
    for (int z = 0; z < rows - 1; ++z)
        glDrawArrays(GL_TRIANGLE_STRIP, 2 * columns * z, 2 * columns);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(0);
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void KesWorld::renderShadowStrips()
{
    if (shadowStripVertexBuffer == 0 || shadowStripTexCoordBuffer == 0)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    bindArray(shadowStripVertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(shadowStripTexCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
    // Strips are grouped by texture: shadowStripsPerTexture[t] strips use
    // shadowStripTextures[t], their lengths in order in shadowStripLengths.
    size_t strip = 0;
    GLint first = 0;
    for (size_t t = 0; t < shadowStripsPerTexture.size() && t < shadowStripTextures.size(); ++t) {
        glBindTexture(GL_TEXTURE_2D, GLuint(shadowStripTextures[t]));
        for (int s = 0; s < shadowStripsPerTexture[t] && strip < shadowStripLengths.size(); ++s, ++strip) {
            glDrawArrays(GL_TRIANGLE_STRIP, first, shadowStripLengths[strip]);
            first += shadowStripLengths[strip];
        }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(0);
}

void KesWorld::drawWalls()
{
    if (!stripVertices || !triangleIndices)
        return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    bindArray(0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, stripVertices);
    glDrawElements(GL_TRIANGLES, 24, GL_UNSIGNED_INT, triangleIndices + terrainIndexCount());
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

void KesWorld::drawNormals()
{
    // The normals exist only when the light map was baked in this run.
    if (!vertexNormals || !stripVertices)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_LINES);
    for (int z = 20; z < 40 && z < rows - 1; ++z)
        for (int v = 2 * columns * z; v < 2 * columns * (z + 1); ++v) {
            const float* p = stripVertices + 3 * size_t(v);
            const float* n = vertexNormals + 3 * size_t(v);
            glVertex3f(p[0], p[1], p[2]);
            glVertex3f(p[0] + n[0], p[1] + n[1], p[2] + n[2]);
        }
    glEnd();
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
}
