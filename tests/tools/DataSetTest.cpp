// The generated default data set: every file the game loads is there, in a
// form its reader takes, the same bytes on every run; the course, sounds and
// music hold what the game relies on. Headers are checked here directly;
// stb_image and libvorbisfile decode independently of the game's readers.

#include "MapSet.h"
#include "ModelSet.h"
#include "ModelTextures.h"
#include "TestSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Joins a path relative to the generated game folder with a slash.
std::string game(const std::string& relative)
{
    return gameDataDir() + "/" + relative;
}

// Little-endian 16-bit read at a byte offset; the caller keeps at + 1 inside the buffer.
uint32_t le16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
// A 32-bit little-endian value made from two 16-bit halves, low half first.
uint32_t le32(const Bytes& b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }
// Big-endian reads, as the SGI header and its row offset table use.
uint32_t be16(const Bytes& b, size_t at) { return (b[at] << 8) | b[at + 1]; }
uint32_t be32(const Bytes& b, size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

// An image decoded by stb_image: RGB, top row first.
struct Decoded {
    int width = 0, height = 0;
    Bytes rgb;
    // Pointer to the three bytes of pixel (x, y), with y counted from the top row.
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Decoded decode(const std::string& path)
{
    Decoded d;
    int n = 0;
    Bytes file = readBinaryFile(path);
    // Forces three components whatever the file holds; n only receives the file's own count. On
    // failure p is null and rgb stays empty.
    uint8_t* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &d.width, &d.height, &n, 3);
    if (p) {
        d.rgb.assign(p, p + static_cast<size_t>(d.width) * d.height * 3);
        stbi_image_free(p);
    }
    return d;
}

// The SGI files the game reads: header fields, and every run-length row
// starting inside the file; returns channel 0 rows, first stored row first.
std::vector<Bytes> readSgiChannel0(const std::string& path, int& width, int& height, int& channels)
{
    Bytes b = readBinaryFile(path);
    EXPECT_GE(b.size(), 512u);
    // If the file is shorter than the 512-byte header, nothing is read and an empty row list comes
    // back.
    if (b.size() < 512)
        return {};
    // 474 is the SGI magic number. Byte 3 is one byte per channel, and the colour map field at 104
    // must be 0 for normal pixels.
    EXPECT_EQ(be16(b, 0), 474u);
    EXPECT_EQ(b[3], 1);
    EXPECT_EQ(be32(b, 104), 0u);
    width = static_cast<int>(be16(b, 6));
    height = static_cast<int>(be16(b, 8));
    channels = static_cast<int>(be16(b, 10));
    EXPECT_TRUE(channels == 1 || channels == 3 || channels == 4);
    // One row per stored row, each width bytes, zero-filled until decoded.
    std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width)));
    // Storage byte 0 means verbatim. Channel 0 is the first width x height bytes after the header,
    // one plane per channel, so the file size must match exactly.
    if (b[2] == 0) {
        EXPECT_EQ(b.size(), 512u + static_cast<size_t>(width) * height * channels);
        for (int r = 0; r < height; ++r)
            std::copy_n(b.begin() + 512 + static_cast<long>(r) * width, width, rows[static_cast<size_t>(r)].begin());
        return rows;
    }
    EXPECT_EQ(b[2], 1);
    // RLE: the offset table after the header has one big-endian entry per row per channel, channel
    // 0's rows first. Only the first height entries fill rows, yet every entry is decoded and
    // checked.
    for (int r = 0; r < height * channels; ++r) {
        size_t pos = be32(b, 512 + static_cast<size_t>(r) * 4);
        EXPECT_LT(pos, b.size());
        if (pos >= b.size())
            return {};
        Bytes row;
        // The low seven bits of each control byte are a count. With the high bit set, that many
        // literal bytes follow; otherwise the next byte repeats count times. E.g. 0x83 copies the
        // next three bytes, while 0x05 0x20 gives five 0x20 bytes.
        while (row.size() < static_cast<size_t>(width) && pos < b.size()) {
            uint8_t c = b[pos++], count = c & 0x7F;
            // A zero count ends the row. That must only come after width bytes are out, so an
            // early terminator is reported.
            EXPECT_NE(count, 0) << "row " << r << " ends before it is full";
            if (count == 0)
                break;
            for (int i = 0; i < count && pos < b.size(); ++i)
                row.push_back(c & 0x80 ? b[pos++] : b[pos]);
            // A run reads b[pos] repeatedly without advancing, so the position steps past its
            // value byte here.
            if (!(c & 0x80))
                ++pos;
        }
        EXPECT_EQ(row.size(), static_cast<size_t>(width));
        if (r < height)
            rows[static_cast<size_t>(r)] = row;
    }
    return rows;
}

