// Race frames: each draws the state the last update left (camera, sky,
// models, terrain, snow, HUD) for every view, then runs the rules of its race.
// One view is the whole window of a one-player race; the split race draws a
// view for each player, one above the other.

#include "KesCamera.h"
#include "KesGame.h"
#include "KesBufferBinding.h"
#include "KesInstance.h"
#include "KesMaterialBatch.h"
#include "KesModelRole.h"
#include "KesObject.h"
#include "KesParticleSystem.h"
#include "KesRaceRules.h"
#include "KesShadowPass.h"
#include "KesSkyBox.h"
#include "KesTextureBatch.h"
#include "KesViewCulling.h"
#include "KesWorld.h"
#include "Window.h"

#include <GL/glew.h>

using namespace KesRaceRules;

namespace {

void eyeOf(const KesCamera& camera, float out[3])
{
    toArray(camera.position(), out);
}

// Every texture batch, then every material batch; drawOne draws one batch of
// either kind. With culling on, only the copies in the current view are
// drawn, and every copy counts as in view again afterwards.
template <class DrawOne>
void drawBatchPasses(const std::vector<KesObject*>& models, bool cullCopiesOutsideView,
                     const std::vector<KesTextureBatch*>& textureBatches,
                     const std::vector<KesMaterialBatch*>& materialBatches, DrawOne drawOne)
{
    glEnable(GL_LIGHTING);
    if (cullCopiesOutsideView)
        markCopiesInView(models, KesViewFrustum::fromGl());
    for (KesTextureBatch* batch : textureBatches)
        drawOne(*batch);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    for (KesMaterialBatch* batch : materialBatches)
        drawOne(*batch);
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    invalidateBufferBinding();
    if (cullCopiesOutsideView)
        markAllCopiesInView(models);
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing

void KesGame::raceFrame()
{
    drawRaceView(0, false);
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
    setSplitRacePerspective();
    for (int view = 0; view < 2; ++view) {
        if (view == 1) {
            glEnable(GL_TEXTURE_2D);
            glDisable(GL_BLEND);
            glEnable(GL_LIGHTING);
        }
        const Viewport& half = halves[view];
        glViewport(half.x, half.y, half.width, half.height);
        glLoadIdentity();
        drawRaceView(view, true);
        huds[view].drawSplit(view == 1);
    }
    setRacePerspective();
    glViewport(0, 0, width, height);
    racePassUpkeep();
    updateSplitRace();
    if (gTerrainWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// The split race draws no ghost, and its halves leave the terrain's polygon
// mode to the frame around them.
void KesGame::drawRaceView(int player, bool splitHalf)
{
    KesCamera& camera = *cameras[player];
    camera.look();
    float eye[3];
    eyeOf(camera, eye);
    glCallList(lightList);
    glEnable(GL_LIGHTING);
    if (splitHalf)
        drawBatchesForView(player);
    else
        drawBatches();
    if (!splitHalf && gTerrainWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    world->render();
    // The sky after the opaque scene: the same picture, but it only shades
    // the pixels the course leaves empty (on a software renderer a sky under
    // the course costs as much as a fifth of the frame).
    sky->draw(eye);
    glBindTexture(GL_TEXTURE_2D, gBeerShadowTexture);
    beers.draw();
    // Over the scene, under the riders' shadows.
    if (!splitHalf && ghostMode)
        models[KesModelRole::Ghost]->drawHighlight(&ghost);
    drawShadowVolumes();
    KesVector direction = camera.direction();
    KesVector up = camera.up();
    snow->draw(&direction, &up, &mount(player)->direction);
}

// The mount and its two riders of player 1, and of player 2 in a split race
// (each half shows both players' shadows). The one-pass form leaves face
// culling off; lighting and texturing come back as they were.
void KesGame::drawShadowVolumes()
{
    std::vector<KesShadowCaster> casters;
    const unsigned int players = state == SplitRace ? 2 : 1;
    for (unsigned int player = 0; player < players; ++player)
        for (size_t model : {KesModelRole::Mount, KesModelRole::Rider1, KesModelRole::Rider2})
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
    drawBatchPasses(models, cullCopiesOutsideView, textureBatches, materialBatches, [](auto& batch) { batch.draw(); });
}

void KesGame::drawBatchesForView(int view)
{
    drawBatchPasses(models, cullCopiesOutsideView, textureBatches, materialBatches,
                    [view](auto& batch) { batch.draw(view); });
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
