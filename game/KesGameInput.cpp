#include "KesGame.h"

#include "KesCamera.h"
#include "KesInstance.h"
#include "KesKeyCode.h"
#include "KesModelRole.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesScreens.h"
#include "KesSoundBuffer.h"
#include "KesTexture.h"
#include "KesWorld.h"
#include "Platform.h"

#include <GL/freeglut.h>

#include <cstdlib>

bool gShowShadowVolumes = false;
bool gShowDebugText = false;
bool gWireframe = false;
bool gFilterNearestNext = false;
bool gMipmapsOffNext = false;
int gTerrainWireframe = 0;
bool gHonkAllowed[2] = {true, true};
bool gHonkPending[2] = {false, false};
float gHonkDelay[2] = {0.0f, 0.0f};

namespace {

// The rider pictures of a player: the first rider shows the brake pose
// (clip 0) while the brake is held and clip 1 after it; t plays clip 2.
void playRiderClip(const std::vector<KesObject*>& models, KesModelRole::Role riderModel, int player,
                   unsigned int clip)
{
    models[riderModel]->instances[size_t(player)]->playAnimation(clip);
}

}  // namespace

void KesGame::keyDown(int code)
{
    if (code < 0 || code > 255)
        return;
    // The keyboard's auto-repeat: a key acts once, when it goes down. So a
    // key held across the end of a race types nothing into the name.
    if (keys[code])
        return;
    keys[code] = true;
    pressLatched[code] = true;
    switch (code) {
    case KesKey::H: gShowShadowVolumes = !gShowShadowVolumes; break;
    case KesKey::F2: gShowDebugText = !gShowDebugText; break;
    case KesKey::F3: gWireframe = !gWireframe; break;
    case KesKey::F4: toggleTextureFilter(); break;
    case KesKey::F5: toggleMipmaps(); break;
    default: break;
    }
    if (state == Race || state == SplitRace)
        raceKey(code);
    if (state == NameEntry)
        typeNameCharacter(code);
}

// Keys that act at once in a race; steering, speed and jumps are polled by
// the race rules. The music volume stays within 0 to 1 (setVolume).
void KesGame::raceKey(int code)
{
    switch (code) {
    case KesKey::K: beers.writePlacement(models[KesModelRole::Beer], models[KesModelRole::Mount]); break;
    case KesKey::Plus: raceMusic.setVolume(raceMusic.getVolume() * 1.33f); break;
    case KesKey::Minus: raceMusic.setVolume(raceMusic.getVolume() * 0.33f); break;
    case KesKey::S: playRiderClip(models, KesModelRole::Rider1, 0, 0); break;
    case KesKey::Digit5: playRiderClip(models, KesModelRole::Rider1, 1, 0); break;
    case KesKey::T: playRiderClip(models, KesModelRole::Rider1, 0, 2); break;
    case KesKey::Y:
        if ((honkLockout < 0.0f && gHonkAllowed[0]) || state == Race)
            honk(0);
        break;
    case KesKey::Delete:
        if (honkLockout < 0.0f && gHonkAllowed[1])
            honk(1);
        break;
    case KesKey::N:
        // Back to the start, for trying a stretch of the course again.
        world->placeAtStart(mount(0));
        mount(0)->speed = 10.0f;
        lastFrameTime = microTime();
        landHere(0);
        break;
    default: break;
    }
}

void KesGame::honk(int player)
{
    playRiderClip(models, KesModelRole::Rider2, player, 1);
    playRiderClip(models, KesModelRole::Rider1, player, 3);
    sounds[Horn].play();
    gHonkAllowed[player] = false;
    gHonkPending[player] = true;
    gHonkDelay[player] = 8.0f;
}

// A honk belongs to the race it was given in: one still pending when that
// race ends (or the next starts) never lands.
void dropPendingHonks()
{
    for (int player = 0; player < 2; ++player) {
        gHonkPending[player] = false;
        gHonkDelay[player] = 0.0f;
    }
}

// Start-up already chose linear filtering with mipmaps, so the first press
// of F4 or F5 keeps the settings and the second one switches.
void KesGame::toggleTextureFilter()
{
    if (gFilterNearestNext)
        setTextureFilterNearest();
    else
        setTextureFilterLinear();
    gFilterNearestNext = !gFilterNearestNext;
}

void KesGame::toggleMipmaps()
{
    if (gMipmapsOffNext)
        disableMipmaps();
    else
        enableMipmaps();
    gMipmapsOffNext = !gMipmapsOffNext;
}

void KesGame::typeNameCharacter(int code)
{
    if (code == KesKey::Backspace) {
        if (!playerName.empty())
            playerName.pop_back();
    } else if (code >= 32 && code <= 126 && playerName.size() < 8) {
        playerName.push_back(char(code));
    }
}

bool KesGame::keyDownForUpdate(int code) const
{
    return keys[code] || pressLatched[code];
}

void KesGame::forgetReadPresses()
{
    for (bool& latched : pressLatched)
        latched = false;
}