// A 24-bit BMP as the game reads it: pixels (B, G, R) packed from byte 54,
// first stored row first.
struct Bmp {
    int width = 0, height = 0;
    Bytes pixels;
    // storedRow counts in file order. With a positive height, BMP rows are stored bottom first, so
    // row 0 is the bottom of the picture.
    const uint8_t* at(int x, int storedRow) const { return &pixels[(static_cast<size_t>(storedRow) * width + x) * 3]; }
};

Bmp readBmp(const std::string& path)
{
    Bmp bmp;
    Bytes b = readBinaryFile(path);
    EXPECT_GE(b.size(), 54u) << path;
    if (b.size() < 54)
        return bmp;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // Offset 14 holds the info header size: 40 is the plain info header, which puts the pixels
    // right after it at byte 54. Offset 28 is bits per pixel.
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le16(b, 28), 24u) << path;
    bmp.width = static_cast<int>(le32(b, 18));
    bmp.height = static_cast<int>(le32(b, 22));
    EXPECT_GT(bmp.height, 0);
    // A width that is a multiple of 4 makes each row's 3 x width bytes a multiple of 4. Rows then
    // need no padding and can be indexed as one packed block; e.g. width 64 gives 192-byte rows.
    EXPECT_EQ(bmp.width % 4, 0) << path << ": packed rows must also be padded rows";
    EXPECT_EQ(b.size(), 54u + static_cast<size_t>(bmp.width) * bmp.height * 3) << path;
    // Offset 2 holds the whole file size.
    EXPECT_EQ(le32(b, 2), b.size());
    bmp.pixels.assign(b.begin() + 54, b.end());
    return bmp;
}

// Splits on newlines. A final newline adds no empty last line, and empty text gives no lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class GeneratedSet : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(game("data")))
            GTEST_SKIP() << "no generated data set";
    }
};

} // namespace

TEST_F(GeneratedSet, EveryFileTheGameLoadsIsThere)
{
    // The second tune is expected at the top of the game folder, unlike the first under
    // data/music.
    std::vector<std::string> files = {
        "data/textures/load_screen.bmp", "02.ogg", "data/music/01.ogg", "data/textures/Font.tga",
        "data/textures/Font_mask.bmp", "data/textures/snow4.tga", "data/textures/grass11.tga",
        "data/textures/ice8.tga", "data/maps/twin_paths.txt", "data/maps/twin_paths.rgb",
        "data/maps/twin_paths.bmp", "data/maps/twin_paths_conv.bmp", "data/maps/twin_paths_beer.txt",
        "data/textures/snowflake.bmp", "data/textures/auge.txt", "data/textures/speed.bmp",
        "data/textures/speed_o.bmp", "data/textures/speed_a.bmp", "data/textures/zzz.bmp",
        "data/textures/zzz_o.bmp", modeltex::kLeavesMaskPath};
    for (const char* sound : {"snore", "horn", "win", "lost", "start", "lose", "grass", "pfferp", "speed", "ice",
                              "heya", "jump"})
        files.push_back(std::string("data/sounds/") + sound + ".wav");
    for (const char* face : {"up", "lt", "ft", "rt", "bk", "dn"})
        files.push_back(std::string("data/textures/sky3/") + face + ".tga");
    for (const char* texture : {modeltex::kBark, modeltex::kLeaves, modeltex::kFur, modeltex::kSkin, modeltex::kCloth,
                                modeltex::kLabel, modeltex::kGlass, modeltex::kStone, modeltex::kWood,
                                modeltex::kMushroom, modeltex::kHorn, modeltex::kEye})
        files.push_back(std::string("data/textures/") + texture);
    for (const std::string& f : files)
        EXPECT_TRUE(fs::is_regular_file(game(f))) << f;
    EXPECT_TRUE(fs::is_directory(game("data/saves")));
    EXPECT_FALSE(fs::exists(game("score.txt"))) << "a fresh set starts with an empty table";

    // Each frame of the eye's list exists; the list has LF line ends only.
    std::string list = readTextFile(game("data/textures/auge.txt"));
    // The frame list must use LF only and end with a newline. Its first frame is the eye texture,
    // and every listed frame must exist.
    EXPECT_EQ(list.find('\r'), std::string::npos);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back(), '\n');
    std::vector<std::string> frames = lines(list);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.front(), std::string("data/textures/") + modeltex::kEye);
    for (const std::string& f : frames)
        EXPECT_TRUE(fs::is_regular_file(game(f))) << f;
}

