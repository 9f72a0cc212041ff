/*
 * Loads the game in numbered steps, one per call to loadStep, so that a progress screen can be
 * drawn between steps. loadStep runs the step numbered by loadingStep through runLoadingStep,
 * advances the counter and redraws the bar, and switches state to Menu once the counter reaches
 * kLoadingSteps. The steps depend on each other's results: makeModels fills models before any
 * loadModelNumber, the world needs the loaded models, makePlayers needs the world, and aimCameras
 * needs both the cameras and the players. kModelFiles and kSoundFiles map each model index and
 * each sound slot to its file.
 */
#include "KesGame.h"

#include "KesCamera.h"
#include "KesInstance.h"
#include "KesModelRole.h"
#include "KesObject.h"
#include "KesSoundBuffer.h"
#include "KesTextureAnimation.h"
#include "KesTextureBatch.h"
#include "KesWorld.h"
#include "Platform.h"
#include "Window.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// One entry per model index: the path, and whether loadModelNumber loads it with load3ds (true) or
// load (false).
struct ModelFile {
    const char* path;
    bool animated;  // animated models keep their keyframes; the others are baked
};

// The ten models by their index in KesGame::models.
const ModelFile kModelFiles[10] = {
    {"data/models/cow_without_ht.3DS", true},
    {"saule_end_2.3DS", false},
    {"data/models/booze.3DS", false},
    {"data/models/saeule.3DS", false},
    {"data/models/tree.3DS", false},
    {"data/models/ork_3_anim.3DS", true},
    {"data/models/ork_2_anim.3DS", true},
    {"data/models/root_1.3DS", false},
    {"data/models/mushrooms_1.3DS", false},
    {"data/models/reduced_ghost.3DS", true},
};

// One entry per sound: the sounds slot it fills, and whether that slot is set to loop.
struct SoundFile {
    const char* path;
    GameSound slot;
    bool looping;
};

// loadSoundsAndMusic loads these in table order. The looping entries are the snore and the speed,
// ice and grass loops, whose gains groundContact adjusts.
const SoundFile kSoundFiles[12] = {
    {".\\data\\sounds\\snore.wav", Snore, true},
    {".\\data\\sounds\\horn.wav", Horn, false},
    {".\\data\\sounds\\win.wav", Win, false},
    {".\\data\\sounds\\lost.wav", Lost, false},
    {".\\data\\sounds\\start.wav", Start, false},
    {".\\data\\sounds\\lose.wav", Lose, false},
    {".\\data\\sounds\\grass.wav", GrassLoop, true},
    {".\\data\\sounds\\pfferp.wav", Pickup, false},
    {".\\data\\sounds\\speed.wav", SpeedLoop, true},
    {".\\data\\sounds\\ice.wav", IceLoop, true},
    {".\\data\\sounds\\heya.wav", Praise, false},
    {".\\data\\sounds\\jump.wav", Jump, false},
};

}  // namespace

// GL texture name of the beer shadow, set in step 18 and bound by drawRaceView before the beers
// are drawn; 0 until then.
GLuint gBeerShadowTexture = 0;

void KesGame::loadStep()
{
    // Once the counter reaches kLoadingSteps, each further call still advances it and redraws the
    // screen.
    if (loadingStep >= kLoadingSteps)
        state = Menu;
    else
        runLoadingStep(loadingStep);
    // Advanced after the step, so the bar drawn next counts the finished step.
    loadingStep += 1;
    drawProgressScreen();
}

