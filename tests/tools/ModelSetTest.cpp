// Parses the generated 3DS models with a small chunk walker of its own and
// checks what the game's reader and shadow volumes rely on.

#include "ModelCatalog.h"
#include "ModelSet.h"
#include "ThreeDsWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// The name comes from an 0xA000 chunk and the texture from an 0xA300 chunk; the texture stays
// empty when no such chunk appears.
struct ParsedMaterial {
    std::string name, texture;
};

// Each face holds three vertex indices and a fourth word; each group pairs a material name with
// the indices of its faces, and origin is taken from the 0x4160 axes chunk.
struct ParsedMesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<std::array<uint16_t, 4>> faces;
    std::vector<std::pair<std::string, std::vector<uint16_t>>> groups;
    size_t uvCount = 0;
    bool hasAxes = false;
    Vec3 origin;
};

// One key of a 0xB021 track: its frame, then an angle and an axis.
struct ParsedRotation {
    uint32_t frame;
    float angle;
    Vec3 axis;
};

// The id stays -2 until an 0xB030 chunk is seen; id and parent are both read as signed 16-bit
// values, so 0xFFFF becomes -1.
struct ParsedNode {
    int id = -2, parent = -1;
    std::string name;
    Vec3 pivot;
    std::vector<std::pair<uint32_t, Vec3>> positions, scales;
    std::vector<ParsedRotation> rotations;
};

// frames is taken from the 0xB00A chunk and bounds the frame of every key.
struct ParsedModel {
    std::vector<ParsedMaterial> materials;
    std::vector<ParsedMesh> meshes;
    std::vector<ParsedNode> nodes;
    uint32_t frames = 0;
};

// Walks the chunk tree, checking that every container is tiled exactly by its
// children and that every fixed-size chunk is exactly as long as its data.
class ChunkWalker {
public:
    explicit ChunkWalker(std::vector<uint8_t> data) : bytes(std::move(data)) {}

    ParsedModel parse()
    {
        // The size test comes first, so a file shorter than a chunk header fails with this message
        // instead of "read past the end".
        if (bytes.size() < 6 || u16(0) != 0x4D4D || u32(2) != bytes.size())
            fail("main chunk must span the file");
        walk(0);
        return model;
    }

private:
    [[noreturn]] void fail(const std::string& why) const { throw std::runtime_error(why); }