TEST_F(GeneratedSet, SameBytesOnEveryRunAndStaleCachesGone)
{
    ScratchDir scratch;
    const std::string fresh = scratch.file("game");
    // Cache files named like a light map and a shadow bake are planted first. The generator run
    // must remove them.
    const std::string staleCache = fresh + "/data/maps/twin_paths_10_4_8_0.00_0.71_0.71.bmp";
    const std::string staleShadows = fresh + "/data/maps/twin_paths_shadows_4_4_20_0.0000_0.7071_-0.7071.bake";
    fs::create_directories(fresh + "/data/maps");
    writeTextFile(staleCache, "old light map");
    writeTextFile(staleShadows, "old shadows");
    // Both paths are quoted so spaces in them survive the shell.
    const std::string command = std::string("\"") + KES_DATAGEN_EXE + "\" \"" + fresh + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(staleCache));
    EXPECT_FALSE(fs::exists(staleShadows));

    int compared = 0;
    // Each file of the fresh run must match its counterpart in the default set byte for byte. More
    // than 50 compared files shows the walk covered the set.
    for (const auto& entry : fs::recursive_directory_iterator(fresh)) {
        if (!entry.is_regular_file())
            continue;
        std::string relative = fs::relative(entry.path(), fresh).string();
        SCOPED_TRACE(relative);
        EXPECT_TRUE(readBinaryFile(entry.path().string()) == readBinaryFile(game(relative)));
        ++compared;
    }
    EXPECT_GT(compared, 50);
}

TEST_F(GeneratedSet, PicturesHaveTheFormsTheReadersTake)
{
    std::map<std::string, int> formats;
    for (const auto& entry : fs::recursive_directory_iterator(game("data/textures"))) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = entry.path().string(), ext = entry.path().extension().string();
        SCOPED_TRACE(path);
        Bytes b = readBinaryFile(path);
        // 18 bytes is the TGA header, the longest fixed header read below.
        ASSERT_GE(b.size(), 18u);
        if (ext == ".bmp") {
            readBmp(path);
            formats["bmp"]++;
        } else if (ext == ".tga") {
            // TGA header: byte 2 is the image type (2 for uncompressed true-colour, 10 for
            // run-length true-colour). Byte 1 is the colour map type and byte 16 the bits per
            // pixel.
            EXPECT_TRUE(b[2] == 2 || b[2] == 10);
            EXPECT_EQ(b[1], 0);
            EXPECT_TRUE(b[16] == 24 || b[16] == 32);
            formats[b[2] == 2 ? "tga raw" : "tga rle"]++;
        } else if (ext == ".gif") {
            // Only the 87a signature is accepted. Bit 7 of byte 10, the packed screen field, flags
            // a global colour table.
            EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF87a");
            EXPECT_TRUE(b[10] & 0x80) << "global colour table";
            formats["gif"]++;
        } else if (ext == ".rgb" || ext == ".sgi") {
            int w, h, c;
            readSgiChannel0(path, w, h, c);
            formats["sgi"]++;
            // stb_image does not read SGI, so these files skip the independent decode.
            continue;
        } else {
            continue;
        }
        // Every other accepted picture must also decode through stb_image; if it fails, stb's
        // reason is printed.
        Decoded d = decode(path);
        EXPECT_GT(d.width, 0) << stbi_failure_reason();
    }
    // Each format, and each TGA storage kind, must occur at least once, so every reader path is
    // exercised.
    for (const char* kind : {"bmp", "tga raw", "tga rle", "gif", "sgi"})
        EXPECT_GT(formats[kind], 0) << kind;
}

