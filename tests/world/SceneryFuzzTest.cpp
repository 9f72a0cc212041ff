// Damaged copies of the generated object map and placement bitmap: each is
// read and placed, or refused with its "err.txt" lines; never a crash, an
// out-of-bounds read or a leak (run it under the sanitizers too).
// KES_FUZZ_ITERATIONS sets the number of mutants per file (default 300).

#include "KesAddObject.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesWorld.h"
#include "OwnedList.h"
#include "SceneryFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the variable's value when it parses to a positive number and 300 otherwise; atoi gives 0
// for text that is not a number, so "abc" or "-5" also mean 300.
int iterations()
{
    const char* text = std::getenv("KES_FUZZ_ITERATIONS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}

// Edits near the front (headers, the first lines) are the interesting ones
// in files this long, so half of them land in the first 64 bytes.
Bytes mutate(const Bytes& seed, std::mt19937& random)
{
    Bytes out = seed;
    // One to four edits per mutant, each drawing its own position, so later edits act on bytes the
    // earlier ones already changed.
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
        // Half the time the position falls in the first 64 bytes, or in the whole file if it is
        // shorter; span is 0 only for an empty file, and then at stays 0 so truncating or
        // inserting still has a valid position.
        const size_t span = (random() % 2 == 0) ? std::min<size_t>(out.size(), 64) : out.size();
        const size_t at = span == 0 ? 0 : random() % span;
        static const uint8_t interesting[] = {0, 0xFF, 0x7F, 0x80, '#', ' ', '\r', '\n', '9', '-', '.', 'e'};
        // Six kinds of edit: flip one bit, write an interesting byte, truncate, insert a run of
        // one interesting byte, write a random byte, or erase a short stretch.
        switch (random() % 6) {
        case 0:
            if (!out.empty())
                out[at] ^= uint8_t(1u << (random() % 8));
            break;
        case 1:
            if (!out.empty())
                out[at] = interesting[random() % sizeof interesting];
            break;
        case 2:
            // Here at < size whenever the file is not empty, so this always shortens it by at
            // least one byte.
            out.resize(at);
            break;
        case 3:
            // Inserts 1 to 300 copies of one byte, such as a run of '9's that makes a number
            // overflow.
            out.insert(out.begin() + long(at), size_t(1 + random() % 300), interesting[random() % sizeof interesting]);
            break;
        case 4:
            if (!out.empty())
                out[at] = uint8_t(random());
            break;
        default:
            if (out.size() > 1)
                out.erase(out.begin() + long(at), out.begin() + long(std::min(out.size(), at + 1 + random() % 40)));
            break;
        }
    }
    return out;
}

// Every message is a pair of lines with one of the readers' headers.
void expectOnlyKnownMessages(const std::string& log, int mutant)
{
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = log.find('\n', at);
        ASSERT_NE(end, std::string::npos) << mutant;
        // Each header line must match one of the three known headers exactly, including its
        // trailing space.
        const std::string first = log.substr(at, end + 1 - at);
        ASSERT_TRUE(first == "Error KesWorld::loadObjects \n" || first == "Error KesWorld::placeObjects \n" ||
                    first == "KesAddObject::KesAddObject(char *line) \n")
            << mutant << ": " << first;
        const size_t detailEnd = log.find('\n', end + 1);
        ASSERT_NE(detailEnd, std::string::npos) << mutant;
        // Finding detailEnd first proves a newline exists at or after end + 1, so this index is in
        // range.
        ASSERT_EQ(log[end + 1], '\t') << mutant;
        at = detailEnd + 1;
    }
}

// The generated course's terrain and the models the map names (empty ones:
// their boxes then come from a zero bounding box).
struct Course {
    KesWorld world;
    std::vector<KesObject*> models;
    RecordingLoader names;