    uint16_t u16(size_t at) const
    {
        need(at, 2);
        // Little-endian: the byte at `at` is the low one.
        return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    }
    uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
    float f32(size_t at) const
    {
        const uint32_t bits = u32(at);
        float v;
        // memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    Vec3 vec3(size_t at) const { return {f32(at), f32(at + 4), f32(at + 8)}; }
    void need(size_t at, size_t n) const
    {
        if (at + n > bytes.size())
            fail("read past the end");
    }
    // A NUL-terminated name within a 20-byte field.
    std::string name(size_t at, size_t* size) const
    {
        // The name and its NUL must fit in 20 bytes: "body" gives size 5, a name of 19 characters
        // gives 20, and one of 20 characters fails.
        for (size_t i = 0; i < 20; ++i) {
            need(at + i, 1);
            if (bytes[at + i] == 0) {
                *size = i + 1;
                return std::string(reinterpret_cast<const char*>(&bytes[at]), i);
            }
        }
        // fail never returns, so this function needs no return statement after the loop.
        fail("name without terminator in 20 bytes");
    }
    void expectLength(uint16_t id, size_t length, size_t expected) const
    {
        if (length != expected)
            fail("chunk " + std::to_string(id) + " length " + std::to_string(length) + ", data needs " +
                 std::to_string(expected));
    }

    void walkChildren(size_t from, size_t end)
    {
        // Each child returns its own end; children must end exactly on the parent's end, and one
        // that runs past it fails.
        while (from < end) {
            from = walk(from);
            if (from > end)
                fail("child chunk overruns its parent");
        }
    }

    // Reads the 6-byte header (id, then total length including the header), handles the data by
    // id, and always returns the chunk's end so that its siblings follow on.
    size_t walk(size_t at)
    {
        const uint16_t id = u16(at);
        const size_t length = u32(at + 2);
        if (length < 6 || at + length > bytes.size())
            fail("bad chunk length");
        const size_t data = at + 6, end = at + length;
        size_t size = 0;
        switch (id) {
        // Pure containers hold only child chunks.
        case 0x4D4D: case 0x3D3D: case 0x4100: case 0xA010: case 0xA020: case 0xA030: case 0xA040: case 0xA041:
        case 0xA050: case 0xA084: case 0xA200: case 0xB000:
            walkChildren(data, end);
            break;
        // Each material or node chunk opens a new entry, and the children read inside it fill that
        // entry through currentMaterial or currentNode.
        case 0xAFFF:
            model.materials.emplace_back();
            walkChildren(data, end);
            break;
        case 0xB002:
            model.nodes.emplace_back();
            walkChildren(data, end);
            break;
        // These chunks carry 4 bytes of data after the 6-byte header.
        case 0x0002: case 0x3D3E: case 0x0100: case 0xA087: case 0xB009:
            expectLength(id, length, 10);
            break;
        case 0x0011:
            expectLength(id, length, 9);
            break;
        case 0x0030: case 0xA100: case 0xA351:
            expectLength(id, length, 8);
            break;
        case 0xA353:
            expectLength(id, length, 10);
            break;
        case 0xA000:
            currentMaterial().name = name(data, &size);
            expectLength(id, length, 6 + size);
            break;
        case 0xA300:
            currentMaterial().texture = name(data, &size);
            expectLength(id, length, 6 + size);
            break;
        case 0x4000:
            model.meshes.emplace_back();
            model.meshes.back().name = name(data, &size);
            // The mesh's children begin right after its NUL-terminated name.
            walkChildren(data + size, end);
            break;
        case 0x4110: {
            const size_t n = u16(data);
            // A vertex count of 2 bytes plus 12 bytes per vertex: n = 3 needs 6 + 2 + 36 = 44.
            expectLength(id, length, 8 + 12 * n);
            for (size_t i = 0; i < n; ++i)
                currentMesh().vertices.push_back(vec3(data + 2 + 12 * i));
            break;
        }
        // The face list has no fixed length: its sub-chunks, the groups and the 0x4150 chunk,
        // follow the faces, and walkChildren makes them fill the rest exactly; n = 2 puts them at
        // data + 18.
        case 0x4120: {
            const size_t n = u16(data);
            for (size_t i = 0; i < n; ++i) {
                const size_t f = data + 2 + 8 * i;
                currentMesh().faces.push_back({u16(f), u16(f + 2), u16(f + 4), u16(f + 6)});
            }
            walkChildren(data + 2 + 8 * n, end);
            break;
        }
        case 0x4130: {
            std::pair<std::string, std::vector<uint16_t>> group{name(data, &size), {}};
            const size_t n = u16(data + size);
            // The name, a 2-byte count and 2 bytes per face index, after the 6-byte header.
            expectLength(id, length, 8 + size + 2 * n);
            for (size_t i = 0; i < n; ++i)
                group.second.push_back(u16(data + size + 2 + 2 * i));
            currentMesh().groups.push_back(group);
            break;
        }
        case 0x4140:
            currentMesh().uvCount = u16(data);
            // Each UV pair is 8 bytes and the count is 2, so the length is 6 + 2 + 8n.
            expectLength(id, length, 8 + 8 * currentMesh().uvCount);
            break;
        case 0x4150:
            // This chunk is a child of the face list, so its faces are already read; it takes 4
            // bytes per face.
            expectLength(id, length, 6 + 4 * currentMesh().faces.size());
            break;
        case 0x4160:
            // Twelve floats (48 bytes) plus the header; origin is the last three of them, at data
            // + 36.
            expectLength(id, length, 54);
            currentMesh().hasAxes = true;
            currentMesh().origin = vec3(data + 36);
            break;
        case 0xB00A:
            name(data + 2, &size);
            // A 2-byte value, the name and a 4-byte frame count: 6 + 2 + size + 4.
            expectLength(id, length, 12 + size);
            model.frames = u32(data + 2 + size);
            break;
        case 0xB008:
            expectLength(id, length, 14);
            break;
        case 0xB030:
            expectLength(id, length, 8);
            currentNode().id = static_cast<int16_t>(u16(data));
            break;
        case 0xB010:
            currentNode().name = name(data, &size);
            // The name, 4 further bytes, then the 2-byte parent: 6 + size + 4 + 2.
            expectLength(id, length, 12 + size);
            currentNode().parent = static_cast<int16_t>(u16(data + size + 4));
            break;
        case 0xB013:
            // A pivot of three floats: 6 + 12.
            expectLength(id, length, 18);
            currentNode().pivot = vec3(data);
            break;
        case 0xB020: case 0xB021: case 0xB022:
            readTrack(id, data, end);
            break;
        default:
            // Any chunk id not listed here fails the parse.
            fail("unexpected chunk " + std::to_string(id));
        }
        return end;
    }

    // Key flags pull in one float per set bit before the values.
    void readTrack(uint16_t id, size_t data, size_t end)
    {
        // The key count sits 10 bytes into the data, and the keys begin right after it.
        const uint32_t count = u32(data + 10);
        size_t at = data + 14;
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t frame = u32(at);
            const uint16_t flags = u16(at + 4);
            at += 6;
            // Each of the five low flag bits adds a 4-byte float that is skipped; flags 0x0003
            // skip 8 bytes.
            for (int bit = 0; bit < 5; ++bit)
                if (flags & (1 << bit))
                    at += 4;
            // A rotation key holds an angle and an axis (16 bytes); position and scale keys hold
            // one vec3 (12 bytes).
            if (id == 0xB021) {
                currentNode().rotations.push_back({frame, f32(at), vec3(at + 4)});
                at += 16;
            } else {
                (id == 0xB020 ? currentNode().positions : currentNode().scales).push_back({frame, vec3(at)});
                at += 12;
            }
        }
        // The keys must use up the chunk exactly, which checks both the count and every flag skip.
        if (at != end)
            fail("key track length does not match its keys");
    }

