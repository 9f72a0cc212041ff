// Loading the ten generated models: the game's reader and assembly (GL work
// stood in) beside assimp importing the same files.

#include "KesObject.h"
#include "ModelCatalog.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

namespace {

// Built once outside the timed loops, so path building is not measured.
std::vector<std::string> modelPaths()
{
    std::vector<std::string> paths;
    for (const auto& entry : buildModelSet())
        paths.push_back(gameDataDir() + "/" + entry.first);
    return paths;
}

void gameReader(benchmark::State& state)
{
    ScratchDir scratch;
    HeadlessModelGl gl;
    const std::vector<std::string> paths = modelPaths();
    for (auto _ : state) {
        ModelLibrary library;
        for (const std::string& path : paths) {
            library.models.push_back(new KesObject());
            library.load(*library.models.back(), path);
        }
        // Keeps the last model's face count alive, so the loads cannot be optimised away.
        benchmark::DoNotOptimize(library.models.back()->faceCount);
    }
}
BENCHMARK(gameReader)->Unit(benchmark::kMillisecond);

// One importer per file inside the timed loop, so its construction is measured too. Flags 0 ask
// for no post-processing.
void assimpImporter(benchmark::State& state)
{
    const std::vector<std::string> paths = modelPaths();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            Assimp::Importer importer;
            benchmark::DoNotOptimize(importer.ReadFile(path, 0));
        }
    }
}
BENCHMARK(assimpImporter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