void KesGame::keyUp(int code)
{
    if (code < 0 || code > 255)
        return;
    keys[code] = false;
    if (state == Race || state == SplitRace) {
        if (code == KesKey::S)
            playRiderClip(models, KesModelRole::Rider1, 0, 1);
        else if (code == KesKey::Digit5)
            playRiderClip(models, KesModelRole::Rider1, 1, 1);
    }
}

// Escape: release what loading has made so far (nothing before step 1).
// Every source goes before the device is closed, so that OpenAL finds
// nothing left open at exit.
void KesGame::quit()
{
    recorder.close();
    for (int slot = Pickup; slot <= Praise; ++slot)
        sounds[slot].release();
    raceMusic.setVolume(0.0f);
    raceMusic.close();
    for (KesSoundSource& sound : sounds)
        sound.release();
    menuMusic.close();
    KesSoundBuffer::closeAudio();
}

void KesGame::mouseButton(int button, int buttonState)
{
    const bool leftRelease = button == 0 && buttonState == 1;
    const int x = mouseX;
    const int y = 600 - mouseY;
    if (state == Menu && leftRelease) {
        if (const KesScreens::MenuItem* item = KesScreens::menuItemAt(x, y))
            menuAction(item->action);
    } else if (state == Race && button == 1) {
        // Held down, the middle button shows the terrain as lines.
        world->wireframe = !world->wireframe;
        gTerrainWireframe = 1 - gTerrainWireframe;
    } else if (state == Highscores && leftRelease) {
        if (x > 50 && x < 600 && y > 50 && y < 120) {
            state = Menu;
            resetRaceScreens();
        }
    } else if (state == NameEntry && leftRelease) {
        if (x > 50 && x < 600 && y > 50 && y < 120) {
            // A row whose save failed stays in the table: every save writes
            // the whole table, so the next one that succeeds keeps it too.
            highscores.add(static_cast<int>(score), playerName);
            highscores.save();
            state = Highscores;
        }
    }
}

void KesGame::menuAction(KesScreens::MenuAction action)
{
    switch (action) {
    case KesScreens::MenuAction::SingleGame: startSingleRace(); break;
    case KesScreens::MenuAction::GhostGame: startGhostRace(); break;
    case KesScreens::MenuAction::SplitGame: startSplitRace(); break;
    case KesScreens::MenuAction::Highscores: state = Highscores; break;
    case KesScreens::MenuAction::Quit: std::exit(0);  // at once: nothing is released
    }
}

void KesGame::resetPlayer(int player)
{
    KesInstance* m = mount(player);
    m->racing = false;
    m->started = false;
    m->knockedOut = false;
    m->speed = 10.0f;
    // Not normalised: the first gravity step of the race makes it a unit heading.
    m->direction.set(-1.0f, 0.0f, 1.0f);
    m->drawTransform->setTranslation(m->transform.getTranslation());
    landHere(player);
}

// The next landing is measured from here, not from where the rider last
// touched the ground before it was put here.
void KesGame::landHere(int player)
{
    lastContactPosition[player] = mount(player)->transform.getTranslation();
}

void KesGame::startSingleRace()
{
    dropPendingHonks();
    state = Race;
    huds[0].reset();
    ghostMode = false;
    racePhase = 0;
    beginOnePlayerRace();
}

// The ghost file is read anew each time, so a run won in the last ghost race
// is the one raced against now. The HUD keeps what the menu left.
void KesGame::startGhostRace()
{
    dropPendingHonks();
    state = Race;
    ghostMode = true;
    ghost.load("data/maps/twin_paths1.rgb");
    recorder.clear();
    racePhase = 0;
    beginOnePlayerRace();
}

void KesGame::startSplitRace()
{
    dropPendingHonks();
    state = SplitRace;
    gHonkAllowed[0] = gHonkAllowed[1] = true;
    honkLockout = 30.0f;
    racePhase = 0;
    startCountdownAndMusic();
    world->placeAtStart(mount(0));
    mount(0)->transform.translate(15.0f, 0.0f, 0.0f);
    resetPlayer(0);
    world->placeAtStart(mount(1));
    mount(1)->transform.translate(-15.0f, 0.0f, 0.0f);
    resetPlayer(1);
    resetNearFlags();
    cameras[0]->follow(world);
    cameras[1]->follow(world);
}

void KesGame::beginOnePlayerRace()
{
    startCountdownAndMusic();
    world->placeAtStart(mount(0));
    resetPlayer(0);
    resetNearFlags();
    // The first race frame draws before its update moves the camera.
    cameras[0]->follow(world);
}

void KesGame::startCountdownAndMusic()
{
    sounds[Start].play();
    lastFrameTime = microTime();
    deadline[0] = lastFrameTime + 1000000;  // the first countdown step
    raceMusic.setVolume(0.5f);
    glutSetCursor(GLUT_CURSOR_NONE);
    raceMusic.start();
}

// Every scenery copy counts as near again until the race says otherwise.
void KesGame::resetNearFlags()
{
    for (KesObject* model : models)
        for (KesPlacedObject* copy : model->placedObjects)
            copy->resetNear();
}
