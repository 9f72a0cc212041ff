// The material map read onto a small terrain.
#include "FuzzSupport.h"
#include "FuzzWorld.h"
#include "KesGroundType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    static KesWorld* world = fuzzWorld(40, 33);
    writeFuzzInput("m.bmp", data, size);
    if (world->loadMatMap("m.bmp") == 0)
        world->getMaterialWeight(500.0f, 400.0f, KesGroundType::snow);
    return 0;
}
