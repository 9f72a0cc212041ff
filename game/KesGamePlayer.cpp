// A player's motion, shared by the one- and two-player races: the keys, the
// sub-stepped move through the terrain, take-off, ground contact with the
// jump grades, flight, the scenery test, placing the figure, coasting and
// the knock-out spray.

#include "KesCamera.h"
#include "KesGame.h"
#include "KesInstance.h"
#include "KesKeyCode.h"
#include "KesModelRole.h"
#include "KesObject.h"
#include "KesParticleSystem.h"
#include "KesPlacedObject.h"
#include "KesRaceRules.h"
#include "KesWorld.h"

#include <ode/ode.h>

using namespace KesRaceRules;

// One per player. takeOff jumps only when the value is 1 and there is ground contact, then sets it
// to 2. playerKeys recomputes it each update from the previous value and the jump key.
int gJumpRequest[2] = {0, 0};
// raceUpdate applies gravity to the one-player mount only while this is set.
bool gGravityOn = true;

namespace {

struct PlayerKeyCodes {
    int left, right, faster, slower, jump;
};

// The arrow keys share the table: Left steers like d, Up jumps like e.
const PlayerKeyCodes kPlayerKeys[2] = {
    {KesKey::A, KesKey::D, KesKey::W, KesKey::S, KesKey::Space},
    {KesKey::Digit4, KesKey::Digit6, KesKey::Digit8, KesKey::Digit5, KesKey::E},
};

// Radius of the ODE sphere that sceneryTest creates once and then moves to the mount on every
// call.
const float kSceneryProbeRadius = 5.0f;
// Roll handed to alignTo when placeFigure orients the figure.
const float kFigureRoll = 80.0f;
// Degrees about X that leanFigure adds for lean code 1, or subtracts for code 2.
const float kLeanDegrees = 20.0f;

void positionOf(const KesInstance* instance, float out[3])
{
    toArray(instance->transform.getTranslation(), out);
}

}  // namespace

// Relies on makePlayers pushing player 0's mount instance before player 1's.
KesInstance* KesGame::mount(int player) const
{
    return models[KesModelRole::Mount]->instances[size_t(player)];
}

KesGame::RacePlayer KesGame::racePlayer(int player)
{
    // Gathers that player's mount, HUD, camera, deadline, last contact position and jump and honk
    // entries, all taken at the same index.
    return {player,
            *mount(player),
            huds[player],
            *cameras[player],
            deadline[player],
            lastContactPosition[player],
            gJumpRequest[player],
            gHonkAllowed[player],
            gHonkPending[player],
            gHonkDelay[player]};
}

// The jump request is updated before steering. The turn angle comes from steeringAngle, using the
// ice weight at the mount's position. With both side keys held, each rotates by the same angle in
// opposite directions. The returned lean code comes from leanFor and goes to leanFigure.
int KesGame::playerKeys(RacePlayer& player, float dt)
{
    const PlayerKeyCodes& code = kPlayerKeys[player.index];
    KesInstance* m = &player.mount;
    player.jumpRequest = jumpRequestAfter(player.jumpRequest, keyDownForUpdate(code.jump));
    const bool left = keyDownForUpdate(code.left);
    const bool right = keyDownForUpdate(code.right);
    if (left || right) {
        float position[3];
        positionOf(m, position);
        const float turn = steeringAngle(dt, world->getMaterialWeight(position, KesGroundType::ice));
        if (left)
            m->direction.rotateY(turn);
        if (right)
            m->direction.rotateY(-turn);
    }
    m->speed = speedAfterKeys(m->speed, dt, keyDownForUpdate(code.faster), keyDownForUpdate(code.slower));
    return leanFor(left, right);
}

KesGame::PlayerMove KesGame::movePlayer(RacePlayer& player, float dt)
{
    KesInstance* m = &player.mount;
    int finish = 0;
    // The distance for this frame is dt times speed. moveInSubSteps covers it in pieces, and
    // world->moveStep may shorten each piece and set finish.
    MoveResult moved = moveInSubSteps(dt * m->speed, [&](float& step) { return world->moveStep(m, &step, &finish); });
    // A finish flagged in any sub-step makes the whole move a finish.
    return {moved.contact, finish != 0};
}

void KesGame::takeOff(RacePlayer& player, bool contact)
{
    // The jump needs a pending request (1) and ground contact in the same frame.
    if (player.jumpRequest == 1 && contact) {
        player.mount.jump(10.0f);
        player.jumpRequest = 2;
        sounds[Jump].play();
    }
}

