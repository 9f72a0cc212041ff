// The height map's decoder on the bytes themselves (no file, no GL).
#include "FuzzSupport.h"
#include "KesWorld.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    std::remove("err.txt");
    std::vector<float> heights;
    int columns = 0, rows = 0;
    KesWorld::decodeHeightMap(std::vector<uint8_t>(data, data + size), "f.rgb", heights, columns, rows);
    return 0;
}
