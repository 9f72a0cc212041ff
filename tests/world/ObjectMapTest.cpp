// Reading the object map: sections, the two line formats, bad lines, and
// transforms handed to the types of their id. Models come from a recording
// stand-in, so no window is needed.

#include "KesAddObject.h"
#include "OwnedList.h"
#include "SceneryFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const std::string kBadLine = "KesAddObject::KesAddObject(char *line) \n";

std::string badLine(int fields)
{
    return kBadLine + "\terror during line scan only " + std::to_string(fields) + " elemts read\n";
}

struct ReadMap {
    std::vector<KesAddObject*> types;
    RecordingLoader loader;
    int result = -1;
    std::string log;

    explicit ReadMap(const std::string& text)
    {
        writeTextFile("map.txt", text);
        result = readObjectMap("map.txt", types, std::ref(loader));
        log = errLogText();
    }
    ~ReadMap() { deleteAll(types); }
};

void expectTransform(const KesPlacementTransform* t, std::vector<float> v)
{
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((std::vector<float>{t->scale, t->rotationX, t->rotationZ, t->rotationY, t->dx, t->dy, t->dz}), v);
}

}  // namespace

TEST(ObjectMap, SectionsTypesAndTransforms)
{
    ScratchDir scratch;
    ReadMap map("comment line 1\n"
                "\n"
                "comment: 7 tree.3DS 1 2 3 is not read here\n"
                "#types\n"
                "1 tree.3DS 0 160 0\n"
                "\n"
                "2 saeule.3DS 200 200 200\n"
                "1 tree.3DS 9 9 9\n"  // a second type of id 1, same model
                "# transforms\n"
                "1 0.08 -90 45 0 0 38 0\n"
                "2 0.5 -90 0 10\n"          // 5 fields: offsets 0
                "2 1 2 3 4 5 6\n"           // 7 fields: bad
                "9 1 0 0 0\n"               // no type of id 9: dropped silently
                "1 1.5 0 0 0 1 2 3\n");
    EXPECT_EQ(map.result, 0);
    ASSERT_EQ(map.types.size(), 3u);
    EXPECT_EQ(map.loader.paths, (std::vector<std::string>{"data/models/tree.3DS", "data/models/saeule.3DS"}));

    const KesAddObject& tree = *map.types[0];
    EXPECT_EQ(tree.id, 1);
    EXPECT_EQ(tree.modelPath, "data/models/tree.3DS");
    EXPECT_EQ(tree.modelIndex, 0);
    EXPECT_EQ((std::vector<int>{tree.red, tree.green, tree.blue}), (std::vector<int>{0, 160, 0}));
    EXPECT_TRUE(tree.lineRead);
    EXPECT_EQ(tree.nextTransform, 0);
    ASSERT_EQ(tree.transforms.size(), 2u);
    expectTransform(tree.transforms[0], {0.08f, -90, 45, 0, 0, 38, 0});
    expectTransform(tree.transforms[1], {1.5f, 0, 0, 0, 1, 2, 3});
    // Every type of the id gets its own copy of the line.
    ASSERT_EQ(map.types[2]->transforms.size(), 2u);
    EXPECT_NE(map.types[2]->transforms[0], tree.transforms[0]);
    EXPECT_EQ(map.types[2]->modelIndex, 0);

    const KesAddObject& column = *map.types[1];
    EXPECT_EQ(column.modelIndex, 1);
    ASSERT_EQ(column.transforms.size(), 1u);
    expectTransform(column.transforms[0], {0.5f, -90, 0, 10, 0, 0, 0});

    EXPECT_EQ(map.log, badLine(7));
}

TEST(ObjectMap, LinesOutOfPlaceAndBeyondTheThirdHash)
{
    ScratchDir scratch;
    // A transform line among the types is read as a type line (five fields
    // fit "%d %s %d %d %d"); a type line among the transforms stops after
    // its id. A third "#" and every line after it are reported.
    ReadMap map("#\n"
                "3 0.5 -90 0 0\n"
                "#\n"
                "4 tree.3DS 0 160 0\n"
                "#\n"
                "5 tree.3DS 1 1 1\n"
                "#\n");
    EXPECT_EQ(map.result, 0);
    ASSERT_EQ(map.types.size(), 1u);
    EXPECT_EQ(map.types[0]->id, 3);
    EXPECT_EQ(map.types[0]->modelPath, "data/models/0.5");
    EXPECT_EQ(map.types[0]->red, uint8_t(-90));
    EXPECT_EQ(map.loader.paths, std::vector<std::string>{"data/models/0.5"});
    EXPECT_EQ(map.log, badLine(1) + "Error KesWorld::loadObjects \n\tunknown state: 5\n" +
                           "Error KesWorld::loadObjects \n\tunknown state: 5\n" +
                           "Error KesWorld::loadObjects \n\tunknown state: 6\n");
}

TEST(ObjectMap, WindowsLineEndsReadLikeUnixOnes)
{
    ScratchDir scratch;
    ReadMap map("comment\r\n\r\n#\r\n1 tree.3DS 0 160 0\r\n\r\n#\r\n1 0.08 -90 0 0\r\n\r\n");
    EXPECT_EQ(map.log, "");
    ASSERT_EQ(map.types.size(), 1u);
    EXPECT_EQ(map.types[0]->modelPath, "data/models/tree.3DS");
    EXPECT_EQ(map.types[0]->transforms.size(), 1u);
}