TEST_F(GeneratedSet, SkyFacesMeetWithoutSeams)
{
    // Around the horizon: ft, rt, bk, lt; the right edge of each is the left
    // edge of the next.
    const char* ring[] = {"ft", "rt", "bk", "lt"};
    // Index (i + 1) % 4 wraps lt back to ft, closing the ring. Over all rows, the largest channel
    // difference between a's last column and b's first may be 2.
    for (int i = 0; i < 4; ++i) {
        Decoded a = decode(game(std::string("data/textures/sky3/") + ring[i] + ".tga"));
        Decoded b = decode(game(std::string("data/textures/sky3/") + ring[(i + 1) % 4] + ".tga"));
        ASSERT_EQ(a.height, b.height);
        int worst = 0;
        for (int y = 0; y < a.height; ++y)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(a.at(a.width - 1, y)[c] - b.at(0, y)[c]));
        EXPECT_LE(worst, 2) << ring[i] << " | " << ring[(i + 1) % 4];
    }
    // Sky above, haze below: the top of the front face is bluer than its bottom.
    Decoded ft = decode(game("data/textures/sky3/ft.tga"));
    // Row 0 is the top; at the middle column, blue must exceed red by more than 100.
    EXPECT_GT(ft.at(ft.width / 2, 0)[2] - ft.at(ft.width / 2, 0)[0], 100);
}

TEST_F(GeneratedSet, FontSheetHoldsEachCodeInItsCell)
{
    Decoded font = decode(game("data/textures/Font.tga"));
    ASSERT_EQ(font.width, font.height);
    // The sheet is a 16 x 16 grid of square cells.
    const int cell = font.width / 16;
    auto ink = [&](int code) {
        // Cell k = code - 32 sits at column k % 16 and row k / 16; e.g. 0xE9 gives k = 201, row
        // 12, column 9. The red channel over the cell's pixels is summed.
        int k = code - 32, sum = 0;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                sum += font.at((k % 16) * cell + x, (k / 16) * cell + y)[0];
        return sum;
    };
    EXPECT_EQ(ink(' '), 0);
    // 255 x 20 is about twenty fully lit pixels.
    for (int code : {int('A'), int('z'), int('0'), int('!'), int(':'), 0xE9 /* e acute */})
        EXPECT_GT(ink(code), 255 * 20) << code;
    // Code 256 gives k = 224, the first cell after codes 32 to 255, at row 14, column 0.
    EXPECT_EQ(ink(224 + 32), 0) << "cells past the last code stay empty";
    // "T" has its bar at the top of its cell: the picture is not upside down.
    auto widestRow = [&](int code, int fromRow, int toRow) {
        // Returns the largest number of pixels above 128 in any one row from fromRow up to toRow
        // of the code's cell.
        int k = code - 32, widest = 0;
        for (int y = fromRow; y < toRow; ++y) {
            int inked = 0;
            for (int x = 0; x < cell; ++x)
                inked += font.at((k % 16) * cell + x, (k / 16) * cell + y)[0] > 128;
            widest = std::max(widest, inked);
        }
        return widest;
    };
    // The widest row in the top half must be more than twice as wide as the widest row in the
    // bottom half.
    EXPECT_GT(widestRow('T', 0, cell / 2), 2 * widestRow('T', cell / 2, cell));

    Decoded mask = decode(game("data/textures/Font_mask.bmp"));
    EXPECT_EQ(mask.width, mask.height) << "the same 16 x 16 grid";
    EXPECT_EQ(mask.width % 16, 0);
    // The red value of the top-left pixel.
    EXPECT_EQ(mask.at(0, 0)[0], 255) << "the mask leaves the background as it is";
}

