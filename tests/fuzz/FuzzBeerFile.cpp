// The beer file placed onto a small slope.
#include "FuzzSupport.h"
#include "KesManageActionObject.h"
#include "KesObject.h"
#include "KesVector.h"
#include "KesWorld.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    // Built on the first input only and reused by all later ones; it is never deleted.
    static KesWorld* world = [] {
        auto* w = new KesWorld();
        std::vector<float> grid(144);
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < 12; ++i)
                grid[size_t(i + 12 * j)] = 100.0f - 4.0f * j + float((i * 5 + j * 3) % 4);
        w->buildTerrain(grid.data(), 12, 12);
        return w;
    }();
    writeFuzzInput("beers.txt", data, size);
    KesVector light(0.0f, 1.0f, 1.0f);
    KesObject beerModel;
    // A 30-unit box gives the beer model a size to place.
    beerModel.bboxMax[0] = beerModel.bboxMax[1] = beerModel.bboxMax[2] = 30.0f;
    KesManageActionObject beers;
    beers.add(&beerModel, "beers.txt", world, &light);
    return 0;
}
