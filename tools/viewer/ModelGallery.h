#pragma once
// Loads the game's ten models from the working directory the way the game's
// loading does, places copies of them and renders them through the texture
// and material batches from a camera fitted around the copies. Used by the
// model viewer and by the drawing tests. Needs a current GL context with
// GLEW initialised.

#include "KesModelRole.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KesActionObject;
class KesInstance;
class KesMaterial;
class KesMaterialBatch;
class KesObject;
class KesPlacedObject;
class KesTextureBatch;
class KesTextureList;

struct GalleryPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first

    // Pixels that differ from the background.
    int coveredPixels() const;
    bool isBackground(int x, int y) const;
};

// The back buffer's width x height pixels, as a picture (top row first).
GalleryPicture readBackBuffer(int width, int height);

// The race's fixed drawing state with the less-or-equal depth test that the
// race's shadow pass leaves (the terrain's multiplied shadow pass draws at
// equal depth): the gallery renders under it, and so does the world viewer.
void setViewerDrawingState();

// The models by role (ModelGallery::Mount, ...) as the game has them.
class ModelGallery : public KesModelRole {
public:
    enum class Pass { All, TexturedOnly, UntexturedOnly };

    static const uint8_t kBackground[3];
    static const char* const kModelNames[ModelCount];

    ModelGallery();
    ~ModelGallery();
    ModelGallery(const ModelGallery&) = delete;
    ModelGallery& operator=(const ModelGallery&) = delete;

    // The ten models, in the game's loading order; the number that failed.
    int loadGameModels();

    // One copy of a model as the game places it: the figures and the ghost
    // as moving instances heading along +x, the beer as a collectible copy,
    // the rest as upright placed scenery.
    void addCopy(int model);
    // The mount with both riders sharing its draw transform and its centre.
    void addFigure();
    void clearCopies();

    GalleryPicture render(Pass pass = Pass::All, int size = 256);

    KesObject* model(int index) { return models[index]; }
    // The lists the models were loaded into, for other loaders that add to
    // them (the course's scenery) and for drawing a whole scene.
    KesTextureList* textureList() { return textures.get(); }
    std::vector<KesTextureBatch*>& textureBatchList() { return textureBatches; }
    std::vector<KesMaterialBatch*>& materialBatchList() { return materialBatches; }
    std::vector<KesMaterial*>& materialList() { return materials; }
    std::vector<KesObject*>& modelList() { return models; }

    // Every copy through the batches, under the current camera and light.
    void drawBatches(Pass pass);
    // The last library material of that name, or null.
    KesMaterial* material(const char* name);

private:
    void fitCamera(int size);
    void widenWithModel(const KesObject& object, const float* matrix, float lo[3], float hi[3], bool& any) const;

    std::unique_ptr<KesTextureList> textures;
    std::vector<KesTextureBatch*> textureBatches;
    std::vector<KesMaterialBatch*> materialBatches;
    std::vector<KesMaterial*> materials;
    std::vector<KesObject*> models;
    std::vector<std::unique_ptr<KesInstance>> instances;
    std::vector<std::unique_ptr<KesPlacedObject>> placed;
    std::vector<std::unique_ptr<KesActionObject>> collectibles;
};