    // An 80 by 66 grid whose heights form a sawtooth from 0 to 250.
    Course()
    {
        std::vector<float> heights(80 * 66);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = float(i % 251);
        EXPECT_EQ(world.buildTerrain(heights.data(), 80, 66), 0);
    }
    ~Course()
    {
        clear();
        deleteAll(models);
    }
    KesModelLoader loader()
    {
        // Each new name gets the next index, and models grows with empty objects, so every
        // returned index is valid in models.
        return [this](const char* path) {
            const int index = names(path);
            while (models.size() <= size_t(index))
                models.push_back(new KesObject());
            return index;
        };
    }
    // Runs between mutants so each one starts with no types and no copies; the destructor runs it
    // before deleting the models.
    void clear()
    {
        deleteAll(world.objectTypes);
        for (KesObject* model : models)
            model->placedObjects.clear();
    }
};

Bytes generated(const char* name)
{
    return readBinaryFile(gameDataDir() + "/data/maps/" + name);
}

}  // namespace

TEST(SceneryFuzz, ObjectMap)
{
    const Bytes seed = generated("twin_paths.txt");
    ASSERT_GT(seed.size(), 100u);
    const Bytes bitmap = generated("twin_paths.bmp");
    ScratchDir scratch;
    std::filesystem::create_directories("data/maps");
    writeBinaryFile("data/maps/f.bmp", bitmap);
    Course course;
    // A fixed seed makes the mutant index printed on a failure reproducible.
    std::mt19937 random(2718);
    for (int i = 0; i < iterations(); ++i) {
        writeBinaryFile("data/maps/f.txt", mutate(seed, random));
        // Removing the log means it holds only this mutant's messages.
        std::remove("err.txt");
        // A damaged map must still return 0; its problems only reach err.txt.
        ASSERT_EQ(readObjectMap("data/maps/f.txt", course.world.objectTypes, course.loader()), 0);
        ASSERT_EQ(course.world.placeObjects("data/maps/f.rgb", course.models), 0);
        expectOnlyKnownMessages(errLogText(), i);
        // Every copy that was placed must also have its collision box.
        for (KesObject* model : course.models)
            for (KesPlacedObject* copy : model->placedObjects)
                ASSERT_NE(copy->box, nullptr) << i;
        course.clear();
    }
}

TEST(SceneryFuzz, PlacementBitmap)
{
    const Bytes generatedBitmap = generated("twin_paths.bmp");
    ASSERT_GT(generatedBitmap.size(), 54u);
    const std::vector<Bytes> seeds = {
        generatedBitmap, packedBmp(4, 3, pixelsWith(4, 3, {{0, 0, 0, 160, 0}, {2, 3, 200, 200, 200}}))};
    ScratchDir scratch;
    std::filesystem::create_directories("data/maps");
    writeBinaryFile("data/maps/f.txt", generated("twin_paths.txt"));
    Course course;
    std::mt19937 random(31415);
    for (int i = 0; i < iterations(); ++i) {
        const Bytes file = mutate(seeds[size_t(i) % seeds.size()], random);
        writeBinaryFile("data/maps/f.bmp", file);
        std::remove("err.txt");
        ASSERT_EQ(readObjectMap("data/maps/f.txt", course.world.objectTypes, course.loader()), 0);
        const int result = course.world.placeObjects("data/maps/f.rgb", course.models);
        const std::string log = errLogText();
        // Success must leave the log empty.
        if (result == 0) {
            ASSERT_EQ(log, "") << i;
        } else {
            // A refusal returns 1 with one two-line placeObjects message and leaves no copies
            // placed: placement is all or nothing.
            ASSERT_EQ(result, 1) << i;
            ASSERT_EQ(log.rfind("Error KesWorld::placeObjects \n\t", 0), 0u) << i << ": " << log;
            ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << i << ": " << log;
            for (KesObject* model : course.models)
                ASSERT_TRUE(model->placedObjects.empty()) << i;
        }
        course.clear();
    }
}
