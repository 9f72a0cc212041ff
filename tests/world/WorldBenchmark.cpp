// Speed of the course's loading work on the generated default course (80 x 66
// grid, 1024 x 1024 light map). Not a test: run bench_world under a display,
// e.g. xvfb-run -a -s "-screen 0 1024x768x24" <build>/bin/bench_world
//  - LightMapBake: normals, shading, fill and the four blur passes with no
//    cache (one core); the goal is at most 1 s.
//  - LightMapBlurPass: one separable pass beside one direct 2-D pass.
//  - WorldLoadWarmCache: the whole world as loading step 13 makes it, with
//    the light map read from its cache; the goal is at most 100 ms.

#include "ByteReader.h"
#include "KesImage.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"
#include "KesWorld.h"
#include "OwnedList.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

const std::string kMap = "data/maps/twin_paths.rgb";

// The default course's terrain, without GL.
void buildDefaultCourse(KesWorld& world)
{
    std::vector<uint8_t> file;
    std::vector<float> heights;
    int columns = 0, rows = 0;
    if (!readWholeFile((gameDataDir() + "/" + kMap).c_str(), file) ||
        KesWorld::decodeHeightMap(file, kMap.c_str(), heights, columns, rows) != 0 ||
        world.buildTerrain(heights.data(), columns, rows) != 0)
        throw std::runtime_error("no generated course in " + gameDataDir());
}

void LightMapBake(benchmark::State& state)
{
    KesWorld world;
    buildDefaultCourse(world);
    int width = 0, height = 0;
    const int a = KesWorld::lightMapSize(8, world.columns, world.rows, width, height);
    for (auto _ : state) {
        world.computeVertexNormals();
        KesImage image;
        world.bakeLightMap(image, a, width, height, 4, 8);
        benchmark::DoNotOptimize(image.pixels);
    }
    state.SetLabel(std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(a) +
                   " texels a cell");
}
BENCHMARK(LightMapBake)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void LightMapBlurPass(benchmark::State& state)
{
    const bool direct = state.range(0) != 0;
    // The default course's blur region: rows 0..779, columns 0..948.
    std::vector<unsigned char> grey(1024 * 1024);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = (unsigned char)(i * 2654435761u >> 24);
    for (auto _ : state) {
        if (direct)
            KesWorld::blurLightMapDirect(grey.data(), 1024, 780, 948, 8);
        else
            KesWorld::blurLightMap(grey.data(), 1024, 780, 948, 8);
        benchmark::DoNotOptimize(grey.data());
    }
    state.SetLabel(direct ? "direct 17 x 17" : "separable 17 + 17");
}
BENCHMARK(LightMapBlurPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A working directory with the data set and a private copy of the maps, so
// the cache written by the first load is the one the timed loads read.
class CourseDirectory : public ScratchDir {
public:
    CourseDirectory()
    {
        const fs::path data = fs::path(gameDataDir()) / "data";
        fs::create_directories("data/maps");
        for (const char* folder : {"textures", "models"})
            fs::create_directory_symlink(data / folder, fs::path("data") / folder);
        for (const char* file : {"twin_paths.rgb", "twin_paths_conv.bmp", "twin_paths.bmp", "twin_paths.txt"})
            fs::copy_file(data / "maps" / file, fs::path("data/maps") / file);
    }
};

void WorldLoadWarmCache(benchmark::State& state)
{
    CourseDirectory directory;
    ensureGlContext();
    setTextureFilterLinear();
    enableMipmaps();
    // The game has loaded every model by loading step 13; the world finds
    // them in the list. The first world bakes and caches the light map.
    KesTextureList textures;
    std::vector<KesTextureBatch*> textureBatches;
    std::vector<KesMaterialBatch*> materialBatches;
    std::vector<KesMaterial*> materials;
    std::vector<KesObject*> models;
    // Each world's scenery copies are listed in the models; they go with it.
    auto forgetCopies = [&] {
        for (KesObject* model : models)
            model->placedObjects.clear();
    };
    delete new KesWorld(kMap.c_str(), &textures, textureBatches, materialBatches, materials, models);
    forgetCopies();
    for (auto _ : state) {
        {
            KesWorld world(kMap.c_str(), &textures, textureBatches, materialBatches, materials, models);
            glFinish();
            benchmark::DoNotOptimize(world.stripVertexBuffer);
            state.PauseTiming();
        }
        forgetCopies();
        state.ResumeTiming();
    }
    deleteAll(models);
    deleteAll(materials);
    deleteAll(materialBatches);
    deleteAll(textureBatches);
}
BENCHMARK(WorldLoadWarmCache)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
