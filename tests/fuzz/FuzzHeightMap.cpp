// The height map's decoder (no file, no GL); what decodes is built into a
// terrain and asked for heights.
#include "FuzzSupport.h"
#include "KesWorld.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    std::remove("err.txt");
    std::vector<float> heights;
    int columns = 0, rows = 0;
    if (KesWorld::decodeHeightMap(std::vector<uint8_t>(data, data + size), "f.rgb", heights, columns, rows) != 0)
        return 0;
    KesWorld world;
    if (world.buildTerrain(heights.data(), columns, rows) == 0)
        world.getHeight(100.0f, 100.0f);
    return 0;
}
