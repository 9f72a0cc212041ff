/*
 * Builds the course's scenery from an object map and a placement bitmap. readObjectMap turns each
 * type line into a KesAddObject that finds or loads its model through the loader, and each
 * transform line into a placement transform queued on every type of that id. placeSceneryCopies
 * then scans the bitmap and, at each non-black pixel, has every fully read type of that colour
 * place a copy, which takes that type's next transform in turn. createSceneryBoxes then gives the
 * placed copies their collision boxes. Bad lines go to the error log and reading goes on.
 */
#include "KesAddObject.h"

#include "KesInstance.h"
#include "KesObject.h"
#include "KesPackedBmp.h"
#include "KesPlacedObject.h"
#include "OwnedList.h"
#include "Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const kModelFolder = "data/models/";
const char* const kBadLineHeader = "KesAddObject::KesAddObject(char *line) \n";
const char* const kObjectMapHeader = "Error KesWorld::loadObjects \n";

// Box sizes: the fourth copy of every model gets the wide one.
constexpr float kWideBoxSize = 260.0f;
constexpr float kBoxSize = 100.0f;
constexpr size_t kWideBoxCopy = 3;

void logBadLine(int fieldsRead)
{
    // A negative count, which is sscanf's EOF on a blank line, is logged as 0.
    appendErrorLog(kBadLineHeader, "\terror during line scan only %d elemts read\n", std::max(fieldsRead, 0));
}

// Scale, then the turns about the copy's own axes, then the position.
template <class Transform>
void applyPlacement(Transform& transform, const KesPlacementTransform* t, float x, float y, float z)
{
    // With no transform line left, the copy is only moved, with no scale and no turns.
    if (t == nullptr) {
        transform.setTranslation(x, y, z);
        return;
    }
    // The turns are applied in the order x, z, y, and the line's offset is added to the pixel's
    // position.
    transform.setScale(t->scale);
    transform.rotateX(t->rotationX);
    transform.rotateZ(t->rotationZ);
    transform.rotateY(t->rotationY);
    transform.setTranslation(x + t->dx, y + t->dy, z + t->dz);
}

}  // namespace

KesAddObject::KesAddObject()
{
    init();
}

KesAddObject::KesAddObject(const char* line)
{
    init();
    int readId = 0;
    char name[21] = "";
    char r = 0, g = 0, b = 0;
    // The spaces before each %c skip blanks, so each colour is the code of one character, not a
    // number as in setFromLine.
    int fields = std::sscanf(line, "%d %20s %c %c %c", &readId, name, &r, &g, &b);
    if (fields >= 2 && std::strlen(name) > 19)
        fields = 1;  // a name longer than its 20-byte field is no name
    // No model is loaded here, so modelIndex stays 0.
    lineRead = keepScannedFields(fields, readId, name, r, g, b);
}

KesAddObject::~KesAddObject()
{
    // The owned transforms and placed copies are deleted here; placedInstances go with their
    // unique_ptrs.
    deleteAll(transforms);
    deleteAll(placedCopies);
    freeName();
}

void KesAddObject::init()
{
    id = 0;
    // The first copy placed takes transform 0.
    nextTransform = 0;
    modelPath.clear();
    red = green = blue = 0;
    modelIndex = 0;
    lineRead = false;
}

void KesAddObject::freeName()
{
    modelPath.clear();
    // shrink_to_fit also gives back the string's storage, not only its contents.
    modelPath.shrink_to_fit();
}

void KesAddObject::setFromLine(const char* line, KesTextureList* textures,
                               std::vector<KesTextureBatch*>& textureBatches,
                               std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials,
                               std::vector<KesObject*>& models)
{
    setFromLine(line, [&](const char* modelPath) {
        return loadModel(modelPath, models, textures, textureBatches, materialBatches, materials);
    });
}

void KesAddObject::setFromLine(const char* line, const KesModelLoader& loadModelAt)
{
    // Reset first, so a reused type that fails this line keeps no earlier path or model index.
    freeName();
    lineRead = false;
    modelIndex = 0;
    int readId = 0, r = 0, g = 0, b = 0;
    char name[200] = "";
    // Here the colours are decimal numbers. For example, "3 tree.3DS 0 255 0" reads 5 fields and
    // gives id 3, green 255 and the path data/models/tree.3DS.
    int fields = std::sscanf(line, "%d %199s %d %d %d", &readId, name, &r, &g, &b);
    if (fields >= 2 && std::strlen(name) > kMaxModelName)
        fields = 1;  // a name longer than its field is no name
    if (!keepScannedFields(fields, readId, name, r, g, b))
        return;
    // Only a fully read line loads a model; model() looks up the loader's index later.
    modelIndex = loadModelAt(modelPath.c_str());
    lineRead = true;
}

