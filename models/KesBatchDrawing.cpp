// Drawing the batches: every material of a texture under that one texture
// (masked materials as cut-outs), and the untextured materials one by one.

#include "KesMaterialBatch.h"
#include "KesTextureBatch.h"

#include "KesMaterial.h"
#include "KesTexture.h"
#include "KesTextureAnimation.h"

#include <GL/glew.h>

void KesMaterialBatch::draw()
{
    if (material != nullptr) {
        material->draw();
    }
}

void KesMaterialBatch::draw(int view)
{
    if (material != nullptr) {
        material->draw(view);
    }
}

KesTextureList* gBatchTextureList = nullptr;

namespace {

KesTexture* batchTexture(int index)
{
    if (gBatchTextureList == nullptr || index < 0 || static_cast<size_t>(index) >= gBatchTextureList->size()) {
        return nullptr;
    }
    return (*gBatchTextureList)[index];
}

// Texture unit 1 takes the colour computed by unit 0 and the mask's alpha;
// the alpha test then keeps only the fragments where the mask is black.
void beginMask(KesTexture* mask)
{
    glActiveTextureARB(GL_TEXTURE1_ARB);
    beginAlphaMask(*mask);
    glDisable(GL_CULL_FACE);
}

void endMask()
{
    glEnable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    // Unit 1's coordinates still point into the masked model's buffer; later
    // draws bind other models on unit 0 only, so stop unit 1 fetching them.
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

}  // namespace

void KesTextureBatch::setTextureList(KesTextureList* list)
{
    gBatchTextureList = list;
}

void KesTextureBatch::draw()
{
    drawMaterials(false, 0);
}

void KesTextureBatch::draw(int view)
{
    drawMaterials(true, view);
}

void KesTextureBatch::drawMaterials(bool splitScreen, int view)
{
    KesTexture* texture = batchTexture(textureIndex);
    if (texture == nullptr) {
        return;
    }
    texture->bind();
    bool moveTexture = texture->animation != nullptr && texture->animation->hasTransform;
    if (moveTexture) {
        texture->animation->applyTextureMatrix();
    }
    for (KesMaterial* material : materials) {
        KesTexture* mask = material->hasMask ? batchTexture(material->maskTexture) : nullptr;
        if (mask != nullptr) {
            beginMask(mask);
            material->drawMasked(view);
            endMask();
        } else if (splitScreen) {
            material->draw(view);
        } else {
            material->draw();
        }
    }
    if (moveTexture) {
        texture->resetTextureMatrix();
    }
}