    // Each of these returns the newest entry and fails when a chunk comes before any enclosing
    // material, mesh or node.
    ParsedMaterial& currentMaterial()
    {
        if (model.materials.empty())
            fail("material chunk outside a material");
        return model.materials.back();
    }
    ParsedMesh& currentMesh()
    {
        if (model.meshes.empty())
            fail("mesh chunk outside a mesh");
        return model.meshes.back();
    }
    ParsedNode& currentNode()
    {
        if (model.nodes.empty())
            fail("node chunk outside a node");
        return model.nodes.back();
    }

    std::vector<uint8_t> bytes;
    ParsedModel model;
};

const char* const kModelFiles[] = {
    "data/models/cow_without_ht.3DS", "saule_end_2.3DS",         "data/models/booze.3DS",
    "data/models/saeule.3DS",         "data/models/tree.3DS",    "data/models/ork_3_anim.3DS",
    "data/models/ork_2_anim.3DS",     "data/models/root_1.3DS",  "data/models/mushrooms_1.3DS",
    "data/models/reduced_ghost.3DS",
};

// Writes the set once into a scratch directory and parses every model.
class ModelSetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ScratchDir scratch;
        writeModelSet(scratch.path());
        // Errors are collected rather than thrown, so one bad file does not stop the others from
        // parsing; a failed file is left out of models.
        for (const char* file : kModelFiles) {
            const std::vector<uint8_t> bytes = readBinaryFile(scratch.file(file));
            try {
                models[file] = ChunkWalker(bytes).parse();
            } catch (const std::exception& e) {
                problems += std::string(file) + ": " + e.what() + "\n";
            }
        }
        for (const char* side : {"data/models/ork_3_anim.ani", "data/models/ork_2_anim.ani", "data/models/tree.mat"})
            sideFiles[side] = readTextFile(scratch.file(side));
    }

    // at throws for a file that failed to parse, so tests that use it stop there.
    static const ParsedModel& model(const std::string& file) { return models.at(file); }

    static std::map<std::string, ParsedModel> models;
    static std::map<std::string, std::string> sideFiles;
    static std::string problems;
};

