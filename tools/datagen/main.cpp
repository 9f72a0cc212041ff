// kesdata: writes the game's complete default working directory (pictures,
// font, sky, terrain textures, course, sounds, music, models) from fixed seeds,
// so the same tool always produces the same bytes.
//
//   kesdata <game directory>

#include "FontSheet.h"
#include "MapSet.h"
#include "ModelSet.h"
#include "ModelTextureSet.h"
#include "Music.h"
#include "Pictures.h"
#include "SkyBox.h"
#include "Sounds.h"
#include "TerrainTextures.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kesdata <game directory>\n");
        return 2;
    }
    const std::string gameDir = argv[1];
    try {
        for (const char* sub : {"data/textures/sky3", "data/maps", "data/models", "data/sounds", "data/music",
                                "data/saves"})
            std::filesystem::create_directories(gameDir + "/" + sub);

        // The parts write separate files and share nothing, so they run side
        // by side; each is deterministic on its own.
        std::vector<std::function<void(const std::string&)>> parts = {
            writeMenuMusic,       writeRaceMusic,     writeSkyBox, writeLoadScreen, writeHudPictures, writeSnowflake,
            writeTerrainTextures, writeModelTextures, writeMapSet, writeSounds,     writeFontSheet};
        std::vector<std::future<void>> running;
        for (auto& part : parts)
            running.push_back(std::async(std::launch::async, part, gameDir));
        for (auto& r : running)
            r.get();
        writeModelSet(gameDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kesdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
