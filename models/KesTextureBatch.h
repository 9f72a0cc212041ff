#pragma once
// A draw batch of every material whose first texture map is one texture, so
// that texture is bound once for all of them.

#include "KesMaterialBatch.h"

#include <vector>

class KesTextureList;

class KesTextureBatch : public KesMaterialBatch {
public:
    int textureIndex;                     // position in the texture list
    std::vector<KesMaterial*> materials;  // not owned, in the order added

    explicit KesTextureBatch(int index);

    void addMaterial(KesMaterial* batchMaterial);
    int getTextureIndex() const { return textureIndex; }

    // The list every texture batch binds its texture from; set it before the
    // first batch draw.
    static void setTextureList(KesTextureList* list);

    // Binds the texture (advancing a frame animation), then draws every
    // material: masked ones as cut-outs on the placed copies of player 1's
    // view, the others with their one-view draw.
    void draw();
    // The same for one view of the split screen.
    void draw(int view);

private:
    void drawMaterials(bool splitScreen, int view);
};

extern KesTextureList* gBatchTextureList;

// 1-based position of the batch of that texture, appending one when there is
// none; never 0 (a material's tex1Batch of 0 means untextured).
int findOrAddTextureBatch(std::vector<KesTextureBatch*>& textureBatches, int textureIndex);
