/*
 * Loads the game's ten models into a private set of KesObjects and renders them offscreen into
 * pictures. loadGameModels must run first, with the gallery's texture list installed as the global
 * batch list. The add functions then attach copies to the models: instances for figures, action
 * objects for the beer and placed objects for scenery. The gallery owns these copies, and
 * clearCopies detaches them from the models before releasing them. render clears to the
 * background, frames every copy with fitCamera, draws the batches as the race frame does and reads
 * the frame back.
 */
#include "ModelGallery.h"

#include "KesActionObject.h"
#include "KesBufferBinding.h"
#include "KesDisplay.h"
#include "KesInstance.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// render clears to this colour, and isBackground compares against it byte for byte. A model pixel
// that happens to match it exactly therefore counts as uncovered.
const uint8_t ModelGallery::kBackground[3] = {70, 96, 128};

// The order follows the model enum, so kModelNames[Beer] is "beer".
const char* const ModelGallery::kModelNames[ModelGallery::ModelCount] = {
    "mount", "spare", "beer", "column", "tree", "rider1", "rider2", "root", "mushrooms", "ghost"};

namespace {

struct ModelFile {
    // Slot in the models vector that the file loads into.
    int index;
    const char* path;
    // Animated files go through load3ds, and all others through load.
    bool animated;
};

// The game loads its models in this order, so their ids and the shared
// material library come out as in the game.
const ModelFile kLoadOrder[] = {
    {1, "saule_end_2.3DS", false},
    {3, "data/models/saeule.3DS", false},
    {0, "data/models/cow_without_ht.3DS", true},
    {6, "data/models/ork_2_anim.3DS", true},
    {4, "data/models/tree.3DS", false},
    {2, "data/models/booze.3DS", false},
    {7, "data/models/root_1.3DS", false},
    {8, "data/models/mushrooms_1.3DS", false},
    {9, "data/models/reduced_ghost.3DS", true},
    {5, "data/models/ork_3_anim.3DS", true},
};

bool isFigure(int model)
{
    // These four models are drawn as KesInstance copies, and every other model is drawn as a
    // placed or action object.
    return model == ModelGallery::Mount || model == ModelGallery::Rider1 || model == ModelGallery::Rider2 ||
           model == ModelGallery::Ghost;
}

const float kPi = 3.14159265f;
const float kFieldOfView = 45.0f;
// Seen from the front right and a little above; lit from above the camera.
const float kViewDirection[3] = {0.55f, 0.35f, 1.0f};
// A w of 0 makes this a directional light in fixed-function OpenGL.
const float kLightPosition[4] = {0.3f, 1.0f, 0.8f, 0.0f};

}  // namespace

void setViewerDrawingState()
{
    setRaceDrawingState();
    glDepthFunc(GL_LEQUAL);
}

int GalleryPicture::coveredPixels() const
{
    int covered = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            covered += isBackground(x, y) ? 0 : 1;
        }
    }
    return covered;
}

bool GalleryPicture::isBackground(int x, int y) const
{
    // Pixels are stored row-major, top row first, three bytes each.
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return std::memcmp(p, ModelGallery::kBackground, 3) == 0;
}

ModelGallery::ModelGallery() : textures(new KesTextureList)
{
    // One empty object per enum slot, so models[index] is valid before any load.
    for (int i = 0; i < ModelCount; ++i) {
        models.push_back(new KesObject);
    }
}

ModelGallery::~ModelGallery()
{
    // Copies are detached from the models before the models are deleted.
    clearCopies();
    // The global texture list is reset only while it still points at this gallery's list.
    if (gBatchTextureList == textures.get()) {
        KesTextureBatch::setTextureList(nullptr);
    }
    for (KesObject* m : models) {
        delete m;
    }
    for (KesMaterial* m : materials) {
        delete m;
    }
    for (KesTextureBatch* b : textureBatches) {
        delete b;
    }
    for (KesMaterialBatch* b : materialBatches) {
        delete b;
    }
}

