// kes_world_viewer <game dir> <output dir>
// Renders the generated course the way a race frame draws it -- sky box,
// every model copy through the batches (the scenery the course places, and
// the figure at the start), terrain with the scenery's shadows baked in as
// the loading does, snow -- from a few fixed cameras, and writes one PNG per
// camera.

#include "KesInstance.h"
#include "KesObject.h"
#include "KesParticleSystem.h"
#include "KesPlacedObject.h"
#include "KesSkyBox.h"
#include "KesTexture.h"
#include "KesWorld.h"
#include "ModelGallery.h"
#include "PngWriter.h"
#include "ViewerWindow.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kWidth = 800;
const int kHeight = 600;
// The race frames' light: towards normalize(0, 1, -1), a directional light.
const float kLightPosition[4] = {0.0f, 0.70710678f, -0.70710678f, 0.0f};
const char* const kCoursePath = "data/maps/twin_paths.rgb";

struct Camera {
    const char* name;
    KesVector eye;
    KesVector target;
    float farPlane;  // the race uses 2000; the overview needs more
};

bool writeBackBuffer(const std::string& path)
{
    const GalleryPicture picture = readBackBuffer(kWidth, kHeight);
    return writePng(path, picture.width, picture.height, picture.rgb);
}

// The lowest point across the course at depth z: the valley floor the
// riders follow.
KesVector valleyFloor(const KesWorld& world, float z)
{
    const float left = 3.0f * world.cellSizeX;
    const float right = (world.columns - 4) * world.cellSizeX;
    KesVector best(left, world.getHeight(left, z), z);
    for (float x = left; x <= right; x += world.cellSizeX * 0.5f) {
        const float h = world.getHeight(x, z);
        if (h < best.y)
            best = KesVector(x, h, z);
    }
    return best;
}

// The mount with both riders, placed and turned as the loading places the
// players; its instance, or null when the mount did not load.
KesInstance* placeFigureAtStart(ModelGallery& gallery, KesWorld& world, const KesVector& heading)
{
    gallery.addFigure();
    KesObject* mount = gallery.model(ModelGallery::Mount);
    if (mount->instances.empty())
        return nullptr;
    KesInstance* player = mount->instances.back();
    player->drawTransform->scaleBy(0.08f);
    world.placeAtStart(player);
    player->drawTransform->setTranslation(player->transform.getTranslation());
    player->direction = heading;
    player->drawTransform->alignTo(heading);
    return player;
}

// The placed tree nearest to a point (the point itself when there is none).
KesVector nearestTree(ModelGallery& gallery, const KesVector& point)
{
    KesVector best = point;
    float bestDistance = -1.0f;
    for (const KesPlacedObject* copy : gallery.model(ModelGallery::Tree)->placedObjects) {
        const KesVector at = copy->transform.getTranslation();
        const float distance = (at.x - point.x) * (at.x - point.x) + (at.z - point.z) * (at.z - point.z);
        if (bestDistance < 0.0f || distance < bestDistance) {
            best = KesVector(at.x, copy->baseHeight, at.z);
            bestDistance = distance;
        }
    }
    return best;
}

// A short run of spray behind the figure, as the race throws it at speed.
void throwSnow(KesParticleSystem& snow, KesInstance& player)
{
    snow.update(0.35f, 0.0f, 0.0f);
    const KesVector position = player.drawTransform->getTranslation();
    const float at[3] = {position.x, position.y, position.z};
    for (int frame = 0; frame < 12; ++frame) {
        snow.emitSpray(at, &player.direction, 60.0f);
        snow.update(0.5f, 0.0f, 0.0f);
    }
}