std::map<std::string, ParsedModel> ModelSetTest::models;
std::map<std::string, std::string> ModelSetTest::sideFiles;
std::string ModelSetTest::problems;

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec3 meanVertex(const ParsedMesh& mesh)
{
    Vec3 sum;
    for (const Vec3& v : mesh.vertices)
        sum = sum + v;
    // The plain average of the mesh's vertices.
    return sum * (1.0f / mesh.vertices.size());
}

const ParsedMesh& meshNamed(const ParsedModel& m, const std::string& name)
{
    for (const ParsedMesh& mesh : m.meshes)
        if (mesh.name == name)
            return mesh;
    throw std::runtime_error("no mesh " + name);
}

std::pair<Vec3, Vec3> bounds(const ParsedModel& m)
{
    // Starts from the first vertex of the first mesh, which at() requires to exist, and widens the
    // box over every mesh.
    Vec3 low = m.meshes.at(0).vertices.at(0), high = low;
    for (const ParsedMesh& mesh : m.meshes)
        for (const Vec3& v : mesh.vertices) {
            low = {std::fmin(low.x, v.x), std::fmin(low.y, v.y), std::fmin(low.z, v.z)};
            high = {std::fmax(high.x, v.x), std::fmax(high.y, v.y), std::fmax(high.z, v.z)};
        }
    return {low, high};
}

// Each line that begins with two integers and a number becomes one clip, and other lines are
// skipped; "0 20 5\n" gives {0, 20, 5}.
std::vector<std::array<float, 3>> readClips(const std::string& text)
{
    std::vector<std::array<float, 3>> clips;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        int a, b;
        float d;
        if (std::sscanf(line.c_str(), "%d %d %f", &a, &b, &d) == 3)
            clips.push_back({float(a), float(b), d});
        // A last line without a newline ends the loop through npos.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return clips;
}

TEST_F(ModelSetTest, EveryModelParsesWithExactChunkLengths)
{
    EXPECT_EQ(problems, "");
    // All ten files listed in kModelFiles must have parsed.
    EXPECT_EQ(models.size(), 10u);
}

TEST_F(ModelSetTest, MeshesAreClosedWoundOutwardsAndIndexedWithinRange)
{
    for (const auto& [file, m] : models)
        for (const ParsedMesh& mesh : m.meshes) {
            SCOPED_TRACE(file + " " + mesh.name);
            ASSERT_FALSE(mesh.faces.empty());
            // Directed edges: adding the same ordered pair twice means two faces run along one
            // edge in the same direction.
            std::set<std::pair<uint16_t, uint16_t>> directed;
            double volume = 0;
            for (const auto& f : mesh.faces) {
                ASSERT_LT(std::max({f[0], f[1], f[2]}), mesh.vertices.size());
                EXPECT_EQ(f[3], 7);
                for (int i = 0; i < 3; ++i)
                    EXPECT_TRUE(directed.insert({f[i], f[(i + 1) % 3]}).second) << "edge used twice the same way";
                const Vec3 a = mesh.vertices[f[0]], b = mesh.vertices[f[1]], c = mesh.vertices[f[2]];
                // Summing a·(b×c)/6 over all triangles gives the signed enclosed volume, which is
                // positive when the faces wind counter-clockwise seen from outside.
                volume += dot(a, cross(b, c)) / 6.0;
            }
            // Closed and consistently wound: every edge is met once each way.
            for (const auto& edge : directed)
                EXPECT_TRUE(directed.count({edge.second, edge.first})) << "open edge " << edge.first << "-" << edge.second;
            EXPECT_GT(volume, 0) << "faces turn inwards";
            // Shared corners, never duplicated points: the weld has nothing to merge.
            std::set<std::array<float, 3>> points;
            for (const Vec3& v : mesh.vertices)
                EXPECT_TRUE(points.insert({v.x, v.y, v.z}).second) << "duplicate vertex";
        }
}

