// Race frame rate (a benchmark, not a test): the game in its own 800x600
// window, loaded from the default data set, races the course with "faster"
// held. It prints the frames per second of whole frames, then the time of
// each pass of the frame, each finished on its own (glFinish), so that the
// figures show where the time goes; then the frame rates of a ghost race
// (with the cost of recording its line a frame) and of a split race.
//
//   cmake --build <dir> --target bench_race
//   xvfb-run -a -s "-screen 0 1024x768x24" taskset -c 0,1 <dir>/bin/bench_race [seconds] [game directory]
//
// The game directory (default: the data set this build generated) lets two
// builds race the same course. Loading prints its slowest steps too.
// The passes are timed once with the shadow volumes in the form the driver
// offers and, where that is the one-pass form, once more in two passes.

#include "KesCamera.h"
#include "KesGame.h"
#include "KesInstance.h"
#include "KesObject.h"
#include "KesParticleSystem.h"
#include "KesSkyBox.h"
#include "KesWorld.h"
#include "Platform.h"
#include "TestSupport.h"
#include "Window.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long residentMegabytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes / 1024;
}

KesInstance* player(KesGame& game) { return game.models[0]->instances[0]; }

// A race under way: started again whenever the last one has ended.
void keepRacing(KesGame& game)
{
    if (game.state != Race || (!player(game)->racing && player(game)->started)) {
        game.state = Menu;
        game.startSingleRace();
    }
    game.keys[119] = true;
}

// A ghost race under way (each frame records a line), started again
// whenever the last one has ended.
void keepGhostRacing(KesGame& game)
{
    if (game.state != Race || !game.ghostMode || (!player(game)->racing && player(game)->started)) {
        game.state = Menu;
        game.startGhostRace();
    }
    game.keys[119] = true;
}

// A split race with both riders holding "faster" (w and 8), started again
// whenever the last one has ended; its countdowns are drawn like the race.
void keepSplitRacing(KesGame& game)
{
    const KesInstance* second = game.models[0]->instances[1];
    if (game.state != SplitRace || (player(game)->started && !(player(game)->racing && second->racing))) {
        game.state = Menu;
        game.startSplitRace();
    }
    game.keys[119] = true;
    game.keys[56] = true;
}

void runFrames(KesGame& game, double seconds, int& frames, void (*keep)(KesGame&) = keepRacing)
{
    frames = 0;
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) < seconds) {
        keep(game);
        game.runFrame();
        glutMainLoopEvent();
        ++frames;
    }
}

struct Pass {
    const char* name;
    double total = 0.0;
};

