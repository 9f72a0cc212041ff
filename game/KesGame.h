#pragma once
// The one game object: owns everything of the running game, holds the state
// that decides what a frame does, and runs one frame per display or idle call.

#include "KesFont.h"
#include "KesFpsCounter.h"
#include "KesGhostTrack.h"
#include "KesHighscore.h"
#include "KesManageActionObject.h"
#include "KesHud.h"
#include "KesMessageList.h"
#include "KesOggStream.h"
#include "KesScreens.h"
#include "KesParticleSystem.h"
#include "KesSkyBox.h"
#include "KesSoundSource.h"
#include "KesTexture.h"
#include "KesTextureAnimation.h"
#include "KesVector.h"

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KesCamera;
class KesInstance;
class KesObject;
class KesMaterial;
class KesWorld;
class KesMaterialBatch;
class KesTextureBatch;
namespace KesRaceRules {
enum class SplitEvent;
}

enum GameState {
    Menu = 0,
    Race = 1,
    SplitRace = 2,
    Loading = 3,
    Highscores = 4,
    NameEntry = 5,
};

// Slots of KesGame::sounds; 6, 7 and 11 are never made.
enum GameSound {
    Pickup = 0,
    SpeedLoop = 1,
    IceLoop = 2,
    GrassLoop = 3,
    Jump = 4,
    Praise = 5,
    Lost = 8,
    Win = 9,
    Lose = 10,
    Snore = 12,
    Start = 13,
    Horn = 14,
};

// What runFrame does for a state; any unknown state shows the menu.
enum class FrameKind { LoadingStep, MenuScreen, RaceScreen, SplitRaceScreen, HighscoreScreen, NameEntryScreen };
FrameKind frameKindFor(int state);

// Toggled by the keys that act in every state.
extern bool gShowShadowVolumes;
extern bool gShowDebugText;
extern bool gWireframe;
extern bool gFilterNearestNext;
extern bool gMipmapsOffNext;
extern int gTerrainWireframe;
// The beer's grey silhouette on white (made while loading), which the beers'
// projected shadows are drawn with.
extern GLuint gBeerShadowTexture;
// Honks of the two players (the split race gives them back and lets them act).
extern bool gHonkAllowed[2];
extern bool gHonkPending[2];
extern float gHonkDelay[2];
// Clears both players' pending honks and their delays.
void dropPendingHonks();

// Per player: 0 no jump request, 1 the key went down and no jump was made for
// that press yet, 2 the jump of that press was made.
extern int gJumpRequest[2];
// Gravity acts on the racing players while set (always).
extern bool gGravityOn;

class KesGame {
public:
    KesGame();
    ~KesGame();

    void runFrame();

    // Input and state transitions.
    void keyDown(int code);
    void keyUp(int code);
    void quit();
    void mouseButton(int button, int buttonState);

    // Loading sequence: one step per frame, 22 steps, then the menu.
    static constexpr int kLoadingSteps = 22;
    void loadStep();
    // Bakes the shadows of the course's scenery along that light into the
    // terrain (loading step 19).
    void bakeWorldShadows(KesVector* light);

    // The screens that are not a race: they queue their labels on the font
    // and keep the menu music going.
    void drawMenu();
    void drawHighscores();
    void drawNameEntry();

    // Race frames: each draws the state the last update left, then updates.
    void raceFrame();
    void splitRaceFrame();
    void drawBatches();
    void drawBatchesForView(int view);
    // The stencil shadow pass of the players' figures (player 2's too in a
    // split race) under the current view.
    void drawShadowVolumes();
    GLuint beerShadowTexture();
    // One update of a one-player race (countdown, race, after the race).
    void updateRace();
    // One update of the two-player race.
    void updateSplitRace();
    void startSingleRace();
    void startGhostRace();
    void startSplitRace();

