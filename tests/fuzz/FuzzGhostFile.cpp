// A ghost track file, read and played back to its end.
#include "FuzzSupport.h"
#include "KesGhostTrack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    writeFuzzInput("data/saves/f.txt", data, size);
    KesGhostTrack ghost;
    ghost.load("data/maps/f.rgb");
    for (int i = 0; i < 64 && !ghost.advance(1.0f); ++i)
        ghost.currentMatrix();
    return 0;
}