TEST_F(ModelSetTest, NamesGroupsAndNodesMatch)
{
    for (const auto& [file, m] : models) {
        SCOPED_TRACE(file);
        std::map<std::string, std::string> textures;
        for (const ParsedMaterial& material : m.materials) {
            // Material names must be unique, and texture file names must not contain upper-case
            // letters.
            EXPECT_TRUE(textures.emplace(material.name, material.texture).second) << "material twice: " << material.name;
            for (char c : material.texture)
                EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << material.texture;
        }
        // Nodes pair with meshes by position: node i must name mesh i, have id i, and have a
        // parent with a smaller id or none.
        ASSERT_EQ(m.nodes.size(), m.meshes.size());
        for (size_t i = 0; i < m.meshes.size(); ++i) {
            const ParsedMesh& mesh = m.meshes[i];
            const ParsedNode& node = m.nodes[i];
            EXPECT_EQ(node.name, mesh.name);
            EXPECT_EQ(node.id, static_cast<int>(i));
            EXPECT_TRUE(node.parent == -1 || (node.parent >= 0 && node.parent < node.id)) << node.name;
            EXPECT_FALSE(node.positions.empty() || node.rotations.empty() || node.scales.empty()) << node.name;

            // Counts how many groups list each face; once a mesh has any group, each face must
            // appear in exactly one.
            std::vector<int> uses(mesh.faces.size(), 0);
            bool textured = false;
            for (const auto& [material, faces] : mesh.groups) {
                ASSERT_TRUE(textures.count(material)) << mesh.name << " names no material " << material;
                textured = textured || !textures[material].empty();
                for (uint16_t f : faces) {
                    ASSERT_LT(f, mesh.faces.size());
                    ++uses[f];
                }
            }
            if (!mesh.groups.empty()) {
                for (int count : uses)
                    EXPECT_EQ(count, 1) << mesh.name << ": a face in no group or in two";
            }
            if (textured) {
                // A mesh with any textured group needs one UV per vertex.
                EXPECT_EQ(mesh.uvCount, mesh.vertices.size()) << mesh.name;
            }
        }
    }
}

TEST_F(ModelSetTest, KeyTracksRiseFromFrameZeroWithUnitAxes)
{
    for (const auto& [file, m] : models)
        for (const ParsedNode& node : m.nodes) {
            SCOPED_TRACE(file + " " + node.name);
            // Positions, scales and rotations in that order; each track must start at frame 0,
            // rise strictly, and end no later than the model's frame count.
            std::vector<uint32_t> frames[3];
            for (const auto& key : node.positions)
                frames[0].push_back(key.first);
            for (const auto& key : node.scales)
                frames[1].push_back(key.first);
            for (const ParsedRotation& key : node.rotations) {
                frames[2].push_back(key.frame);
                // Checks the squared length of the axis, which is 1 for a unit axis.
                EXPECT_NEAR(dot(key.axis, key.axis), 1.0f, 1e-4f);
            }
            for (const auto& track : frames) {
                ASSERT_FALSE(track.empty());
                EXPECT_EQ(track.front(), 0u);
                for (size_t k = 1; k < track.size(); ++k)
                    EXPECT_GT(track[k], track[k - 1]);
                EXPECT_LE(track.back(), m.frames);
            }
        }
}

