// Every picture reader: the first byte picks the format, the rest is the file.
#include "FuzzSupport.h"
#include "KesTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    enterFuzzScratchDir();
    using Reader = int (KesTexture::*)(const char*);
    static const struct {
        const char* name;
        Reader reader;
    } formats[] = {
        {"f.bmp", &KesTexture::loadBMP}, {"f.bmp", &KesTexture::loadBMPAlpha}, {"f.tga", &KesTexture::loadTGA},
        {"f.rgb", &KesTexture::loadRGB}, {"f.gif", &KesTexture::loadGIF},      {"f.jpg", &KesTexture::loadJPG},
    };
    const auto& format = formats[data[0] % (sizeof formats / sizeof formats[0])];
    // Other TGA image types end the process by design.
    if (format.reader == &KesTexture::loadTGA && size > 3 && data[3] != 1 && data[3] != 2 && data[3] != 9 && data[3] != 10)
        return 0;
    writeFuzzInput(format.name, data + 1, size - 1);
    KesTexture texture;
    (texture.*format.reader)(format.name);
    return 0;
}
