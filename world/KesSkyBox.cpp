#include "KesSkyBox.h"

#include "KesTexture.h"

#include <string>

const char* const KesSkyBox::kFaceNames[KesSkyBox::kFaceCount] = {"up", "lt", "ft", "rt", "bk", "dn"};

// Each picture is pinned to its cube side so that neighbouring pictures meet
// edge to edge; the sky pictures are painted for exactly this layout.
const KesSkyBox::Corner KesSkyBox::kCorners[KesSkyBox::kFaceCount][4] = {
    // top, y = 10
    {{1, 1, -10, 10, -10}, {0, 1, 10, 10, -10}, {0, 0, 10, 10, 10}, {1, 0, -10, 10, 10}},
    // x = 10
    {{0, 0, 10, -10, -10}, {1, 0, 10, -10, 10}, {1, 1, 10, 10, 10}, {0, 1, 10, 10, -10}},
    // z = 10
    {{1, 0, -10, -10, 10}, {1, 1, -10, 10, 10}, {0, 1, 10, 10, 10}, {0, 0, 10, -10, 10}},
    // x = -10
    {{1, 0, -10, -10, -10}, {1, 1, -10, 10, -10}, {0, 1, -10, 10, 10}, {0, 0, -10, -10, 10}},
    // z = -10
    {{0, 0, -10, -10, -10}, {1, 0, 10, -10, -10}, {1, 1, 10, 10, -10}, {0, 1, -10, 10, -10}},
    // bottom, y = -10
    {{1, 0, -10, -10, -10}, {1, 1, -10, -10, 10}, {0, 1, 10, -10, 10}, {0, 0, 10, -10, -10}},
};

KesSkyBox::KesSkyBox()
{
    clearList();
}

KesSkyBox::KesSkyBox(const char* folder, KesTextureList* textureList) : textures(textureList)
{
    // Clamped edges keep the far side of a picture from bleeding into its
    // border, which would show as a seam along the cube's edges.
    setTextureWrapClampToEdge();
    const std::string base(folder ? folder : "");
    for (const char* face : kFaceNames)
        faces.push_back(addTexture((base + face + ".tga").c_str(), textures));
    setTextureWrapRepeat();
    buildDisplayList();
}

KesSkyBox::~KesSkyBox()
{
    release();
}

void KesSkyBox::clearList()
{
    displayList = 0;
}

void KesSkyBox::release()
{
    faces.clear();
    if (displayList != 0) {
        glDeleteLists(displayList, 1);
        clearList();
    }
}

void KesSkyBox::buildDisplayList()
{
    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // Client state is not recorded in a display list: this one takes effect
    // now, while the list is built.
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    for (int face = 0; face < kFaceCount; ++face) {
        const int index = faces[face];
        if (index >= 0 && index < int(textures->size()))
            (*textures)[index]->bind();
        glBegin(GL_QUADS);
        for (const Corner& corner : kCorners[face]) {
            glTexCoord2f(corner.s, corner.t);
            glVertex3f(corner.x, corner.y, corner.z);
        }
        glEnd();
    }
    glDepthMask(GL_TRUE);
    glEndList();
}

void KesSkyBox::draw(const float* position)
{
    // The box lies at the far end of the depth range and passes only where
    // the depth is still cleared: drawn first it shows as always, drawn
    // after the opaque scene it shades only the pixels nothing else covers.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT);
    glDepthRange(1.0, 1.0);
    glDepthFunc(GL_LEQUAL);
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    glRotatef(kTiltDegrees, 1.0f, 0.0f, 0.0f);
    glCallList(displayList);
    glPopMatrix();
    glPopAttrib();
}
