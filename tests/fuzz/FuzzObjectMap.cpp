// The object map, placed with a small fixed placement bitmap.
#include "FuzzScenery.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    static const bool bitmap = [] {
        // 4 x 2 pixels, 24 bits, rows of 12 bytes: a tree (green 160) and a rock (grey 200).
        std::vector<uint8_t> bmp = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 2, 0,
                                    0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0, 0, 0};
        const uint8_t pixels[24] = {0, 160, 0, 0, 0, 0, 200, 200, 200, 0, 0, 0, 0, 0, 0, 0, 160, 0, 0, 0, 0, 9, 9, 9};
        bmp.insert(bmp.end(), pixels, pixels + sizeof pixels);
        writeFuzzInput("data/maps/f.bmp", bmp.data(), bmp.size());
        return true;
    }();
    (void)bitmap;
    writeFuzzInput("data/maps/f.txt", data, size);
    placeScenery();
    return 0;
}
