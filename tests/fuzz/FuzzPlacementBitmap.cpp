// The placement bitmap, read with a small fixed object map.
#include "FuzzScenery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    // The static lambda writes the object map once per process; later inputs overwrite only the
    // bitmap.
    static const bool objectMap = [] {
        const char map[] = "#\n1 tree.3DS 0 160 0\n2 rock.3DS 200 200 200\n#\n2 0.080 -90.000 0.000 0 0 19.040 0\n"
                           "1 0.500 0.000 0.000 45 0 0 0\n";
        // The size leaves out the string's terminating NUL.
        writeFuzzInput("data/maps/f.txt", reinterpret_cast<const uint8_t*>(map), sizeof map - 1);
        return true;
    }();
    (void)objectMap;
    writeFuzzInput("data/maps/f.bmp", data, size);
    placeScenery();
    return 0;
}
