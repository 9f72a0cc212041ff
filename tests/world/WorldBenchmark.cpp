// Speed of the course's loading work on the generated default course (80 x 66
// grid, 1024 x 1024 light map). Not a test: run bench_world under a display,
// e.g. xvfb-run -a -s "-screen 0 1024x768x24" <build>/bin/bench_world
//  - LightMapBake: normals, shading, fill and the four blur passes with no
//    cache (one core).
//  - LightMapBlurPass: one separable pass beside one direct 2-D pass.
//  - WorldLoadWarmCache: the whole world as loading step 13 makes it, with
//    the light map read from its cache.

#include "ByteReader.h"
#include "CourseFixture.h"
#include "KesImage.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// The default course's terrain, without GL.
void buildDefaultCourse(KesWorld& world)
{
    std::vector<uint8_t> file;
    std::vector<float> heights;
    int columns = 0, rows = 0;
    if (!readWholeFile((gameDataDir() + "/" + kCourseMap).c_str(), file) ||
        KesWorld::decodeHeightMap(file, kCourseMap, heights, columns, rows) != 0 ||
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

void WorldLoadWarmCache(benchmark::State& state)
{
    CourseDirectory directory;
    ensureGlContext();
    setTextureFilterLinear();
    enableMipmaps();
    // The game has loaded every model by loading step 13; the world finds
    // them in the list. The first world bakes and caches the light map.
    GameLists lists;
    // Each world's scenery copies are listed in the models; they go with it.
    auto forgetCopies = [&] {
        for (KesObject* model : lists.models)
            model->placedObjects.clear();
    };
    lists.makeWorld();
    lists.world.reset();
    forgetCopies();
    for (auto _ : state) {
        {
            KesWorld world(kCourseMap, &lists.textures, lists.textureBatches, lists.materialBatches,
                           lists.materials, lists.models);
            glFinish();
            benchmark::DoNotOptimize(world.stripVertexBuffer);
            state.PauseTiming();
        }
        forgetCopies();
        state.ResumeTiming();
    }
}
BENCHMARK(WorldLoadWarmCache)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