TEST_F(GeneratedSet, HudMasksStartEmptyAndFillUp)
{
    // The dial's alpha is overlay x overlay turned by half a turn at speed 0:
    // it must be empty then, and the overlay's upper half is the full arc.
    Bmp overlay = readBmp(game("data/textures/speed_o.bmp"));
    ASSERT_GT(overlay.width, 0);
    int worst = 0, lit = 0;
    for (int y = 0; y < overlay.height; ++y)
        for (int x = 0; x < overlay.width; ++x) {
            // The pixel at the half-turned position; index 2 is red in BMP's B, G, R order.
            int turned = overlay.at(overlay.width - 1 - x, overlay.height - 1 - y)[2];
            // The product over 255 is large only where the overlay and its turned copy both light
            // up. At most 8 anywhere means the two do not overlap.
            worst = std::max(worst, overlay.at(x, y)[2] * turned / 255);
            // More than 500 bright pixels stops an empty overlay from passing.
            lit += overlay.at(x, y)[2] > 128;
        }
    EXPECT_LE(worst, 8);
    EXPECT_GT(lit, 500);
    // The gauge overlay shows its lower half (full energy) and hides the upper.
    Bmp gauge = readBmp(game("data/textures/zzz_o.bmp"));
    ASSERT_GT(gauge.height, 0);
    // Stored row 1 is near the bottom of the picture and height - 2 near the top, since BMP rows
    // start at the bottom.
    EXPECT_EQ(gauge.at(gauge.width / 2, 1)[2], 255);
    EXPECT_EQ(gauge.at(gauge.width / 2, gauge.height - 2)[2], 0);
}

namespace {

// World size of one grid cell; height samples sit kCell apart in x and z.
constexpr float kCell = 50.0f;

struct Course {
    int columns = 0, rows = 0;
    std::vector<float> heights;  // index x + z * columns
    // Height sample at grid column x and row z, taken from the SGI's stored rows.
    float at(int x, int z) const { return heights[static_cast<size_t>(z) * columns + x]; }
    // The game's height query: the cell's lower or upper triangle.
    float height(float x, float z) const
    {
        // Splits the cell along its diagonal and interpolates in the triangle that holds the
        // point. E.g. x = 75, z = 60 gives i = j = 1, dx = 0.5, dz = 0.2; since 0.2 < 0.5 the
        // lower triangle is used: 0.3 at(1,1) + 0.5 at(2,1) + 0.2 at(1,2). The point must lie
        // inside the grid so that i + 1 and j + 1 are valid.
        float fx = x / kCell, fz = z / kCell;
        int i = static_cast<int>(fx), j = static_cast<int>(fz);
        float dx = fx - i, dz = fz - j;
        if (dz < 1.0f - dx)
            return (1.0f - dx - dz) * at(i, j) + dx * at(i + 1, j) + dz * at(i, j + 1);
        return (dx + dz - 1.0f) * at(i + 1, j + 1) + (1.0f - dz) * at(i + 1, j) + (1.0f - dx) * at(i, j + 1);
    }
    bool insideWalls(float x, float z) const
    {
        // The point must be two cells from the left edge and three from the right in x, and one
        // from the start and two from the end in z.
        return x > 2 * kCell && x < (columns - 3) * kCell && z > kCell && z < (rows - 2) * kCell;
    }
};

Course readCourse()
{
    Course c;
    int channels = 0;
    // Channel 0 of the height map. Rows are appended in stored order, which gives the x + z x
    // columns index.
    std::vector<Bytes> rows = readSgiChannel0(game("data/maps/twin_paths.rgb"), c.columns, c.rows, channels);
    for (const Bytes& row : rows)
        for (uint8_t v : row)
            c.heights.push_back(v);
    return c;
}

} // namespace