void KesGame::groundContact(RacePlayer& player, int64_t now)
{
    KesInstance* m = &player.mount;
    float position[3];
    positionOf(m, position);
    snow->emitSpray(position, &m->direction, m->speed);

    // jumpGrade judges the squared distance from the previous contact position; a null result
    // shows no message.
    if (const char* grade = jumpGrade(player.lastContactPosition.distanceSquared(position))) {
        const float green[6] = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
        messages.add(100, 90, 200, 0, 60, 80, green, 8, "%s", grade);
        sounds[Praise].play();
    }
    // This is updated on every frame with ground contact, so the next grade measures only the
    // distance covered while airborne.
    player.lastContactPosition.set(position);
    if (player.index != 0)
        return;

    // Only player 1 drives the sliding sounds.
    lastContactTime = now;
    // Any sliding loop that is not playing is started, and all three are then mixed by speed and
    // by the snow, ice and grass weights under player 1.
    for (GameSound loop : {SpeedLoop, IceLoop, GrassLoop})
        if (!sounds[loop].isPlaying())
            sounds[loop].play();
    const SlidingSound level = slidingSound(m->speed, world->getMaterialWeight(position, KesGroundType::snow),
                                            world->getMaterialWeight(position, KesGroundType::ice),
                                            world->getMaterialWeight(position, KesGroundType::grass));
    sounds[SpeedLoop].setGain(level.speedGain);
    sounds[IceLoop].setGain(level.iceGain);
    sounds[GrassLoop].setGain(level.grassGain);
    for (GameSound loop : {SpeedLoop, IceLoop, GrassLoop})
        sounds[loop].setPitch(level.pitch);
}

void KesGame::flight(RacePlayer& player, int64_t now)
{
    // lastContactTime is set only by player 1, so player 2's flight effects also follow player 1's
    // last contact.
    switch (flightEffect(now - lastContactTime)) {
    case FlightEffect::Silence:
        for (GameSound loop : {SpeedLoop, IceLoop, GrassLoop})
            sounds[loop].setGain(0.0f);
        break;
    case FlightEffect::Trail: {
        KesInstance* m = &player.mount;
        float position[3];
        positionOf(m, position);
        snow->emitTrail(position, &m->direction, m->speed);
        break;
    }
    case FlightEffect::Nothing:
        break;
    }
}

float KesGame::sceneryTest(RacePlayer& player)
{
    KesInstance* m = &player.mount;
    const KesVector position = m->transform.getTranslation();
    // The probe is created on first use and reused for every later call and for both players.
    if (!sceneryProbe)
        sceneryProbe = dCreateSphere(nullptr, kSceneryProbeRadius);
    dGeomSetPosition(sceneryProbe, position.x, position.y, position.z);
    float energyChange = 0.0f;
    for (size_t i = 0; i < models.size(); ++i) {
        for (KesPlacedObject* copy : models[i]->placedObjects) {
            // Only tree copies collide, through collide1 or collide2 depending on the player, and
            // they add to energyChange. Copies of every other model only update their nearness.
            if (i == size_t(KesModelRole::Tree)) {
                KesVector scratch;
                if (player.index == 0)
                    copy->collide1(sceneryProbe, m, position, &scratch, &energyChange);
                else
                    copy->collide2(sceneryProbe, m, position, &scratch, &energyChange);
            } else if (player.index == 0) {
                copy->updateNear1(position);
            } else {
                copy->updateNear2(position);
            }
        }
    }
    return energyChange;
}

void KesGame::placeFigure(RacePlayer& player)
{
    KesInstance* m = &player.mount;
    // The figure's draw transform takes the physics position and direction, with kFigureRoll
    // applied.
    m->drawTransform->setTranslation(m->transform.getTranslation());
    m->drawTransform->alignTo(m->direction, kFigureRoll);
}

void KesGame::leanFigure(RacePlayer& player, int lean)
{
    // Any lean code other than 1 or 2 leaves the figure upright.
    if (lean == 1)
        player.mount.drawTransform->rotateX(kLeanDegrees);
    else if (lean == 2)
        player.mount.drawTransform->rotateX(-kLeanDegrees);
}

void KesGame::coast(RacePlayer& player, float dt)
{
    KesInstance* m = &player.mount;
    // Coasting keeps gravity, movement and the scenery test but ignores the keys and the scenery
    // energy. Speed then drops by 0.5 per second, so speed 2 with dt 0.1 becomes 1.95.
    m->applyGravityDir(7.0f * dt);
    movePlayer(player, dt);
    sceneryTest(player);
    float position[3];
    positionOf(m, position);
    float grass = 0.0f;
    float ice = 0.0f;
    world->getGrassIce(position, &grass, &ice);
    snow->update(7.0f * dt, grass, ice);
    m->speed -= 0.5f * dt;
    // The figure and the cameras are updated only while speed stays above 0.5.
    if (m->speed > 0.5f) {
        placeFigure(player);
        // Camera 1 always follows, and camera 2 follows too in a split race, whichever player is
        // coasting.
        cameras[0]->follow(world);
        if (state == SplitRace)
            cameras[1]->follow(world);
    }
}

void KesGame::knockOutSpray(RacePlayer& player)
{
    float position[3];
    positionOf(&player.mount, position);
    KesVector view = cameras[0]->direction();
    // A burst of 100 at the mount, along each view direction. The snow then advances by a fixed
    // 0.35, with no grass or ice.
    snow->emitBurst(position, &view, 100.0f);
    if (state == SplitRace) {
        KesVector secondView = cameras[1]->direction();
        snow->emitBurst(position, &secondView, 100.0f);
    }
    snow->update(0.35f, 0.0f, 0.0f);
}
