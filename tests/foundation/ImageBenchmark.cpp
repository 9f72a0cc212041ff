// Decoding speed of the image readers on 1024 x 1024 pictures, beside
// stb_image decoding the same files. Not a test: run bench_images.

#include "ImageFixtures.h"
#include "KesTexture.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <stb_image.h>

namespace {

// Every picture is kSide x kSide pixels, and each benchmark reports that pixel count per iteration
// as items processed.
constexpr int kSide = 1024;

// Counts the images it is handed; creates nothing.
class NullTexture : public KesTexture {
public:
    // Returning 0 lets the reader report success; DoNotOptimize keeps the decoded pixels from
    // being optimised away.
    int createTexture(const KesImage& image) override
    {
        benchmark::DoNotOptimize(image.pixels);
        return 0;
    }
};

// Bands of 16 equal pixels with a little texture, so run-length files
// shrink without being trivial.
Bytes picture(int channels)
{
    // Each channel depends only on the 16-pixel band of x and of y, plus 5 where bit 4 of x ^ y is
    // clear, wrapping at 256; at x = 16, y = 0 channel 0 is 37.
    Bytes rgb(size_t(kSide) * kSide * channels);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < channels; ++c)
                rgb[(size_t(y) * kSide + x) * channels + c] =
                    uint8_t((x / 16) * (37 + c * 11) + (y / 16) * (91 - c * 7) + ((x ^ y) & 16 ? 0 : 5));
    return rgb;
}

Bytes tgaRunLength(const Bytes& rgb)
{
    Bytes file = tgaHeader(10, kSide, kSide, 24);
    const size_t count = size_t(kSide) * kSide;
    size_t i = 0;
    auto same = [&](size_t a, size_t b) { return std::equal(&rgb[3 * a], &rgb[3 * a + 3], &rgb[3 * b]); };
    // put writes a pixel as B, G, R, the order TGA stores.
    auto put = [&](size_t p) { file.insert(file.end(), {rgb[3 * p + 2], rgb[3 * p + 1], rgb[3 * p]}); };
    while (i < count) {
        size_t run = 1;
        // A run packet repeats one pixel, and its header 0x80 | (run - 1) can count at most 128
        // pixels.
        while (i + run < count && run < 128 && same(i, i + run))
            ++run;
        if (run > 1) {
            file.push_back(uint8_t(0x80 | (run - 1)));
            put(i);
        } else {
            size_t raw = 1;
            // A raw packet stops before a pixel that equals the next one, so that pair can open a
            // run: A B C C becomes header 1 with A and B, then 0x81 with C.
            while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1)))
                ++raw;
            file.push_back(uint8_t(raw - 1));
            for (size_t k = 0; k < raw; ++k)
                put(i + k);
            run = raw;
        }
        i += run;
    }
    return file;
}

Bytes tgaRaw(const Bytes& rgb)
{
    Bytes file = tgaHeader(2, kSide, kSide, 24);
    for (size_t i = 0; i < rgb.size(); i += 3)
        file.insert(file.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
    return file;
}

// The SGI builders take one plane per channel, so the interleaved RGB is split apart.
std::vector<Bytes> planesOf(const Bytes& rgb)
{
    std::vector<Bytes> planes(3, Bytes(size_t(kSide) * kSide));
    for (size_t i = 0; i < planes[0].size(); ++i)
        for (int c = 0; c < 3; ++c)
            planes[size_t(c)][i] = rgb[3 * i + size_t(c)];
    return planes;
}

void ours(benchmark::State& state, const char* file, int (KesTexture::*reader)(const char*))
{
    for (auto _ : state) {
        NullTexture texture;
        // Each iteration uses a fresh texture, and any nonzero result marks the benchmark as
        // failed.
        if ((texture.*reader)(file) != 0)
            state.SkipWithError("decode failed");
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void stb(benchmark::State& state, const char* file)
{
    for (auto _ : state) {
        int w, h, n;
        unsigned char* pixels = stbi_load(file, &w, &h, &n, 0);
        if (!pixels)
            state.SkipWithError("stb failed");
        stbi_image_free(pixels);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

}  // namespace

int main(int argc, char** argv)
{
    ScratchDir scratch;
    const Bytes rgb = picture(3);
    writeBinaryFile("rle.tga", tgaRunLength(rgb));
    writeBinaryFile("raw.tga", tgaRaw(rgb));
    writeBinaryFile("pic.bmp", bmp24(kSide, kSide, rgb));
    writeBinaryFile("verbatim.rgb", sgiVerbatim(kSide, kSide, planesOf(rgb)));
    writeBinaryFile("rle.rgb", sgiRunLength(kSide, kSide, planesOf(rgb)));

    benchmark::RegisterBenchmark("TGA_RLE/ours", ours, "rle.tga", &KesTexture::loadTGA);
    benchmark::RegisterBenchmark("TGA_RLE/stb", stb, "rle.tga");
    benchmark::RegisterBenchmark("TGA_raw/ours", ours, "raw.tga", &KesTexture::loadTGA);
    benchmark::RegisterBenchmark("TGA_raw/stb", stb, "raw.tga");
    // loadBMP also has a two-file form, so the pointer's type has to pick the one-argument
    // overload.
    int (KesTexture::*loadBMP)(const char*) = &KesTexture::loadBMP;  // the one-file form
    benchmark::RegisterBenchmark("BMP24/ours", ours, "pic.bmp", loadBMP);
    benchmark::RegisterBenchmark("BMP24/stb", stb, "pic.bmp");
    // stb_image reads no SGI files, so these two run without a counterpart.
    benchmark::RegisterBenchmark("SGI_verbatim/ours", ours, "verbatim.rgb", &KesTexture::loadRGB);
    benchmark::RegisterBenchmark("SGI_RLE/ours", ours, "rle.rgb", &KesTexture::loadRGB);

    // Initialize comes after registration and parses the filter flags from the command line.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