TEST_F(GeneratedSet, CourseRunsDownhillBetweenTheWalls)
{
    Course c = readCourse();
    ASSERT_EQ(c.columns, kCourseColumns);
    ASSERT_EQ(c.rows, kCourseRows);
    ASSERT_TRUE(c.insideWalls(2000.0f, 90.0f)) << "the game's start point";
    // The valley floor (the lowest point of each row) falls from the start
    // to the finish, by most of the height range.
    auto floorOf = [&](int z) {
        // 255 is the highest byte value, so any sample lowers it. Columns 3 to columns - 4 leave
        // out the wall edges.
        float lowest = 255.0f;
        for (int x = 3; x < c.columns - 3; ++x)
            lowest = std::min(lowest, c.at(x, z));
        return lowest;
    };
    // The floor near the start (row 2) must lie more than 150 above the floor near the finish.
    EXPECT_GT(floorOf(2) - floorOf(c.rows - 3), 150.0f);
    // Its sides rise toward the side walls.
    int mid = c.rows / 2;
    EXPECT_GT(c.at(3, mid), floorOf(mid) + 30.0f);
    EXPECT_GT(c.at(c.columns - 4, mid), floorOf(mid) + 30.0f);

    // Material map: at least the grid's size, no black (unweighted) pixel,
    // every material present.
    Bmp material = readBmp(game("data/maps/twin_paths_conv.bmp"));
    ASSERT_GE(material.width, c.columns);
    ASSERT_GE(material.height, c.rows);
    int share[3] = {0, 0, 0};
    for (int z = 0; z < c.rows; ++z)
        for (int x = 0; x < c.columns; ++x) {
            // Weights sit in B, G, R order: red (p[2]) for snow, green for grass, blue (p[0]) for
            // ice. Only the grid-sized part of the picture is checked.
            const uint8_t* p = material.at(x, z);
            EXPECT_GT(p[0] + p[1] + p[2], 0) << x << "," << z;
            share[0] += p[2] > 128;
            share[1] += p[1] > 128;
            share[2] += p[0] > 128;
        }
    EXPECT_GT(share[0], c.columns * c.rows / 2) << "mostly snow";
    EXPECT_GT(share[1], 20) << "grass patches";
    EXPECT_GT(share[2], 10) << "ice";
}

