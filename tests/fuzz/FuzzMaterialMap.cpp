// The material map read onto a small terrain.
#include "FuzzSupport.h"
#include "KesGroundType.h"
#include "KesWorld.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    static KesWorld* world = [] {
        auto* w = new KesWorld();
        std::vector<float> heights(40 * 33);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = float(i % 251);
        w->buildTerrain(heights.data(), 40, 33);
        return w;
    }();
    writeFuzzInput("m.bmp", data, size);
    if (world->loadMatMap("m.bmp") == 0)
        world->getMaterialWeight(500.0f, 400.0f, KesGroundType::snow);
    return 0;
}