    bool ghostMode = false;
    // The shadow pass cut to the window rectangle its volumes can change (the
    // same picture); tests draw the frame both ways.
    bool scissorShadowPass = true;
    // Scenery copies and beers outside the view being drawn are skipped.
    bool cullCopiesOutsideView = true;
    int loadScreenTexture = -1;
    KesHud huds[2];
    std::string playerName;
    int64_t score = 0;
    KesSoundSource sounds[15];  // by GameSound; made while loading
    KesMessageList messages;
    KesTextureList textures;
    std::vector<KesObject*> models;  // owned; the ten models by role
    std::vector<KesMaterialBatch*> materialBatches;
    std::vector<KesTextureBatch*> textureBatches;
    std::vector<KesMaterial*> materials;
    KesOggStream raceMusic;
    KesOggStream menuMusic;
    KesHighscore highscores{".\\score.txt", false, 5};
    std::unique_ptr<KesFont> font;  // made while loading
    std::unique_ptr<KesSkyBox> sky;  // made while loading
    std::unique_ptr<KesParticleSystem> snow;  // made while loading
    // The blinking eyes; the textures of its frames point at it.
    std::unique_ptr<KesTextureAnimation> eyeAnimation;
    std::unique_ptr<KesCamera> cameras[2];  // made while loading
    // The players' mounts and riders (the models list them, not owning them).
    std::vector<std::unique_ptr<KesInstance>> players;
    KesWorld* world = nullptr;  // the course, made while loading
    KesVector lightDirection;
    KesManageActionObject beers;
    // Ghost races: the recorder writes this run, the ghost plays the last won one.
    KesGhostTrack recorder;
    KesGhostTrack ghost;
    // The beers' shadows are cast along this one; the beers normalize it.
    KesVector beerShadowLight{0.0f, 1.0f, 1.0f};
    int state = Loading;
    int racePhase = 0;
    KesVector lastContactPosition[2];
    KesFpsCounter fpsCounter;
    int64_t lastFrameTime = 0;
    int64_t deadline[2] = {0, 0};
    int64_t lastContactTime = 0;
    // Only the split race sets it; a value >= 0 keeps player 2's honk key
    // quiet in a one-player race before the first split race.
    float honkLockout = 30.0f;
    GLuint lightList = 0;
    float lightPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int loadingStep = 0;
    int mouseX = 0;
    int mouseY = 0;
    bool keys[256] = {};
    // Keys that went down since the last race update: a press let go
    // before the update still counts in it, once.
    bool pressLatched[256] = {};
    // Down now, or pressed since the last race update.
    bool keyDownForUpdate(int code) const;
    // The end of a race update: its presses have been read.
    void forgetReadPresses();
    // The sphere the scenery is tested against: made once, moved to the
    // player for each test.
    struct dxGeom* sceneryProbe = nullptr;

private:
    void typeNameCharacter(int code);
    void menuAction(KesScreens::MenuAction action);
    void raceKey(int code);
    void toggleTextureFilter();
    void toggleMipmaps();
    void clearText();
    void queueDebugText();
    void renderText();

    void runLoadingStep(int step);
    void drawProgressScreen();
    void loadSoundsAndMusic();
    void openMusic();
    void makeModels();
    void loadModelNumber(int index);
    void setUpLight();
    void makePlayers();
    void aimCameras();

    // The passes of one view of a race (camera, light, models, terrain, sky,
    // beers, shadows, snow): the whole window of a one-player race, or the
    // half of a split race that shows that player.
    void drawRaceView(int player, bool splitHalf);
    void racePassUpkeep();

    // A player's state lives in the members and globals above, one entry per
    // player; this refers to that player's entries.
    struct RacePlayer {
        int index;  // 0 player 1, 1 player 2
        KesInstance& mount;
        KesHud& hud;
        KesCamera& camera;
        int64_t& deadline;
        KesVector& lastContactPosition;
        int& jumpRequest;
        bool& honkAllowed;
        bool& honkPending;
        float& honkDelay;
    };
    RacePlayer racePlayer(int player);

    // The steps both races share, over the race's players (1 or 2).
    void runRaceUpdate(int players);
    void countdownUpdate(int64_t now, int players);
    void afterRaceUpdate(float dt, int players);
    void collectBeers(int players);
    void raceUpdate(int64_t now, float dt);
    // A ghost race records the frame, runs the ghost and decides who came first.
    void ghostRaceStep(float dt, bool finished);
    // The two-player race.
    void splitRaceUpdate(int64_t now, float dt);
    void endSplitRace(KesRaceRules::SplitEvent event);
    void silenceRace();
    void resetRaceScreens();
    void honk(int player);
    void resetPlayer(int player);
    void landHere(int player);
    void beginOnePlayerRace();
    void startCountdownAndMusic();
    void resetNearFlags();

    // The steps of a player's motion, shared by the one- and two-player races.
    KesInstance* mount(int player) const;
    int playerKeys(RacePlayer& player, float dt);
    struct PlayerMove {
        bool contact;
        bool finish;
    };
    PlayerMove movePlayer(RacePlayer& player, float dt);
    void takeOff(RacePlayer& player, bool contact);
    void groundContact(RacePlayer& player, int64_t now);
    void flight(RacePlayer& player, int64_t now);
    float sceneryTest(RacePlayer& player);
    void placeFigure(RacePlayer& player);
    void leanFigure(RacePlayer& player, int lean);
    void coast(RacePlayer& player, float dt);
    void knockOutSpray(RacePlayer& player);
};
