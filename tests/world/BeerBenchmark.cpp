// Loading the default set's beers as the game's loading does (not a test):
// the beer file read, every beer's shadow cast onto the generated course and
// the shadow vertex buffer built. The course's terrain is built once, before
// timing. Needs a display (run it under xvfb-run) and the generated data set.

#include "KesManageActionObject.h"
#include "KesObject.h"
#include "KesWorld.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The beer model and the course's terrain, seen from a scratch directory
// (the shadow traces land there).
struct Course {
    ScratchDir scratch;
    ModelLibrary library;
    KesObject* beer = nullptr;
    KesWorld world;
    bool ready = false;

    Course()
    {
        std::filesystem::create_symlink(gameDataDir() + "/data", scratch.file("data"));
        ensureGlContext();
        beer = new KesObject();
        library.models.push_back(beer);
        std::vector<float> heights;
        int columns = 0, rows = 0;
        const std::vector<uint8_t> file = readBinaryFile("data/maps/twin_paths.rgb");
        ready = library.load(*beer, "data/models/booze.3DS", true) == 0 &&
                KesWorld::decodeHeightMap(file, "data/maps/twin_paths.rgb", heights, columns, rows) == 0 &&
                world.buildTerrain(heights.data(), columns, rows) == 0;
    }
};

void loadBeers(benchmark::State& state)
{
    Course course;
    if (!course.ready) {
        state.SkipWithError("the generated data set did not load");
        return;
    }
    int beers = 0, vertices = 0;
    for (auto _ : state) {
        KesManageActionObject manager;
        KesVector light(0.0f, 1.0f, 1.0f);
        manager.add(course.beer, "data/maps/twin_paths_beer.txt", &course.world, &light);
        manager.buildVertexBuffer();
        beers = int(manager.objects.size());
        vertices = manager.totalVertices;
        course.beer->actionObjects.clear();
    }
    state.counters["beers"] = beers;
    state.counters["vertices"] = vertices;
}
BENCHMARK(loadBeers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
