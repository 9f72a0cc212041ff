// The 3DS reader and the model assembly, with the GL work swapped for
// forms that need no context.
#include "FuzzSupport.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesModelGl.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"

namespace {
int noTexture(const char*, KesTextureList*) { return 0; }
void noList(KesMaterial*) {}
void noUpload(KesObject*) {}
// The two texture hooks return 0 without reading a file, and the material and upload hooks do
// nothing, so the model loads with no GL context.
const KesModelGlOps kHeadless = {noTexture, noTexture, noList, noUpload};

template <typename T>
void deleteAll(std::vector<T*>& items)
{
    // Deletes every owned pointer, then clears the vector so no dangling pointers stay in it.
    for (T* item : items)
        delete item;
    items.clear();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    setModelGlOps(&kHeadless);
    writeFuzzInput("f.3DS", data, size);
    KesTextureList textures;
    std::vector<KesTextureBatch*> textureBatches;
    std::vector<KesMaterialBatch*> materialBatches;
    std::vector<KesMaterial*> materials;
    {
        KesObject model;
        model.load("f.3DS", &textures, textureBatches, materialBatches, materials);
    }
    // The three vectors own what load put in them; the texture list is on the stack and frees
    // itself.
    deleteAll(materials);
    deleteAll(textureBatches);
    deleteAll(materialBatches);
    return 0;
}
