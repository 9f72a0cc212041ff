// Scenery of the course: the object map's types and the copies placed from
// the placement bitmap, both named after the map ("x.rgb" -> "x.txt",
// "x.bmp").
#include "KesAddObject.h"
#include "KesObject.h"
#include "KesPackedBmp.h"
#include "KesWorld.h"

int KesWorld::loadObjects(const char* mapPath, std::vector<KesTextureBatch*>& textureBatches,
                          std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials,
                          std::vector<KesObject*>& models)
{
    const std::string path = sideFileName(mapPath, "txt");
    return readObjectMap(path.c_str(), objectTypes, [&](const char* modelPath) {
        return loadModel(modelPath, models, textures, textureBatches, materialBatches, materials);
    });
}

int KesWorld::placeObjects(const char* mapPath, std::vector<KesObject*>& models)
{
    const std::string path = sideFileName(mapPath, "bmp");
    KesPackedBmp bitmap;
    const KesPackedBmpStatus status = readPacked24Bmp(path.c_str(), bitmap);
    if (status != KesPackedBmpStatus::ok) {
        logPacked24BmpFailure("Error KesWorld::placeObjects \n", status, path.c_str(), bitmap);
        return 1;
    }
    // Pixels that land off the grid (column 0 lies one cell beyond the last
    // grid column) take the height at the nearest grid position.
    placeSceneryCopies(bitmap, objectTypes, models, columns, rows, cellSizeX, cellSizeZ,
                       [this](float x, float z) { return getHeight(x, z); });
    createSceneryBoxes(models);
    return 0;
}