TEST(ObjectMap, LongLinesComeInPiecesOf199Characters)
{
    ScratchDir scratch;
    // 250 characters: the first 199 are one type line (its name is too long
    // to be one), the remaining 51 another, complete, type line.
    const std::string tail = "7 tree.3DS 1 2 3";
    const std::string head = "6 " + std::string(199 - 2, 'x');
    const std::string line = head + std::string(250 - 199 - tail.size(), ' ') + tail;
    ASSERT_EQ(line.size(), 250u);
    ReadMap map("#\n" + line + "\n#\n");
    ASSERT_EQ(map.types.size(), 2u);
    EXPECT_FALSE(map.types[0]->lineRead);
    EXPECT_EQ(map.types[1]->id, 7);
    EXPECT_TRUE(map.types[1]->lineRead);
    EXPECT_EQ(map.log, badLine(1));
}

TEST(ObjectMap, MissingMapIsReported)
{
    ScratchDir scratch;
    std::vector<KesAddObject*> types;
    RecordingLoader loader;
    EXPECT_EQ(readObjectMap("data/maps/none.txt", types, std::ref(loader)), 1);
    EXPECT_TRUE(types.empty());
    EXPECT_EQ(errLogText(), "Error KesWorld::loadObjects \n\tobjectmap not found: data/maps/none.txt\n");
}

TEST(ObjectMap, TypeLinesThatFailLoadNoModelAndPlaceNothing)
{
    ScratchDir scratch;
    const std::string name51(51 - 4, 'n'), name52(52 - 4, 'n');
    struct Case {
        std::string line;
        int fieldsLogged;  // -1: read in full
        int id;
        std::vector<int> colour;
    };
    const Case cases[] = {
        {"1 " + name51 + ".3DS 1 2 3", -1, 1, {1, 2, 3}},
        // A name longer than its field is no name: nothing after the id counts.
        {"2 " + name52 + ".3DS 1 2 3", 1, 2, {0, 0, 0}},
        {"3 " + std::string(150, 'n') + "4 5 6", 1, 3, {0, 0, 0}},
        // Fewer fields keep what was read.
        {"4 rock.3DS 200", 3, 4, {200, 0, 0}},
        {"5 rock.3DS 200 100", 4, 5, {200, 100, 0}},
        {"x tree.3DS 1 2 3", 0, 0, {0, 0, 0}},
        {"   ", 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::remove("err.txt");
        RecordingLoader loader;
        KesAddObject type;
        type.setFromLine(c.line.c_str(), std::ref(loader));
        EXPECT_EQ(type.id, c.id);
        EXPECT_EQ((std::vector<int>{type.red, type.green, type.blue}), c.colour);
        if (c.fieldsLogged < 0) {
            EXPECT_TRUE(type.lineRead);
            EXPECT_EQ(loader.paths.size(), 1u);
            EXPECT_EQ(errLogText(), "");
        } else {
            EXPECT_FALSE(type.lineRead);
            EXPECT_TRUE(loader.paths.empty());
            EXPECT_TRUE(type.modelPath.empty());
            EXPECT_EQ(type.modelIndex, 0);
            EXPECT_EQ(errLogText(), badLine(c.fieldsLogged));
        }
    }
}

TEST(ObjectMap, TransformLinesNeedFiveOrEightFiniteNumbers)
{
    ScratchDir scratch;
    const std::pair<const char*, int> bad[] = {
        {"1", 1}, {"1 2 3 4", 4}, {"1 2 3 4 5 6", 6}, {"1 2 3 4 5 6 7", 7}, {"1 nan 0 0 0", 5},
        {"1 1 0 0 0 0 inf 0", 8}, {"", 0}, {"tree", 0},
    };
    for (const auto& [line, fields] : bad) {
        SCOPED_TRACE(line);
        std::remove("err.txt");
        KesAddObject type;
        type.id = 1;
        std::vector<KesAddObject*> types{&type};
        addTransformLine(line, types);
        EXPECT_TRUE(type.transforms.empty());
        EXPECT_EQ(errLogText(), badLine(fields));
    }
}

TEST(ObjectMap, TheShortConstructorReadsColoursAsCharacters)
{
    ScratchDir scratch;
    KesAddObject type("3 hut.3DS a b c");
    EXPECT_EQ(type.id, 3);
    EXPECT_EQ(type.modelPath, "data/models/hut.3DS");
    EXPECT_EQ((std::vector<int>{type.red, type.green, type.blue}), (std::vector<int>{'a', 'b', 'c'}));
    EXPECT_EQ(errLogText(), "");

    const std::string twenty = "3 " + std::string(20, 'n') + " a b c";  // the name field holds 19
    KesAddObject tooLong(twenty.c_str());
    EXPECT_TRUE(tooLong.modelPath.empty());
    EXPECT_FALSE(tooLong.lineRead);
    EXPECT_EQ(errLogText(), badLine(1));
}