// The passes of a race frame in their order, each timed to its end.
void timedFrame(KesGame& game, std::vector<Pass>& passes)
{
    size_t i = 0;
    Clock::time_point start = Clock::now();
    auto lap = [&] {
        glFinish();
        passes[i++].total += secondsSince(start);
        start = Clock::now();
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    game.font->clear();
    KesCamera& camera = *game.cameras[0];
    camera.look();
    lap();
    glCallList(game.lightList);
    glEnable(GL_LIGHTING);
    game.drawBatches();
    lap();
    game.world->render();
    lap();
    float eye[3] = {camera.position().x, camera.position().y, camera.position().z};
    game.sky->draw(eye);
    lap();
    glBindTexture(GL_TEXTURE_2D, gBeerShadowTexture);
    game.beers.draw();
    lap();
    game.drawShadowVolumes();
    lap();
    KesVector view = camera.direction();
    KesVector up = camera.up();
    game.snow->draw(&view, &up, &player(game)->direction);
    lap();
    game.huds[0].draw();
    lap();
    game.updateRace();
    lap();
    game.font->render();
    lap();
    glutSwapBuffers();
    lap();
}

void timePasses(KesGame& game, double seconds)
{
    std::vector<Pass> passes = {{"camera"}, {"models (batches)"}, {"terrain"}, {"sky"}, {"beer shadows"},
                                {"shadow volumes"}, {"snow"}, {"hud"}, {"rules"}, {"font"}, {"swap"}};
    int timed = 0;
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) < seconds) {
        keepRacing(game);
        timedFrame(game, passes);
        glutMainLoopEvent();
        ++timed;
    }
    const char* form = gStencilTwoSideSupported ? "one pass, two-sided stencil" : "two passes";
    std::printf("per pass over %d frames, shadow volumes in %s, each finished with glFinish (ms per frame):\n",
                timed, form);
    double sum = 0.0;
    for (const Pass& pass : passes) {
        std::printf("  %-18s %7.3f\n", pass.name, 1000.0 * pass.total / timed);
        sum += pass.total;
    }
    std::printf("  %-18s %7.3f\n", "all", 1000.0 * sum / timed);
    for (const Pass& pass : passes)
        if (std::string(pass.name) == "shadow volumes")
            std::printf("shadow volumes (%s): %.1f %% of the frame\n", form,
                        100.0 * pass.total / sum);
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const fs::path gameDirectory = fs::absolute(argc > 2 ? fs::path(argv[2]) : fs::path(gameDataDir()));
    auto directory = std::make_unique<ScratchDir>();
    for (const char* entry : {"data", "02.ogg", "saule_end_2.3DS"})
        fs::create_symlink(gameDirectory / entry, entry);
    setenv("ALSOFT_DRIVERS", "null", 0);

    glutInit(&argc, argv);
    initGL();
    setTextureFilterLinear();
    enableMipmaps();
    KesGame game;
    gTheGame = &game;
    std::vector<double> stepSeconds(KesGame::kLoadingSteps + 1, 0.0);
    const Clock::time_point loadStart = Clock::now();
    while (game.state == Loading) {
        const int step = std::min(game.loadingStep, KesGame::kLoadingSteps);
        const Clock::time_point stepStart = Clock::now();
        game.runFrame();
        glutMainLoopEvent();
        stepSeconds[size_t(step)] += secondsSince(stepStart);
    }
    std::printf("loading: %.2f s; steps over 10 ms:", secondsSince(loadStart));
    for (size_t step = 0; step < stepSeconds.size(); ++step)
        if (stepSeconds[step] > 0.010)
            std::printf(" %zu: %.0f ms", step, 1000.0 * stepSeconds[step]);
    std::printf("\n");

    int menuFrames = 0;
    {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < 2.0) {
            game.runFrame();
            glutMainLoopEvent();
            ++menuFrames;
        }
    }
    std::printf("menu: %.1f frames per second\n", menuFrames / 2.0);

    game.mouseX = 400;
    game.mouseY = 300;
    game.startSingleRace();
    // Past the countdown, so the figure moves.
    const Clock::time_point countdown = Clock::now();
    while (!player(game)->racing && secondsSince(countdown) < 10.0) {
        game.runFrame();
        glutMainLoopEvent();
    }
    int frames = 0;
    runFrames(game, seconds, frames);
    std::printf("race: %d frames in %.1f s: %.1f frames per second\n", frames, seconds, frames / seconds);

    // The passes with the shadow volumes in the form the driver offers, then
    // once more in the two-pass form where that was the one-pass form.
    const bool twoSided = gStencilTwoSideSupported;
    for (const bool onePass : {true, false}) {
        if (onePass && !twoSided)
            continue;
        gStencilTwoSideSupported = onePass;
        timePasses(game, seconds);
    }
    gStencilTwoSideSupported = twoSided;

    // The ghost race records one line a frame: its frame rate, and what the
    // line costs on its own.
    runFrames(game, seconds, frames, keepGhostRacing);
    const double ghostFrameMs = 1000.0 * seconds / frames;
    std::printf("ghost race: %d frames in %.1f s: %.1f frames per second\n", frames, seconds, frames / seconds);
    const int lines = 2000;
    const Clock::time_point recordStart = Clock::now();
    for (int i = 0; i < lines; ++i)
        game.recorder.appendFrame(1.0f, *player(game)->drawTransform);
    const double lineMs = 1000.0 * secondsSince(recordStart) / lines;
    game.recorder.clear();
    std::printf("  recording a ghost line: %.4f ms, %.2f%% of a ghost race frame\n", lineMs,
                100.0 * lineMs / ghostFrameMs);

    runFrames(game, seconds, frames, keepSplitRacing);
    std::printf("split race: %d frames in %.1f s: %.1f frames per second\n", frames, seconds, frames / seconds);
    game.keys[56] = false;
    std::printf("resident memory in the race: %ld MB\n", residentMegabytes());
    std::fflush(stdout);
    directory.reset();
    std::_Exit(0);  // as the game does: the process ends without tearing the window down
}
