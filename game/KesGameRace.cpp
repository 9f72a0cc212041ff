// Race frames: draw the state the last update left (camera, sky, models,
// terrain, snow, HUD), then run the one-player rules for this frame.

#include "KesCamera.h"
#include "KesGame.h"
#include "KesBufferBinding.h"
#include "KesInstance.h"
#include "KesMaterialBatch.h"
#include "KesObject.h"
#include "KesParticleSystem.h"
#include "KesRaceRules.h"
#include "KesShadowPass.h"
#include "KesSkyBox.h"
#include "KesTextureBatch.h"
#include "KesViewCulling.h"
#include "KesWorld.h"
#include "Platform.h"
#include "Window.h"

#include <GL/glew.h>
#include <GL/glu.h>

using namespace KesRaceRules;

namespace {

const float kCountdownColours[6] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};  // green to red
const float kBeerColours[6] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};       // blue to yellow
const float kWinColour[3] = {0.0f, 1.0f, 0.0f};
const int64_t kCountdownStepTime = 700000;
const int64_t kRaceTime = 15000000;
const int64_t kBeerTime = 5000000;

void eyeOf(const KesCamera& camera, float out[3])
{
    const KesVector& eye = camera.position();
    out[0] = eye.x;
    out[1] = eye.y;
    out[2] = eye.z;
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing

void KesGame::raceFrame()
{
    KesCamera& camera = *cameras[0];
    camera.look();
    float eye[3];
    eyeOf(camera, eye);
    glCallList(lightList);
    glEnable(GL_LIGHTING);
    drawBatches();
    if (gTerrainWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    world->render();
    // The sky after the opaque scene: the same picture, but it only shades
    // the pixels the course leaves empty (on a software renderer a sky under
    // the course costs as much as a fifth of the frame).
    sky->draw(eye);
    glBindTexture(GL_TEXTURE_2D, gBeerShadowTexture);
    beers.draw();
    // Over the scene, under the riders' shadows.
    if (ghostMode)
        models[9]->drawHighlight(&ghost);
    drawShadowVolumes();
    KesVector view = camera.direction();
    KesVector up = camera.up();
    snow->draw(&view, &up, &mount(0)->direction);
    racePassUpkeep();
    huds[0].draw();
    updateRace();
}

void KesGame::splitRaceFrame()
{
    const int width = gWindowWidth;
    const int height = gWindowHeight;
    Viewport halves[2];
    splitViewports(width, height, halves[0], halves[1]);
    if (gTerrainWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 2.666, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    for (int view = 0; view < 2; ++view) {
        if (view == 1) {
            glEnable(GL_TEXTURE_2D);
            glDisable(GL_BLEND);
            glEnable(GL_LIGHTING);
        }
        const Viewport& half = halves[view];
        glViewport(half.x, half.y, half.width, half.height);
        glLoadIdentity();
        KesCamera& camera = *cameras[view];
        camera.look();
        float eye[3];
        eyeOf(camera, eye);
        glCallList(lightList);
        glEnable(GL_LIGHTING);
        drawBatchesForView(view);
        world->render();
        sky->draw(eye);  // after the opaque scene, as in the one-player frame
        glBindTexture(GL_TEXTURE_2D, gBeerShadowTexture);
        beers.draw();
        drawShadowVolumes();
        KesVector direction = camera.direction();
        KesVector up = camera.up();
        snow->draw(&direction, &up, &mount(view)->direction);
        huds[view].drawSplit(view == 1);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 1.0, 2000.0);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, width, height);
    racePassUpkeep();
    updateSplitRace();
    if (gTerrainWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// The mount and its two riders of player 1, and of player 2 in a split race
// (each half shows both players' shadows). The one-pass form leaves face
// culling off; lighting and texturing come back as they were.
void KesGame::drawShadowVolumes()
{
    std::vector<KesShadowCaster> casters;
    const unsigned int players = state == SplitRace ? 2 : 1;
    for (unsigned int player = 0; player < players; ++player)
        for (size_t model : {0, 5, 6})
            casters.push_back({models[model], player});
    // The pass is cut to where the volumes meet what can be seen; the ground
    // hides what lies under it unless it is drawn as lines.
    KesHiddenBox hidden;
    if (scissorShadowPass && world != nullptr && !gWireframe && gTerrainWireframe == 0)
        hidden = [this](const float* eye, const float* low, const float* high) {
            return world->hidesUnderGround(eye, low, high);
        };
    drawStencilShadowPass(casters, lightDirection, gShowShadowVolumes, &hidden);
}

void KesGame::drawBatches()
{
    glEnable(GL_LIGHTING);
    if (cullCopiesOutsideView)
        markCopiesInView(models, KesViewFrustum::fromGl());
    for (KesTextureBatch* batch : textureBatches)
        batch->draw();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    for (KesMaterialBatch* batch : materialBatches)
        batch->draw();
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    invalidateBufferBinding();
    if (cullCopiesOutsideView)
        markAllCopiesInView(models);
}

void KesGame::drawBatchesForView(int view)
{
    glEnable(GL_LIGHTING);
    if (cullCopiesOutsideView)
        markCopiesInView(models, KesViewFrustum::fromGl());
    for (KesTextureBatch* batch : textureBatches)
        batch->draw(view);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    for (KesMaterialBatch* batch : materialBatches)
        batch->draw(view);
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    invalidateBufferBinding();
    if (cullCopiesOutsideView)
        markAllCopiesInView(models);
}

// Every race frame keeps the race music going; the snoring loop is started
// by the first race frame of the program only (its playing record stays).
void KesGame::racePassUpkeep()
{
    if (!raceMusic.isPlaying())
        raceMusic.start();
    if (!sounds[Snore].isPlaying())
        sounds[Snore].play();
    raceMusic.update();
}

// ---------------------------------------------------------------------------
// The one-player rules

void KesGame::updateRace()
{
    const int64_t now = microTime();
    const float dt = frameStep(now, lastFrameTime);
    lastFrameTime = now;
    cameras[0]->setMouseOrbit(float(mouseX), float(mouseY));
    KesInstance* player = mount(0);
    if (player->racing)
        raceUpdate(now, dt);
    else if (player->started)
        afterRaceUpdate(dt);
    else
        countdownUpdate(now);
    messages.update(*font);
    collectBeers();
    forgetReadPresses();
}

void KesGame::countdownUpdate(int64_t now)
{
    const CountdownStep step = countdownStep(racePhase, deadline[0], now);
    if (step.nextDeadline)
        deadline[0] = now + kCountdownStepTime;
    if (step.go) {
        mount(0)->started = true;
        mount(0)->racing = true;
        deadline[0] = now + kRaceTime;
    }
    racePhase = step.nextPhase;
    if (step.message)
        messages.add(350, 350, 300, 600, 80, 60, kCountdownColours, 8, "%s", step.message);
    cameras[0]->follow(world);
}

void KesGame::raceUpdate(int64_t now, float dt)
{
    KesInstance* player = mount(0);
    const int lean = playerKeys(0, dt);
    if (gGravityOn)
        player->applyGravity(7.0f * dt);
    float position[3];
    KesVector at = player->transform.getTranslation();
    position[0] = at.x;
    position[1] = at.y;
    position[2] = at.z;
    float grass = 0.0f;
    float ice = 0.0f;
    world->getGrassIce(position, &grass, &ice);
    snow->update(7.0f * dt, grass, ice);
    for (KesObject* model : models)
        for (KesInstance* instance : model->instances)
            instance->updateAnimation(dt);

    const PlayerMove moved = movePlayer(0, dt);
    takeOff(0, moved.contact);
    if (moved.contact)
        groundContact(0, now);
    else
        flight(0, now);
    const float energyChange = sceneryTest(0);
    placeFigure(0);

    if (huds[0].update(secondsLeft(deadline[0], now), energyChange, player->speed)) {
        silenceRace();
        sounds[Lose].play();
        player->racing = false;
        player->knockedOut = true;
        huds[0].setLost();
        racePhase = int(RacePhase::Lost);
    }
    leanFigure(0, lean);
    if (ghostMode)
        ghostRaceStep(dt, moved.finish);

    switch (RacePhase(racePhase)) {
    case RacePhase::Running:
        switch (runningOutcome(secondsLeft(deadline[0], now), moved.finish)) {
        case RunningOutcome::WonWithText:
            // Shown in this frame only: the next update leaves the race.
            font->print(100, 500, 80, kWinColour, "You Win!");
            [[fallthrough]];
        case RunningOutcome::Won:
            raceMusic.setVolume(0.0f);
            menuMusic.unqueueAll();
            racePhase = int(RacePhase::Won);
            break;
        case RunningOutcome::OutOfTime:
            sounds[Lost].play();
            player->racing = false;
            huds[0].setLost();
            racePhase = int(RacePhase::Lost);
            silenceRace();
            break;
        case RunningOutcome::GoOn:
            break;
        }
        break;
    case RacePhase::Won: {
        resetRaceScreens();
        const int left = secondsLeft(deadline[0], now);
        silenceRace();
        if (highscores.placeOf(left) > 0) {
            score = (deadline[0] - now) / 1000000;
            sounds[Win].play();
            state = NameEntry;
        } else {
            state = Highscores;
        }
        break;
    }
    case RacePhase::Lost:
    case RacePhase::WonAgainstGhost:
        break;
    }
    cameras[0]->follow(world);
}

void KesGame::afterRaceUpdate(float dt)
{
    KesInstance* player = mount(0);
    if (player->knockedOut)
        knockOutSpray(0);
    else if (player->speed > 0.0f)
        coast(0, dt);
    if (keyDownForUpdate(32)) {
        state = Menu;
        resetRaceScreens();
    }
}

void KesGame::collectBeers()
{
    if (!beers.update(mount(0)->transform.getTranslation()))
        return;
    messages.add(350, 100, 300, 600, 20, 60, kBeerColours, 10, "+5");
    sounds[Pickup].play();
    deadline[0] += kBeerTime;
}

// Every end of a race runs this once: the race falls silent and its
// pending honks go with it.
void KesGame::silenceRace()
{
    dropPendingHonks();
    sounds[SpeedLoop].setGain(0.0f);
    sounds[GrassLoop].setGain(0.0f);
    sounds[IceLoop].setGain(0.0f);
    raceMusic.setVolume(0.0f);
    menuMusic.unqueueAll();
    sounds[Snore].setGain(0.0f);
}

// Both HUDs, every beer back in place, both cameras: the menu and the
// highscore table leave a race this way.
void KesGame::resetRaceScreens()
{
    huds[0].reset();
    huds[1].reset();
    beers.reset();
    cameras[0]->reset();
    cameras[1]->reset();
}