int ModelGallery::loadGameModels()
{
    // Installed before any load, so that the batches the loads create use the gallery's list.
    KesTextureBatch::setTextureList(textures.get());
    int failed = 0;
    for (const ModelFile& file : kLoadOrder) {
        KesObject* m = models[file.index];
        int result = file.animated
                         ? m->load3ds(file.path, textures.get(), textureBatches, materialBatches, materials)
                         : m->load(file.path, textures.get(), textureBatches, materialBatches, materials);
        // Every non-zero load result counts as one failure, and the count of failures is returned.
        failed += result != 0 ? 1 : 0;
    }
    return failed;
}

void ModelGallery::addCopy(int index)
{
    KesObject* m = models[index];
    if (isFigure(index)) {
        auto instance = std::make_unique<KesInstance>(m);
        // Figures face along +x.
        instance->drawTransform->alignTo(KesVector(1.0f, 0.0f, 0.0f));
        m->instances.push_back(instance.get());
        instances.push_back(std::move(instance));
    } else if (index == Beer) {
        auto beer = std::make_unique<KesActionObject>(m);
        // Both visibility flags are set, and the beer is tilted back 70° about x.
        beer->visible1 = beer->visible2 = 1;
        beer->transform.rotateX(-70.0f);
        m->actionObjects.push_back(beer.get());
        collectibles.push_back(std::move(beer));
    } else {
        // Scenery is modelled z-up; the object map stands it up.
        auto copy = std::make_unique<KesPlacedObject>(m);
        copy->transform.rotateX(-90.0f);
        m->placedObjects.push_back(copy.get());
        placed.push_back(std::move(copy));
    }
}

void ModelGallery::addFigure()
{
    addCopy(Mount);
    // This relies on addCopy(Mount) having just appended the mount's instance. The riders share
    // its draw transform, so they move with the mount.
    KesTransform* shared = instances.back()->drawTransform;
    KesVector centre(models[Mount]->center);
    for (int rider : {Rider1, Rider2}) {
        auto instance = std::make_unique<KesInstance>(models[rider], shared);
        // The riders are re-centred on the mount's centre, so all three turn about the same point.
        models[rider]->setCenter(centre);
        models[rider]->instances.push_back(instance.get());
        instances.push_back(std::move(instance));
    }
}

void ModelGallery::clearCopies()
{
    for (KesObject* m : models) {
        m->instances.clear();
        m->placedObjects.clear();
        m->actionObjects.clear();
    }
    instances.clear();
    placed.clear();
    collectibles.clear();
}

KesMaterial* ModelGallery::material(const char* name)
{
    // The search runs newest first, so a later material with the same name wins. nullptr means no
    // match.
    for (auto it = materials.rbegin(); it != materials.rend(); ++it) {
        if (std::strcmp((*it)->getName(), name) == 0) {
            return *it;
        }
    }
    return nullptr;
}

void ModelGallery::widenWithModel(const KesObject& object, const float* matrix, float lo[3], float hi[3],
                                  bool& any) const
{
    KesMatrix placement;
    placement.set(matrix);
    // The model's centre is shifted to the origin before the placement matrix is applied.
    placement.translate(-object.center[0], -object.center[1], -object.center[2]);
    for (int corner = 0; corner < 8; ++corner) {
        // The corner index bits choose min or max per axis. For example, 5 (binary 101) takes max
        // x, min y and max z.
        float p[3] = {corner & 1 ? object.bboxMax[0] : object.bboxMin[0],
                      corner & 2 ? object.bboxMax[1] : object.bboxMin[1],
                      corner & 4 ? object.bboxMax[2] : object.bboxMin[2]};
        placement.transformPoint(p);
        for (int k = 0; k < 3; ++k) {
            // The first point replaces the zero-initialised bounds instead of being merged with
            // them.
            lo[k] = any ? std::min(lo[k], p[k]) : p[k];
            hi[k] = any ? std::max(hi[k], p[k]) : p[k];
        }
        any = true;
    }
}