void KesGame::runLoadingStep(int step)
{
    switch (step) {
    case 0:
        // Loaded first so that every later step's progress screen can show it. drawProgressScreen
        // binds it only when the index lies inside textures.
        loadScreenTexture = addTexture("data/textures/load_screen.bmp", &textures);
        break;
    case 1:
        loadSoundsAndMusic();
        break;
    case 2:
        // Input and frame-timer state is cleared before the first model is loaded.
        mouseX = mouseY = 0;
        lastFrameTime = 0;
        lightList = 0;
        for (bool& key : keys)
            key = false;
        // Must run before any loadModelNumber, because it supplies the empty objects those calls
        // fill by index.
        makeModels();
        printProgress("object_1 ....\n");
        loadModelNumber(1);
        break;
    // Models load one per step (two in step 9) in a fixed order that differs from their index
    // order; each step first prints the index it loads.
    case 3: printProgress("object_3 ....\n"); loadModelNumber(3); break;
    case 4: printProgress("object_0 ....\n"); loadModelNumber(0); break;
    case 5: printProgress("object_6 ....\n"); loadModelNumber(6); break;
    case 6: printProgress("object_4 ....\n"); loadModelNumber(4); break;
    case 7: printProgress("object_2 ....\n"); loadModelNumber(2); break;
    case 8: printProgress("object_7 ....\n"); loadModelNumber(7); break;
    case 9:
        printProgress("object_8 ....\n");
        loadModelNumber(8);
        printProgress("object_9 ....\n");
        loadModelNumber(9);
        break;
    case 10: printProgress("object_5 ....\n"); loadModelNumber(5); break;
    case 11:
        // Edge lists of the models that cast shadow volumes: the mount and
        // its two riders.
        printProgress("calcBrothers ....\n");
        // The mount and both riders are loaded by step 10, so their edge lists can be built here.
        models[KesModelRole::Mount]->calcBrothers();
        models[KesModelRole::Rider1]->calcBrothers();
        models[KesModelRole::Rider2]->calcBrothers();
        break;
    case 12:
        font = std::make_unique<KesFont>("data/textures/Font.tga", "data/textures/Font_mask.bmp");
        break;
    case 13:
        printProgress("world ....\n");
        // The world receives the fully loaded models; makePlayers in step 15 places mounts through
        // it.
        world = new KesWorld("data/maps/twin_paths.rgb", &textures, textureBatches, materialBatches, materials, models);
        break;
    case 14:
        sky = std::make_unique<KesSkyBox>("data/textures/sky3/", &textures);
        cameras[0] = std::make_unique<KesCamera>();
        cameras[1] = std::make_unique<KesCamera>();
        break;
    case 15:
        // Needs the world from step 13. Step 16 then reads mount(0) and mount(1), which exist only
        // after this call.
        makePlayers();
        break;
    case 16:
        // The course's recording file holds one line from here on; the first
        // ghost race empties it again.
        recorder.setFile("data/maps/twin_paths.rgb");
        // The first frame is the draw transform that makePlayers placed at the start.
        recorder.appendFrame(0.0f, *mount(0)->drawTransform);
        ghost.load("data/maps/twin_paths1.rgb");
        aimCameras();
        snow = std::make_unique<KesParticleSystem>("data/textures/snowflake.bmp", &textures);
        printProgress("beers ....\n");
        beers.add(models[KesModelRole::Beer], "data/maps/twin_paths_beer.txt", world, &beerShadowLight);
        // Sets lightDirection, which step 19 bakes into the terrain shadows, and resets racePhase
        // to 0.
        setUpLight();
        // The first landing's jump grade is measured from the start position.
        lastContactPosition[0] = mount(0)->transform.getTranslation();
        break;
    case 17:
        setUpPointSprites();
        // Seeds std::rand with the current whole seconds.
        std::srand(unsigned(currentSeconds()));
        break;
    case 18:
        printProgress("createShadowTexture ....\n");
        gBeerShadowTexture = beerShadowTexture();
        beers.buildVertexBuffer();
        printProgress("projection ....\n");
        break;
    case 19:
        bakeWorldShadows(&lightDirection);
        printProgress("scene loaded ....\n");
        break;
    case 20:
        setTextureList(&textures);
        eyeAnimation.reset(loadTextureAnimation("data/textures/auge.txt"));
        break;
    case 21:
        loadHudTextures(&textures, font.get());
        break;
    default:
        break;
    }
}

GLuint KesGame::beerShadowTexture()
{
    return models[KesModelRole::Beer]->createShadowTexture();
}

void KesGame::bakeWorldShadows(KesVector* light)
{
    // Without a world this does nothing.
    if (world != nullptr)
        world->createTerrainShadowTexture(models, light, "data/maps/twin_paths.rgb");
}

void KesGame::loadSoundsAndMusic()
{
    ghostMode = false;
    lastContactTime = 0;
    // Audio is initialised before the first buffer loads.
    KesSoundBuffer::initAudio();
    for (const SoundFile& file : kSoundFiles) {
        KesSoundBuffer buffer;
        // Each file is decoded into a buffer local to its iteration and handed to its slot through
        // init.
        buffer.load(file.path);
        sounds[file.slot].init(buffer);
        if (file.looping)
            sounds[file.slot].setLooping(true);
    }
    openMusic();
    KesTextureBatch::setTextureList(&textures);
}