// At frame 0 a figure's nodes must draw each mesh where its vertices stand:
// no turn, no scale, and the chain of positions cancels pivot and origin.
TEST_F(ModelSetTest, FiguresRestAtFrameZeroFacingPlusXWithMinusZUp)
{
    for (const char* file : {"data/models/cow_without_ht.3DS", "data/models/ork_3_anim.3DS",
                             "data/models/ork_2_anim.3DS", "data/models/reduced_ghost.3DS"}) {
        const ParsedModel& m = model(file);
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            SCOPED_TRACE(std::string(file) + " " + m.nodes[i].name);
            // Starts from minus the pivot and minus the mesh origin, then adds the first position
            // key of the node and each ancestor; pivot (1,0,0), origin (2,0,0) and a position
            // (3,0,0) sum to zero. The walk ends because each parent has a smaller id, reaching
            // -1.
            Vec3 offset = m.nodes[i].pivot * -1.0f - m.meshes[i].origin;
            for (int n = static_cast<int>(i); n >= 0; n = m.nodes[n].parent) {
                EXPECT_EQ(m.nodes[n].rotations[0].angle, 0.0f);
                const Vec3 s = m.nodes[n].scales[0].second;
                EXPECT_TRUE(s.x == 1 && s.y == 1 && s.z == 1);
                offset = offset + m.nodes[n].positions[0].second;
            }
            // The summed absolute components must stay within 1e-3 of zero.
            EXPECT_NEAR(std::fabs(offset.x) + std::fabs(offset.y) + std::fabs(offset.z), 0.0f, 1e-3f);
        }
    }
    const ParsedModel& cow = model("data/models/cow_without_ht.3DS");
    const Vec3 body = meanVertex(meshNamed(cow, "body"));
    EXPECT_GT(meanVertex(meshNamed(cow, "head")).x, body.x + 50) << "the head leads along +x";
    // +z points down, so legs hanging towards +z means -z is up.
    EXPECT_GT(meanVertex(meshNamed(cow, "leg_fl")).z, body.z + 20) << "the legs hang towards +z";
    const auto [low, high] = bounds(cow);
    // The cow's length along x must be between 150 and 250 units.
    EXPECT_GE(high.x - low.x, 150.0f);
    EXPECT_LE(high.x - low.x, 250.0f);
    for (const char* rider : {"data/models/ork_3_anim.3DS", "data/models/ork_2_anim.3DS"}) {
        const Vec3 head = meanVertex(meshNamed(model(rider), "head"));
        // With -z up, a head z below the cow's lowest z puts the rider above it.
        EXPECT_LT(head.z, low.z) << rider << " sits above the cow";
        EXPECT_GT(head.x, low.x);
        EXPECT_LT(head.x, high.x);
    }
}

TEST_F(ModelSetTest, MountHasTheMixOfMeshesTheDrawingNeeds)
{
    const ParsedModel& cow = model("data/models/cow_without_ht.3DS");
    EXPECT_GE(cow.meshes.size(), 8u);
    int withoutGroups = 0, withAxes = 0;
    std::set<bool> groupKinds;
    std::map<std::string, bool> textured;
    for (const ParsedMaterial& material : cow.materials)
        textured[material.name] = !material.texture.empty();
    for (const ParsedMesh& mesh : cow.meshes) {
        withoutGroups += mesh.groups.empty();
        // Counts meshes that have an axes chunk with an origin away from zero.
        withAxes += mesh.hasAxes && (mesh.origin.x != 0 || mesh.origin.y != 0 || mesh.origin.z != 0);
        for (const auto& group : mesh.groups)
            groupKinds.insert(textured[group.first]);
        EXPECT_LE(mesh.faces.size(), 200u) << mesh.name << ": the edge list is quadratic in faces";
    }
    EXPECT_GE(withoutGroups, 1);
    EXPECT_GE(withAxes, 1);
    // groupKinds holds false for untextured and true for textured groups, so both kinds must
    // occur.
    EXPECT_EQ(groupKinds.size(), 2u) << "textured and untextured groups";
}

