#pragma once
// The generated course in a scratch working directory of its own, and the
// lists the game hands the world, for the tests and benchmarks that load the
// whole course.

#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"
#include "KesWorld.h"
#include "OwnedList.h"
#include "TestSupport.h"

#include <filesystem>
#include <memory>
#include <vector>

inline const char* const kCourseMap = "data/maps/twin_paths.rgb";

// The data set's pictures and models, and a private copy of its maps: the
// light-map cache is written next to them, never into the data set.
class CourseDirectory : public ScratchDir {
public:
    CourseDirectory()
    {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(gameDataDir()) / "data";
        fs::create_directories("data/maps");
        for (const char* folder : {"textures", "models"})
            fs::create_directory_symlink(data / folder, fs::path("data") / folder);
        for (const char* file : {"twin_paths.rgb", "twin_paths_conv.bmp", "twin_paths.bmp", "twin_paths.txt"})
            fs::copy_file(data / "maps" / file, fs::path("data/maps") / file);
    }
};

// What the game hands the world, freed in the game's order.
struct GameLists {
    KesTextureList textures;
    std::vector<KesTextureBatch*> textureBatches;
    std::vector<KesMaterialBatch*> materialBatches;
    std::vector<KesMaterial*> materials;
    std::vector<KesObject*> models;
    std::unique_ptr<KesWorld> world;

    void makeWorld(const char* map = kCourseMap)
    {
        world = std::make_unique<KesWorld>(map, &textures, textureBatches, materialBatches, materials, models);
    }
    ~GameLists()
    {
        world.reset();
        deleteAll(models);
        deleteAll(materials);
        deleteAll(materialBatches);
        deleteAll(textureBatches);
    }
};
