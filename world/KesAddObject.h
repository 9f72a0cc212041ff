#pragma once
// One object type of the course's scenery, read from the object map: a
// model, the placement colour that asks for a copy of it, and the transform
// lines its copies take one after the other. Also the reading of the whole
// object map and the placing of copies from the placement bitmap.

#include "KesPlacementTransform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KesInstance;
class KesMaterial;
class KesMaterialBatch;
class KesObject;
class KesPlacedObject;
class KesTextureBatch;
class KesTextureList;
struct KesPackedBmp;

// Finds or loads the model of a path ("data/models/tree.3DS") and returns its
// index in the game's model list. The game's is loadModel; tests use their own.
using KesModelLoader = std::function<int(const char* modelPath)>;

class KesAddObject {
public:
    // Longest model file name a type line may give.
    static constexpr size_t kMaxModelName = 51;

    std::vector<KesPlacementTransform*> transforms;  // owned, object-map order
    int id;
    int nextTransform;      // the transform the next placed copy takes
    std::string modelPath;  // "data/models/" + name; empty until a type line is read
    unsigned char red, green, blue;
    int modelIndex;
    // Set once a type line was read in full. A type whose line could not be
    // read places no copies: its colour and model would only be leftovers.
    bool lineRead;
    std::vector<KesPlacedObject*> placedCopies;  // owned; also listed in their model

    KesAddObject();
    // Reads "id name r g b" with the colours as single characters and a name
    // of at most 19 characters; loads no model.
    explicit KesAddObject(const char* line);
    ~KesAddObject();
    KesAddObject(const KesAddObject&) = delete;
    KesAddObject& operator=(const KesAddObject&) = delete;

    void init();  // the empty type: no name, colour black, model 0
    void freeName();

    // Reads an object-type line "id name r g b" and finds or loads its model.
    void setFromLine(const char* line, KesTextureList* textures, std::vector<KesTextureBatch*>& textureBatches,
                     std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials,
                     std::vector<KesObject*>& models);
    void setFromLine(const char* line, const KesModelLoader& loadModelAt);

    // pixel: blue, green, red.
    bool matchesColour(const uint8_t* pixel) const;

    // One copy of the model at (x, y, z) (y the ground height there), turned
    // by the next transform line of the type, if any is left.
    KesPlacedObject* place(std::vector<KesObject*>& models, float x, float y, float z);
    // The same as a moving instance of the model.
    KesInstance* placeInstance(std::vector<KesObject*>& models, float x, float y, float z);
    // Turns placed copy number `copy` of the model about its own z axis.
    void rotatePlaced(std::vector<KesObject*>& models, float angle, int copy);

private:
    // Keeps what the scan of a type line read: the id, then the colour bytes
    // in order, and with all five fields the blue and the model path. False,
    // with the "err.txt" lines, when fields are missing.
    bool keepScannedFields(int fields, int readId, const char* name, int r, int g, int b);
    KesObject* model(std::vector<KesObject*>& models) const;
    const KesPlacementTransform* takeTransform();
    std::vector<std::unique_ptr<KesInstance>> placedInstances;
};

// Reads a transform line "id scale rotX rotZ rotY [dx dy dz]" and appends it
// to every type of that id (none: dropped). Other field counts and values
// that are not finite numbers give two "err.txt" lines and add nothing.
void addTransformLine(const char* line, std::vector<KesAddObject*>& objectTypes);

// Reads an object map: comment lines, then after the first "#" line the type
// lines, after the second "#" the transform lines; a third "#" ends it (every
// line from there on is logged). 0, or 1 when the file is missing.
int readObjectMap(const char* path, std::vector<KesAddObject*>& objectTypes, const KesModelLoader& loadModelAt);

// Where a placement pixel lands: the bitmap spans the course mirrored across
// x, column 0 at x = courseWidth and row 0 at z = 0.
float placementX(int column, int bitmapWidth, int courseColumns, float cellSizeX);
float placementZ(int row, int bitmapHeight, int courseRows, float cellSizeZ);

// One copy of each matching type for every non-black pixel, in scan order
// (rows from the first stored, columns left to right); heightAt gives the
// ground height.
void placeSceneryCopies(const KesPackedBmp& bitmap, std::vector<KesAddObject*>& objectTypes,
                        std::vector<KesObject*>& models, int courseColumns, int courseRows, float cellSizeX,
                        float cellSizeZ, const std::function<float(float x, float z)>& heightAt);

// Collision boxes for every placed copy of every model: the fourth copy of
// each model gets the wide box (size 260), every other one size 100.
void createSceneryBoxes(std::vector<KesObject*>& models);