TEST_F(ModelSetTest, RidersAnimateAHierarchyAndListTheirClips)
{
    const struct {
        const char* model;
        const char* clips;
        size_t minimumClips;
    } riders[] = {{"data/models/ork_3_anim.3DS", "data/models/ork_3_anim.ani", 4},
                  {"data/models/ork_2_anim.3DS", "data/models/ork_2_anim.ani", 2}};
    for (const auto& rider : riders) {
        SCOPED_TRACE(rider.model);
        const ParsedModel& m = model(rider.model);
        EXPECT_GE(m.meshes.size(), 2u);
        bool child = false;
        // The largest number of position, rotation and scale keys on any node.
        size_t most[3] = {0, 0, 0};
        for (const ParsedNode& node : m.nodes) {
            child = child || node.parent >= 0;
            most[0] = std::max(most[0], node.positions.size());
            most[1] = std::max(most[1], node.rotations.size());
            most[2] = std::max(most[2], node.scales.size());
        }
        EXPECT_TRUE(child);
        for (size_t keys : most)
            EXPECT_GE(keys, 3u) << "position, rotation and scale are all animated";
        EXPECT_GE(m.frames, 40u);

        const auto clips = readClips(sideFiles.at(rider.clips));
        EXPECT_GE(clips.size(), rider.minimumClips);
        for (const auto& clip : clips) {
            // A clip's first frame must come before its second, which may not pass the model's
            // last frame; its third value must lie between 3 and 10.
            EXPECT_LT(clip[0], clip[1]);
            EXPECT_LE(clip[1], float(m.frames));
            EXPECT_GE(clip[2], 3.0f);
            EXPECT_LE(clip[2], 10.0f);
        }
    }
}

TEST_F(ModelSetTest, PropsAndSceneryStandZUp)
{
    const ParsedModel& beer = model("data/models/booze.3DS");
    const auto [low, high] = bounds(beer);
    EXPECT_LE(high.z - low.z, 200.0f);
    // The bottle stands on z: more than twice as tall as it is wide along x.
    EXPECT_GT(high.z - low.z, 2 * (high.x - low.x));
    const ParsedNode& bottle = beer.nodes.at(0);
    EXPECT_NE(bottle.pivot.z, 0.0f);
    EXPECT_NE(bottle.positions.at(0).second.z, bottle.pivot.z) << "the bake has work to do";

    for (const char* file : {"data/models/tree.3DS", "data/models/saeule.3DS"}) {
        const auto [l, h] = bounds(model(file));
        EXPECT_GT(h.z - l.z, h.x - l.x) << file;
        // Tree and column stand on z = 0.
        EXPECT_NEAR(l.z, 0.0f, 1e-3f) << file;
    }
    // The object map lifts each copy from its baked centre to its base.
    for (const char* file : {"tree.3DS", "root_1.3DS"}) {
        const auto [l, h] = bounds(model(std::string("data/models/") + file));
        // The lift is the height of the box's centre times the scale given; an unknown file lifts
        // by 0.
        EXPECT_NEAR(sceneryLift(file, 0.08f), (l.z + h.z) / 2 * 0.08f, 1e-4f) << file;
    }
    EXPECT_EQ(sceneryLift("no_such.3DS", 0.08f), 0.0f);
    EXPECT_EQ(sideFiles.at("data/models/tree.mat"), "leaves\ndata/textures/leaves_mask.bmp\n");
    bool leaves = false;
    for (const ParsedMaterial& material : model("data/models/tree.3DS").materials)
        leaves = leaves || (material.name == "leaves" && !material.texture.empty());
    EXPECT_TRUE(leaves);
}

TEST(ThreeDsWriter, NamesFitTheirTwentyByteField)
{
    // 19 characters plus the NUL fill the 20-byte field exactly, so 20 characters must be
    // rejected.
    for (const auto& [length, accepted] : std::vector<std::pair<size_t, bool>>{{1, true}, {19, true}, {20, false}}) {
        ModelScene scene;
        ModelMesh mesh;
        mesh.name = std::string(length, 'n');
        scene.meshes.push_back(mesh);
        if (accepted) {
            EXPECT_NO_THROW(ThreeDsWriter::encode(scene)) << length;
        } else {
            EXPECT_THROW(ThreeDsWriter::encode(scene), std::invalid_argument) << length;
        }
    }
}

TEST(ModelSet, OutputIsTheSameOnEveryRun)
{
    // Two builds must encode to identical bytes, set by set and in the same order.
    const auto first = buildModelSet(), second = buildModelSet();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(ThreeDsWriter::encode(first[i].second), ThreeDsWriter::encode(second[i].second)) << first[i].first;
}

}  // namespace
