#pragma once
// The game loaded from the generated data set in a scratch working directory
// of its own, driven by a fake clock stepped in tenths of a second. The
// scratch directory has its own empty "data/saves", so recorded runs and
// ghosts never reach the generated data set or another test.

#include "KesCamera.h"
#include "KesGame.h"
#include "KesInstance.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesWorld.h"
#include "Platform.h"
#include "TestSupport.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class RaceGameDirectory : public ScratchDir {
public:
    // Without the height map, "data/maps" is a folder of its own that links
    // every generated map but that one.
    explicit RaceGameDirectory(bool withHeightMap = true)
    {
        namespace fs = std::filesystem;
        const fs::path generated(gameDataDir());
        fs::create_directory("data");
        for (const auto& entry : fs::directory_iterator(generated / "data"))
            if (entry.path().filename() != "saves" && (withHeightMap || entry.path().filename() != "maps"))
                fs::create_symlink(entry.path(), fs::path("data") / entry.path().filename());
        if (!withHeightMap) {
            fs::create_directory("data/maps");
            for (const auto& entry : fs::directory_iterator(generated / "data" / "maps"))
                if (entry.path().filename() != "twin_paths.rgb")
                    fs::create_symlink(entry.path(), fs::path("data/maps") / entry.path().filename());
        }
        fs::create_directory("data/saves");
        for (const char* entry : {"02.ogg", "saule_end_2.3DS"})
            fs::create_symlink(generated / entry, entry);
    }
};

// The back buffer's colours and stencil values after a frame.
struct FramePixels {
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    std::vector<unsigned char> rgb = std::vector<unsigned char>(size_t(kWidth) * kHeight * 3);
    std::vector<unsigned char> stencil = std::vector<unsigned char>(size_t(kWidth) * kHeight);

    FramePixels()
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glReadPixels(0, 0, kWidth, kHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    }
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * kWidth + size_t(x)) * 3]; }
    int brightness(int x, int y) const { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; }
    bool marked(int x, int y) const { return stencil[size_t(y) * kWidth + size_t(x)] != 0; }
};

class RaceGameTest : public testing::Test {
protected:
    static constexpr int64_t kTenth = 100000;

    static void SetUpTestSuite() { loadGameIn(new RaceGameDirectory()); }
    static void loadGameIn(RaceGameDirectory* gameDirectory)
    {
        directory = gameDirectory;
        ensureGlContext();
        glViewport(0, 0, 800, 600);
        setFixedGlState();
        game = new KesGame();
        while (game->state == Loading)
            game->runFrame();
        setMicroClock(fakeClock);
        now = 1000000000;
    }
    static void TearDownTestSuite()
    {
        setMicroClock(nullptr);
        delete game;
        game = nullptr;
        delete directory;
        directory = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(game->state, Menu);
        releaseKeys();
        silenceSounds();
    }
    void TearDown() override
    {
        releaseKeys();
        gGravityOn = true;
        // Pending honks are left alone: every race start drops them itself.
        game->state = Menu;
        game->huds[0].reset();
        game->huds[1].reset();
        game->beers.reset();
        game->cameras[0]->reset();
        game->cameras[1]->reset();
        game->messages.messages.clear();
        now += 100 * kTenth;
    }

    static int64_t fakeClock() { return now; }
    // One update of the one-player rules, a tenth of a second after the last.
    static void step()
    {
        game->font->clear();
        now += kTenth;
        game->updateRace();
    }
    // One frame as runFrame draws it, without the swap so the back buffer
    // can be read.
    static void drawFrame()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        game->font->clear();
        if (game->state == SplitRace)
            game->splitRaceFrame();
        else
            game->raceFrame();
        game->font->render();
    }
    static void releaseKeys()
    {
        for (bool& key : game->keys)
            key = false;
    }
    static void silenceSounds()
    {
        for (KesSoundSource& sound : game->sounds)
            sound.playing = false;
    }
    static KesInstance* rider(int player) { return game->models[0]->instances[size_t(player)]; }
    static KesVector position(int player) { return rider(player)->transform.getTranslation(); }

    // Puts a rider (and its figure) at x, z, that far above the ground.
    static void place(int player, float x, float aboveGround, float z)
    {
        const float y = game->world->getHeight(x, z) + aboveGround;
        rider(player)->transform.setTranslation(x, y, z);
        rider(player)->drawTransform->setTranslation(x, y, z);
    }
    // z just before the finish line.
    static float finishZ()
    {
        const KesWorld& world = *game->world;
        return float(world.rows - 2) * world.cellSizeZ - 5.0f;
    }
    static bool treeWithin(float x, float z, float reach)
    {
        for (const KesPlacedObject* tree : game->models[4]->placedObjects) {
            const float dx = tree->position[0] - x;
            const float dz = tree->position[2] - z;
            if (dx * dx + dz * dz < reach * reach)
                return true;
        }
        return false;
    }
    static std::vector<std::string> messageTexts(size_t from)
    {
        std::vector<std::string> texts;
        for (size_t i = from; i < game->messages.messages.size(); ++i)
            texts.push_back(game->messages.messages[i]->text);
        return texts;
    }

    static RaceGameDirectory* directory;
    static KesGame* game;
    static int64_t now;
};