TEST_F(GeneratedSet, SceneryMapPlacesUprightCopiesInsideTheCourse)
{
    Course c = readCourse();
    std::vector<std::string> text = lines(readTextFile(game("data/maps/twin_paths.txt")));
    int hashes = 0;
    std::map<int, std::array<int, 3>> colours;  // id -> r, g, b
    std::map<int, std::string> models;
    std::map<int, int> transforms;
    // Only the game's still models under data/models/ may be named: the map
    // then reuses the loaded model, and its copies are drawn baked.
    const std::set<std::string> placeable = {"tree.3DS", "saeule.3DS", "root_1.3DS", "mushrooms_1.3DS", "booze.3DS"};
    for (const std::string& line : text) {
        // Each line must carry no CR and fit the game's line reading.
        ASSERT_EQ(line.find('\r'), std::string::npos);
        ASSERT_LT(line.size(), 199u) << "the game reads longer lines in pieces";
        // Lines starting with # separate sections: model types come after the first, their
        // transforms after the second. Lines before any # are not checked.
        if (!line.empty() && line[0] == '#') {
            ++hashes;
            continue;
        }
        // Read as the game reads them.
        if (hashes == 1) {
            int id, r, g, b;
            char model[200];
            // %199s keeps the name within the 200-byte buffer. A type line holds an id, a model
            // file name and an r g b colour.
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %199s %d %d %d", &id, model, &r, &g, &b), 5) << line;
            EXPECT_LE(std::strlen(model), 51u);
            EXPECT_TRUE(placeable.count(model)) << model;
            EXPECT_TRUE(fs::is_regular_file(game(std::string("data/models/") + model))) << model;
            colours[id] = {r, g, b};
            models[id] = model;
        } else if (hashes == 2) {
            int id;
            float scale, rx, rz, ry, dx = 0, dy = 0, dz = 0;
            // A transform line holds the id, the scale, the turns about x, z and y in that order,
            // and then an offset. All eight fields must be present.
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %f %f %f %f %f %f %f", &id, &scale, &rx, &rz, &ry, &dx, &dy, &dz),
                      8)
                << line;
            EXPECT_EQ(rx, modeltex::kSceneryTurnX) << "upright copies and collision boxes";
            EXPECT_GT(scale, 0.0f);
            // The game centres a still model on its middle: the lift puts the
            // base back on the ground instead of half under it.
            ASSERT_TRUE(models.count(id)) << line;
            EXPECT_GT(dy, 0.0f) << line;
            // sceneryLift gives the expected lift for this model at this scale; a difference of up
            // to 0.002 is allowed.
            EXPECT_NEAR(dy, sceneryLift(models[id], scale), 2e-3f) << line;
            EXPECT_EQ(dx, 0.0f);
            EXPECT_EQ(dz, 0.0f);
            transforms[id]++;
        }
    }
    EXPECT_EQ(hashes, 2);
    ASSERT_EQ(models[1], "tree.3DS");

    // One transform line per placed copy, and every copy inside the walls.
    Bmp placement = readBmp(game("data/maps/twin_paths.bmp"));
    std::map<int, int> copies;
    for (int row = 0; row < placement.height; ++row)
        for (int col = 0; col < placement.width; ++col) {
            const uint8_t* p = placement.at(col, row);
            // Black pixels hold no copy.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            // The column is mirrored onto x, and both axes are scaled from picture size to course
            // size. E.g. a 128-pixel-wide picture over 80 columns maps column 32 to (128 - 32) x
            // 80 x 50 / 128 = 3000.
            float x = static_cast<float>(placement.width - col) * c.columns * kCell / placement.width;
            float z = static_cast<float>(row) * c.rows * kCell / placement.height;
            EXPECT_TRUE(c.insideWalls(x, z)) << x << "," << z;
            int matched = 0;
            for (const auto& [id, rgb] : colours)
                if (rgb[0] == p[2] && rgb[1] == p[1] && rgb[2] == p[0]) {
                    copies[id]++;
                    ++matched;
                }
            EXPECT_EQ(matched, 1) << "pixel of no type at " << col << "," << row;
        }
    // For each type id, the number of placed pixels must equal the number of transform lines.
    EXPECT_EQ(copies, transforms);
    EXPECT_GT(copies[1], 40) << "trees";
}

TEST_F(GeneratedSet, BeersLieAlongTheCourseWithinReach)
{
    Course c = readCourse();
    std::vector<std::string> text = lines(readTextFile(game("data/maps/twin_paths_beer.txt")));
    ASSERT_GE(text.size(), 8u);
    float lastZ = 0.0f;
    for (const std::string& line : text) {
        float x, y, z;
        // Each line is a beer's x, y, z world position.
        ASSERT_EQ(std::sscanf(line.c_str(), "%f %f %f", &x, &y, &z), 3) << line;
        EXPECT_TRUE(c.insideWalls(x, z));
        // Drawn 10 above the given height; a rider (about 5 above the ground)
        // picks it up within a squared distance of 200.
        float rider = c.height(x, z) + 5.0f;
        // The vertical gap between the drawn beer and the rider must stay below 10.
        EXPECT_LT(std::pow(y + 10.0f - rider, 2.0f), 100.0f) << line;
        // z rises strictly from line to line. lastZ starts at 0, so the first z must also be
        // positive.
        EXPECT_GT(z, lastZ) << "beers follow the course downhill";
        lastZ = z;
    }
}

