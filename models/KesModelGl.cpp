/*
 * Holds the active table of model GL operations, starting as the GL forms; setModelGlOps copies a
 * replacement in or restores the default.
 */
#include "KesModelGl.h"

#include "KesMaterial.h"
#include "KesObject.h"
#include "KesTexture.h"

namespace {

void buildListWithGl(KesMaterial* material)
{
    material->buildList();
}

void uploadWithGl(KesObject* model)
{
    model->uploadBuffers();
}

const KesModelGlOps kGlOps = {addTexture, addTextureAlpha, buildListWithGl, uploadWithGl};
KesModelGlOps gOps = kGlOps;

}  // namespace

const KesModelGlOps& modelGlOps()
{
    return gOps;
}

void setModelGlOps(const KesModelGlOps* ops)
{
    gOps = ops ? *ops : kGlOps;
}