void ModelGallery::fitCamera(int size)
{
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};
    bool any = false;
    for (const auto& instance : instances) {
        widenWithModel(*instance->owner, instance->drawTransform->composedMatrix, lo, hi, any);
    }
    for (const auto& copy : placed) {
        widenWithModel(*copy->model, copy->transform.composedMatrix, lo, hi, any);
    }
    for (const auto& copy : collectibles) {
        widenWithModel(*copy->model, copy->transform.composedMatrix, lo, hi, any);
    }
    float centre[3];
    float radius = 0.0f;
    for (int k = 0; k < 3; ++k) {
        centre[k] = (lo[k] + hi[k]) * 0.5f;
        radius += (hi[k] - lo[k]) * (hi[k] - lo[k]) * 0.25f;
    }
    // The radius is half the box diagonal, never less than 1. With no copies at all, the box
    // collapses to the origin and the radius becomes 1.
    radius = std::max(std::sqrt(radius), 1.0f);
    // This distance fits the bounding sphere inside the 45° view with 2% to spare. For example, a
    // radius of 2 gives 2 / sin 22.5° × 1.02, about 5.33.
    float distance = radius / std::sin(kFieldOfView * 0.5f * kPi / 180.0f) * 1.02f;
    float dirLength = std::sqrt(kViewDirection[0] * kViewDirection[0] + kViewDirection[1] * kViewDirection[1] +
                                kViewDirection[2] * kViewDirection[2]);

    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The clip planes bracket the sphere with room to spare. For the radius 2 example, that gives
    // near max(5.33 − 3, 0.5) = 2.33 and far 8.33.
    gluPerspective(kFieldOfView, 1.0, std::max(distance - radius * 1.5f, 0.5f), distance + radius * 1.5f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(centre[0] + kViewDirection[0] / dirLength * distance,
              centre[1] + kViewDirection[1] / dirLength * distance,
              centre[2] + kViewDirection[2] / dirLength * distance, centre[0], centre[1], centre[2], 0, 1, 0);
    // The light is set after the view matrix, so its direction is fixed in world space.
    glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
}

void ModelGallery::drawBatches(Pass pass)
{
    // As the race frame draws them: every texture batch, then every
    // material batch with texturing off.
    glEnable(GL_LIGHTING);
    if (pass != Pass::UntexturedOnly) {
        for (KesTextureBatch* batch : textureBatches) {
            batch->draw();
        }
    }
    // Texture coordinates and texturing are turned off between the passes, so material batches
    // draw untextured even when the texture pass was skipped.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    if (pass != Pass::TexturedOnly) {
        for (KesMaterialBatch* batch : materialBatches) {
            batch->draw();
        }
    }
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    // This runs after the batches have bound their own arrays, and marks the binding state as
    // invalid for whatever draws next.
    invalidateBufferBinding();
}

GalleryPicture ModelGallery::render(Pass pass, int size)
{
    setViewerDrawingState();
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fitCamera(size);
    drawBatches(pass);
    // Waits for drawing to finish before the pixels are read.
    glFinish();

    GalleryPicture picture = readBackBuffer(size, size);
    // The clear colour goes back to black so later clears elsewhere don't use the gallery
    // background.
    glClearColor(0, 0, 0, 0);
    return picture;
}

GalleryPicture readBackBuffer(int width, int height)
{
    GalleryPicture picture;
    picture.width = width;
    picture.height = height;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 3);
    // An alignment of 1 avoids row padding, since width × 3 bytes need not be a multiple of 4. For
    // example, 101 pixels gives 303 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    picture.rgb.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        // OpenGL returns rows bottom-up, so each row is copied to its mirrored position to produce
        // top-down order.
        std::memcpy(&picture.rgb[y * row], &bottomUp[(height - 1 - y) * row], row);
    }
    return picture;
}
