/*
 * Records each batch's texture index and its material pointers in the order added;
 * findOrAddTextureBatch scans the batches linearly and appends a new heap batch when none matches.
 */
#include "KesTextureBatch.h"

#include <cstddef>

KesTextureBatch::KesTextureBatch(int index) : textureIndex(index) {}

void KesTextureBatch::addMaterial(KesMaterial* batchMaterial)
{
    materials.push_back(batchMaterial);
}

int findOrAddTextureBatch(std::vector<KesTextureBatch*>& textureBatches, int textureIndex)
{
    for (size_t i = 0; i < textureBatches.size(); ++i)
        if (textureBatches[i]->textureIndex == textureIndex)
            return int(i) + 1;
    textureBatches.push_back(new KesTextureBatch(textureIndex));
    // The new batch's position is the new size, so with two batches already present a miss returns
    // 3.
    return int(textureBatches.size());
}