namespace {

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Expects the canonical 44-byte layout: the fmt chunk right after "WAVEfmt " and the data chunk
// header at byte 36.
Wav readWav(const std::string& path)
{
    Wav w;
    Bytes b = readBinaryFile(path);
    EXPECT_GE(b.size(), 44u);
    if (b.size() < 44)
        return w;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    // Format tag 1 is PCM; channels, rate and bits follow at fixed offsets.
    EXPECT_EQ(le16(b, 20), 1u) << "PCM";
    w.channels = static_cast<int>(le16(b, 22));
    w.rate = static_cast<int>(le32(b, 24));
    w.bits = static_cast<int>(le16(b, 34));
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    size_t bytes = le32(b, 40);
    // The data chunk must run exactly to the end of the file.
    EXPECT_EQ(b.size(), 44 + bytes);
    // Samples are read as 16-bit little-endian whatever bits says; callers check bits themselves.
    // A trailing odd byte is skipped.
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        w.samples.push_back(static_cast<int16_t>(le16(b, i)));
    return w;
}

} // namespace

TEST_F(GeneratedSet, SoundsArePcmAndLoopsCloseWithoutAClick)
{
    for (const char* name : {"snore", "horn", "win", "lost", "start", "lose", "grass", "pfferp", "speed", "ice", "heya",
                             "jump"}) {
        SCOPED_TRACE(name);
        Wav w = readWav(game(std::string("data/sounds/") + name + ".wav"));
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.channels, 1);
        // More than a quarter second of mono samples.
        ASSERT_GT(w.samples.size(), static_cast<size_t>(w.rate) / 4);
        int peak = 0, biggestStep = 0;
        for (size_t i = 0; i < w.samples.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(w.samples[i])));
            if (i > 0)
                biggestStep = std::max(biggestStep, std::abs(w.samples[i] - w.samples[i - 1]));
        }
        EXPECT_LT(peak, 32767) << "no clipping";
        EXPECT_GT(peak, 8000) << "audible";
        // Every sound starts and ends near silence or a zero crossing, so
        // neither starting it nor looping it clicks.
        EXPECT_LT(std::abs(w.samples.front()), 200);
        EXPECT_LT(std::abs(w.samples.back()), 200);
        int seam = std::abs(w.samples.front() - w.samples.back());
        // The first and last samples must meet closely: within 200, or within a quarter of the
        // largest step between neighbours when that is bigger. E.g. a largest step of 4000 allows
        // at most 999.
        EXPECT_LT(seam, std::max(200, biggestStep / 4));
    }
}

TEST_F(GeneratedSet, MusicIsOggVorbisOfHalfAMinute)
{
    for (const char* path : {"data/music/01.ogg", "02.ogg"}) {
        SCOPED_TRACE(path);
        OggVorbis_File vf;
        // ov_fopen returns 0 on success. Each tune must be stereo and last 30 to 60 seconds.
        ASSERT_EQ(ov_fopen(game(path).c_str(), &vf), 0);
        vorbis_info* info = ov_info(&vf, -1);
        EXPECT_EQ(info->channels, 2);
        double seconds = ov_time_total(&vf, -1);
        EXPECT_GE(seconds, 30.0);
        EXPECT_LE(seconds, 60.0);
        // Decode it all: first and last samples meet (the loop has no seam),
        // and nothing clips.
        std::vector<int16_t> pcm;
        char buffer[8192];
        int section = 0;
        long n;
        // Arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. The bytes are put back
        // together in that order, with channels interleaved left first.
        while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0)
            for (long i = 0; i + 1 < n; i += 2)
                pcm.push_back(static_cast<int16_t>(static_cast<uint8_t>(buffer[i]) |
                                                   (static_cast<uint8_t>(buffer[i + 1]) << 8)));
        ov_clear(&vf);
        ASSERT_GT(pcm.size(), 4u);
        // pcm[size - 2] and pcm[size - 1] are the last left and right samples; a jump under 3000
        // counts as seamless.
        EXPECT_LT(std::abs(pcm[0] - pcm[pcm.size() - 2]), 3000) << "left channel across the loop";
        EXPECT_LT(std::abs(pcm[1] - pcm[pcm.size() - 1]), 3000) << "right channel across the loop";
        int clipped = 0;
        for (int16_t s : pcm)
            clipped += s == 32767 || s == -32768;
        // Fewer than 10 samples may sit at either 16-bit limit.
        EXPECT_LT(clipped, 10);
    }
}