// Without its music the game cannot go on: the reason goes to "err.txt" and
// standard error, and the program ends.
void KesGame::openMusic()
{
    try {
        // Failures arrive as thrown std::string values, which the handler below catches.
        menuMusic.open(".\\data\\music\\01.ogg");
        menuMusic.setVolume(0.5f);
        raceMusic.open("02.ogg");
        raceMusic.setVolume(0.5f);
    } catch (const std::string& reason) {
        appendErrorLog("Error KesGame::loadStep \n", "\t%s\n", reason.c_str());
        std::fprintf(stderr, "%s\n", reason.c_str());
        std::exit(1);
    }
}

void KesGame::makeModels()
{
    // Appends one empty object per role, so the indices match kModelFiles only when models starts
    // out empty.
    for (int i = 0; i < KesModelRole::ModelCount; ++i)
        models.push_back(new KesObject());
}

void KesGame::loadModelNumber(int index)
{
    // index must lie within 0 to 9, the bounds of kModelFiles.
    const ModelFile& file = kModelFiles[index];
    KesObject* model = models[index];
    if (file.animated)
        model->load3ds(file.path, &textures, textureBatches, materialBatches, materials);
    else
        model->load(file.path, &textures, textureBatches, materialBatches, materials);
}

// Each player is a mount carrying two riders that share its draw transform,
// so placing the mount's places the whole figure.
void KesGame::makePlayers()
{
    // For each player, the mount instance goes into players and into the mount model's instances
    // first. mount(player) reads instances[player], so player 0's mount must be pushed before
    // player 1's.
    KesObject* mountModel = models[KesModelRole::Mount];
    for (int player = 0; player < 2; ++player) {
        KesInstance* mountInstance = new KesInstance(mountModel);
        players.emplace_back(mountInstance);
        mountModel->instances.push_back(mountInstance);
        for (KesModelRole::Role riderModel : {KesModelRole::Rider1, KesModelRole::Rider2}) {
            KesInstance* rider = new KesInstance(models[riderModel], mountInstance->drawTransform);
            players.emplace_back(rider);
            models[riderModel]->instances.push_back(rider);
            // The riders' centre is taken from the mount's centre, and only once, on player 0's
            // pass.
            if (player == 0)
                models[riderModel]->setCenter(KesVector(mountModel->center));
        }
        // The draw transform is scaled before placing. placeAtStart then sets the physics
        // transform, and the draw transform copies its translation and turns to its direction.
        mountInstance->drawTransform->scaleBy(0.08f);
        world->placeAtStart(mountInstance);
        mountInstance->drawTransform->setTranslation(mountInstance->transform.getTranslation());
        mountInstance->drawTransform->alignTo(mountInstance->direction);
    }
}

void KesGame::aimCameras()
{
    cameras[0]->setTarget(mount(0));
    cameras[1]->setTarget(mount(1));
}

void KesGame::setUpLight()
{
    // (0, 1, -1) normalised gives about (0, 0.707, -0.707).
    lightDirection.set(0.0f, 1.0f, -1.0f);
    lightDirection.normalize();
    lightList = glGenLists(1);
    lightPosition[0] = lightDirection.x;
    lightPosition[1] = lightDirection.y;
    lightPosition[2] = lightDirection.z;
    // With w = 0, OpenGL treats light 0 as a directional light.
    lightPosition[3] = 0.0f;
    racePhase = 0;
    // Compiled into a display list so that drawRaceView can replay the light position with
    // glCallList after each camera has been set.
    glNewList(lightList, GL_COMPILE);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEndList();
}

// The loading picture with a blue bar below it that grows by one step.
void KesGame::drawProgressScreen()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (loadScreenTexture >= 0 && loadScreenTexture < int(textures.size()))
        textures[loadScreenTexture]->bind();
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    // The 4 by 4 picture quad sits 8 units in front of the eye, spanning x from -2 to 2.
    glTranslatef(0.0f, 0.0f, -8.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(-2.0f, -2.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(2.0f, -2.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(2.0f, 2.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(-2.0f, 2.0f, 0.0f);
    glEnd();
    // Texturing goes off so the bar is plain blue; it comes back on below, together with lighting.
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 0.0f, 1.0f);
    // The bar always starts at x = -2. At loadingStep 11 barEnd is 1, and at 22 it reaches 2, the
    // picture's right edge.
    const float barEnd = float(loadingStep) / 11.0f;
    glBegin(GL_QUADS);
    glVertex3f(-2.0f, -2.5f, 0.0f);
    glVertex3f(barEnd, -2.5f, 0.0f);
    glVertex3f(barEnd, -2.2f, 0.0f);
    glVertex3f(-2.0f, -2.2f, 0.0f);
    glEnd();
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}