// Fields are kept as far as the scan got. For example, "7 rock 10 20" keeps id 7, red 10 and green
// 20 but not blue or the path, and returns false. Colours are cut to unsigned char, so 256 becomes
// 0.
bool KesAddObject::keepScannedFields(int fields, int readId, const char* name, int r, int g, int b)
{
    if (fields >= 1)
        id = readId;
    if (fields >= 3)
        red = static_cast<unsigned char>(r);
    if (fields >= 4)
        green = static_cast<unsigned char>(g);
    if (fields != 5) {
        logBadLine(fields);
        return false;
    }
    blue = static_cast<unsigned char>(b);
    modelPath = std::string(kModelFolder) + name;
    return true;
}

bool KesAddObject::matchesColour(const uint8_t* pixel) const
{
    // The pixel is stored blue first, so the type colour r=255, g=0, b=0 matches the bytes {0, 0,
    // 255}.
    return pixel[0] == blue && pixel[1] == green && pixel[2] == red;
}

KesObject* KesAddObject::model(std::vector<KesObject*>& models) const
{
    // Any index outside the list gives null, so place and placeInstance then make nothing.
    if (modelIndex < 0 || size_t(modelIndex) >= models.size())
        return nullptr;
    return models[size_t(modelIndex)];
}

const KesPlacementTransform* KesAddObject::takeTransform()
{
    // Each call uses up one index even past the end, so copies after the last transform line get
    // none and are only moved.
    const KesPlacementTransform* t = nullptr;
    if (nextTransform >= 0 && size_t(nextTransform) < transforms.size())
        t = transforms[size_t(nextTransform)];
    ++nextTransform;
    return t;
}

KesPlacedObject* KesAddObject::place(std::vector<KesObject*>& models, float x, float y, float z)
{
    KesObject* target = model(models);
    if (target == nullptr)
        return nullptr;
    // The type owns the copy, and the model's list also refers to it.
    KesPlacedObject* copy = new KesPlacedObject(target);
    placedCopies.push_back(copy);
    target->placedObjects.push_back(copy);
    // baseHeight keeps the ground height without the transform line's dy offset.
    copy->baseHeight = y;
    applyPlacement(copy->transform, takeTransform(), x, y, z);
    return copy;
}

KesInstance* KesAddObject::placeInstance(std::vector<KesObject*>& models, float x, float y, float z)
{
    KesObject* target = model(models);
    if (target == nullptr)
        return nullptr;
    // Unlike placed copies, instances are owned through unique_ptr; the model's list holds the raw
    // pointer, and the placement goes to drawTransform.
    placedInstances.push_back(std::make_unique<KesInstance>(target));
    KesInstance* instance = placedInstances.back().get();
    target->instances.push_back(instance);
    applyPlacement(*instance->drawTransform, takeTransform(), x, y, z);
    return instance;
}

void KesAddObject::rotatePlaced(std::vector<KesObject*>& models, float angle, int copy)
{
    KesObject* target = model(models);
    // A missing model or an out-of-range copy number does nothing.
    if (target == nullptr || copy < 0 || size_t(copy) >= target->placedObjects.size())
        return;
    target->placedObjects[size_t(copy)]->transform.rotateZ(angle);
}

