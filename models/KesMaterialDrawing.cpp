// A material draws its attached mesh ranges under its own colours.

#include "KesMaterial.h"

#include "KesMesh.h"

#include <GL/glew.h>

namespace {

// List 0 is skipped, so the meshes then draw under whatever colour state is current.
void callColours(GLuint displayList)
{
    if (displayList != 0) {
        glCallList(displayList);
    }
}

}  // namespace

void KesMaterial::draw()
{
    callColours(displayList);
    // Mesh i draws range i; entries past the shorter of the two lists are ignored.
    for (size_t i = 0; i < meshes.size() && i < ranges.size(); ++i) {
        meshes[i]->drawRange(ranges[i]);
    }
}

void KesMaterial::draw(int view)
{
    callColours(displayList);
    for (size_t i = 0; i < meshes.size() && i < ranges.size(); ++i) {
        meshes[i]->drawRange(ranges[i], view);
    }
}

void KesMaterial::drawMasked(int view)
{
    callColours(displayList);
    if (meshes.empty()) {
        return;
    }
    // Binds the first mesh's model on both texture units once; drawRangePlaced rebinds only for
    // meshes of another model.
    meshes.front()->bindOwnerBuffersMultitexture();
    for (size_t i = 0; i < meshes.size() && i < ranges.size(); ++i) {
        meshes[i]->drawRangePlaced(ranges[i], view);
    }
}