void drawFrame(const Camera& camera, ModelGallery& gallery, KesWorld& world, KesSkyBox& sky,
               KesParticleSystem* snow)
{
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 1.0, camera.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    KesVector direction = camera.target - camera.eye;
    direction.normalize();
    // Looking nearly straight down, "up" is along the course.
    const KesVector worldUp = std::fabs(direction.y) > 0.95f ? KesVector(0.0f, 0.0f, 1.0f) : KesVector(0.0f, 1.0f, 0.0f);
    gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.target.x, camera.target.y, camera.target.z,
              worldUp.x, worldUp.y, worldUp.z);

    const float eye[3] = {camera.eye.x, camera.eye.y, camera.eye.z};
    sky.draw(eye);
    glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
    glEnable(GL_LIGHTING);
    gallery.drawBatches(ModelGallery::Pass::All);
    world.render();
    if (snow) {
        KesVector right = direction.cross(worldUp);
        right.normalize();
        KesVector up = right.cross(direction);
        snow->draw(&direction, &up);
    }
    glFinish();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string outDir;
    if (const int exitStatus = startViewer(argc, argv, kWidth, kHeight, "Kestrun course", outDir))
        return exitStatus;
    std::error_code failed;
    std::filesystem::create_directories(outDir, failed);
    setViewerDrawingState();
    setTextureFilterLinear();
    enableMipmaps();
    // Point sprites for the snow, as the window start-up finds them and the
    // loading sets them up.
    gPointSpritesSupported = glewIsSupported("GL_ARB_point_sprite GL_ARB_point_parameters");
    setUpPointSprites();

    int status = 0;
    ModelGallery gallery;
    if (gallery.loadGameModels() != 0) {
        std::fprintf(stderr, "some models did not load; see err.txt\n");
        status = 1;
    }
    KesWorld world(kCoursePath, gallery.textureList(), gallery.textureBatchList(), gallery.materialBatchList(),
                   gallery.materialList(), gallery.modelList());
    if (world.columns < 2 || world.rows < 2) {
        std::fprintf(stderr, "the course %s did not load; see err.txt\n", kCoursePath);
        return 1;
    }
    // The scenery's shadows on the terrain, baked along the race light.
    KesVector light(kLightPosition[0], kLightPosition[1], kLightPosition[2]);
    world.createTerrainShadowTexture(gallery.modelList(), &light);
    KesSkyBox sky("data/textures/sky3/", gallery.textureList());
    KesParticleSystem snow("data/textures/snowflake.bmp", gallery.textureList());

    const KesVector downhill(0.0f, 0.0f, 1.0f);
    KesInstance* player = placeFigureAtStart(gallery, world, downhill);
    const KesVector start(world.startPosition);
    const float length = (world.rows - 1) * world.cellSizeZ;
    const float width = (world.columns - 1) * world.cellSizeX;
    const KesVector midCourse = valleyFloor(world, length * 0.4f);
    const KesVector further = valleyFloor(world, length * 0.4f + 500.0f);
    const KesVector tree = nearestTree(gallery, midCourse);

    const Camera cameras[] = {
        // Behind and above the figure at the start, looking down the course.
        {"world_start", start + KesVector(0.0f, 25.0f, -80.0f), start + KesVector(0.0f, 0.0f, 150.0f), 2000.0f},
        // On the valley floor part way down, looking further along it.
        {"world_along", midCourse + KesVector(0.0f, 35.0f, 0.0f), further + KesVector(0.0f, 10.0f, 0.0f), 2000.0f},
        // High over the middle of the course, the start at the bottom.
        {"world_above", KesVector(width * 0.5f, 4300.0f, length * 0.5f - 900.0f),
         KesVector(width * 0.5f, 0.0f, length * 0.5f), 8000.0f},
        // Beside the figure at the start, with the snow it throws.
        {"world_snow", start + KesVector(-110.0f, 35.0f, 60.0f), start + KesVector(0.0f, 0.0f, 20.0f), 2000.0f},
        // Looking back up the course at a tree and the shadow the light
        // throws downhill from it.
        {"world_shadows", tree + KesVector(-160.0f, 170.0f, 420.0f), tree + KesVector(0.0f, 0.0f, 60.0f), 2000.0f},
    };
    for (const Camera& camera : cameras) {
        const bool withSnow = std::strcmp(camera.name, "world_snow") == 0 && player != nullptr;
        if (withSnow)
            throwSnow(snow, *player);
        drawFrame(camera, gallery, world, sky, withSnow ? &snow : nullptr);
        const std::string path = outDir + "/" + camera.name + ".png";
        if (!writeBackBuffer(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    gallery.clearCopies();
    return status;
}