void addTransformLine(const char* line, std::vector<KesAddObject*>& objectTypes)
{
    int lineId = 0;
    float v[7] = {0, 0, 0, 0, 0, 0, 0};
    // Five fields give the scale and the three turns; eight also give dx, dy and dz. Offsets that
    // are not read stay 0 from the initialiser.
    const int fields = std::sscanf(line, "%d %f %f %f %f %f %f %f", &lineId, &v[0], &v[1], &v[2], &v[3], &v[4],
                                   &v[5], &v[6]);
    if (fields != 5 && fields != 8) {
        logBadLine(fields);
        return;
    }
    // "nan" and "inf" scan as numbers but would make the copy and its
    // collision box unusable.
    if (!std::all_of(v, v + 7, [](float f) { return std::isfinite(f); })) {
        logBadLine(fields);
        return;
    }
    const KesPlacementTransform read{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    // Each type with this id gets its own copy of the transform, in the order the lines come.
    for (KesAddObject* type : objectTypes)
        if (type->id == lineId)
            type->transforms.push_back(new KesPlacementTransform(read));
}

int readObjectMap(const char* path, std::vector<KesAddObject*>& objectTypes, const KesModelLoader& loadModelAt)
{
    FILE* file = openFile(path, "r");
    if (file == nullptr) {
        appendErrorLog(kObjectMapHeader, "\tobjectmap not found: %s\n", path);
        return 1;
    }
    // Lines come without their line end (and one "\r" before it); longer
    // lines come in pieces of 199 characters, each read as a line.
    char line[200];
    // The first "#" moves the section from 0 to 1, and the next pass moves it to 2, so that line
    // is not read as a type. The second "#" goes from 2 to 3 and then to 4. A third "#" reaches 5,
    // and every later line is then logged as an unknown state.
    int section = 0;
    while (readTextLine(file, line, sizeof line)) {
        // Empty lines are skipped in every section and never change it.
        if (line[0] == '\0')
            continue;
        if (line[0] == '#')
            ++section;
        switch (section) {
        case 0:  // comments before the first "#"
            break;
        case 1:  // the first "#" line opens the types
            section = 2;
            break;
        case 2:
            // A type is added even when its line fails; it keeps lineRead false and places
            // nothing.
            objectTypes.push_back(new KesAddObject());
            objectTypes.back()->setFromLine(line, loadModelAt);
            break;
        case 3:  // the second "#" line opens the transforms
            section = 4;
            break;
        case 4:
            addTransformLine(line, objectTypes);
            break;
        default:
            appendErrorLog(kObjectMapHeader, "\tunknown state: %d\n", section);
            break;
        }
    }
    std::fclose(file);
    // Returns 0 even after bad lines; only a missing file gives 1.
    return 0;
}

float placementX(int column, int bitmapWidth, int courseColumns, float cellSizeX)
{
    // Column 0 lands at courseColumns * cellSizeX. For example, with width 100 and 50 columns of
    // 10, column 50 is at (100 - 50) * 50 * 10 / 100 = 250.
    return float(bitmapWidth - column) * float(courseColumns) * cellSizeX / float(bitmapWidth);
}

float placementZ(int row, int bitmapHeight, int courseRows, float cellSizeZ)
{
    // For example, with height 200 and 100 rows of 20, row 50 is at 50 * 100 * 20 / 200 = 500.
    return float(row) * float(courseRows) * cellSizeZ / float(bitmapHeight);
}

void placeSceneryCopies(const KesPackedBmp& bitmap, std::vector<KesAddObject*>& objectTypes,
                        std::vector<KesObject*>& models, int courseColumns, int courseRows, float cellSizeX,
                        float cellSizeZ, const std::function<float(float x, float z)>& heightAt)
{
    // Negative sizes count as 0, and a bitmap with fewer than width * height * 3 bytes places
    // nothing.
    const size_t needed = size_t(std::max(bitmap.width, 0)) * size_t(std::max(bitmap.height, 0)) * 3;
    if (bitmap.pixels.size() < needed)
        return;
    for (int row = 0; row < bitmap.height; ++row) {
        for (int column = 0; column < bitmap.width; ++column) {
            // The indexing takes three bytes per pixel with no row padding, in the blue, green,
            // red order that matchesColour expects.
            const uint8_t* pixel = &bitmap.pixels[(size_t(row) * size_t(bitmap.width) + size_t(column)) * 3];
            // Black pixels mean no scenery.
            if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0)
                continue;
            const float x = placementX(column, bitmap.width, courseColumns, cellSizeX);
            const float z = placementZ(row, bitmap.height, courseRows, cellSizeZ);
            // Every matching type places its own copy, so two types of one colour both place one
            // at this pixel.
            for (KesAddObject* type : objectTypes)
                if (type->lineRead && type->matchesColour(pixel))
                    type->place(models, x, heightAt(x, z), z);
        }
    }
}

void createSceneryBoxes(std::vector<KesObject*>& models)
{
    for (KesObject* model : models) {
        if (model == nullptr)
            continue;
        for (size_t k = 0; k < model->placedObjects.size(); ++k)
            model->placedObjects[k]->createGeom(k == kWideBoxCopy ? kWideBoxSize : kBoxSize);
    }
}
