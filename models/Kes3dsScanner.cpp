/*
 * Walks a 3DS byte buffer chunk by chunk and turns what it reads into the owning model's meshes
 * and keyframe nodes, materials and textures, logging every chunk. scan() drives the loop: it
 * seeks to each logical chunk start, reads the six-byte header and lets handleChunk return how far
 * to advance. Containers advance by 6 to step into their children, value chunks by what they
 * consumed, and unknown chunks by their whole length. State set by earlier chunks (colourState,
 * percentageState, mapSlot, inNode and the pending material) decides where later value chunks
 * land. After scan(), commitMaterial() must be called to store the last material block.
 */
#include "Kes3dsScanner.h"

#include "KesKeyframeNode.h"
#include "KesMaterial.h"
#include "KesMesh.h"
#include "KesModelGl.h"
#include "KesObject.h"
#include "KesTextLog.h"
#include "KesTextureBatch.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Prepended to each map file name, so a name "wall.bmp" is loaded as "data/textures/wall.bmp".
const char kTexturePrefix[] = "data/textures/";

// The per-slot fields of the three map slots (1 texture map 1, 2 texture
// map 2, 3 bump map), with the names the log shows.
using Real = float KesMaterial::*;
using Word = uint16_t KesMaterial::*;

// Indexed by mapSlot - 1. Each name array must stay in the same order as its member table, since
// the log prints the name at the same index as the field written.
const Word kMapAmounts[3] = {&KesMaterial::tex1_ammount, &KesMaterial::tex2_ammount, &KesMaterial::bump_ammount};
const char* const kMapAmountNames[3] = {"tex1_ammount", "tex2_ammount", "bump_ammount"};
const Word kMapOptions[3] = {&KesMaterial::tex1_map_option, &KesMaterial::tex2_map_option,
                             &KesMaterial::bump_map_option};
const char* const kMapOptionNames[3] = {"tex1_map_option", "tex2_map_option", "bump_map_option"};

// Rows are map slots and columns are the kind returned by mapFloatKind; for example, slot 2 with
// kind 1 writes tex2_scale_u.
const Real kMapFloats[3][6] = {
    {&KesMaterial::tex1_map_filtering_blur, &KesMaterial::tex1_scale_u, &KesMaterial::tex1_scale_v,
     &KesMaterial::tex1_offset_u, &KesMaterial::tex1_offset_v, &KesMaterial::tex1_map_rotation},
    {&KesMaterial::tex2_map_filtering_blur, &KesMaterial::tex2_scale_u, &KesMaterial::tex2_scale_v,
     &KesMaterial::tex2_offset_u, &KesMaterial::tex2_offset_v, &KesMaterial::tex2_map_rotation},
    {&KesMaterial::bump_map_filtering_blur, &KesMaterial::bump_scale_u, &KesMaterial::bump_scale_v,
     &KesMaterial::bump_offset_u, &KesMaterial::bump_offset_v, &KesMaterial::bump_map_rotation}};
const char* const kMapFloatNames[3][6] = {
    {"tex1_map_filtering_blur", "tex1_scale_u", "tex1_scale_v", "tex1_offset_u", "tex1_offset_v",
     "tex1_map_rotation"},
    {"tex2_map_filtering_blur", "tex2_scale_u", "tex2_scale_v", "tex2_offset_u", "tex2_offset_v",
     "tex2_map_rotation"},
    {"bump_map_filtering_blur", "bump_scale_u", "bump_scale_v", "bump_offset_u", "bump_offset_v",
     "bump_map_rotation"}};

using Percentage = uint16_t KesMaterial::*;
// Indexed by percentageState - 1, in the order handleChunk assigns states 1 to 6: 0xA040 gives 1
// (shininess) and 0xA084 gives 6 (self_illumination).
const Percentage kPercentages[6] = {&KesMaterial::shininess,     &KesMaterial::shininess_strength,
                                   &KesMaterial::transparency,  &KesMaterial::transparency_falloff,
                                   &KesMaterial::reflect_blur,  &KesMaterial::self_illumination};
const char* const kPercentageNames[6] = {"shininess",    "shininess_strength", "transparency",
                                         "transparency_falloff", "reflect_blur", "self_illumination"};

// Bit i of a key's flags selects entry i, and readKeyTrack reads the extra floats in this bit
// order.
const char* const kSplineNames[5] = {"USE_TENSION", "USE_CONTINUITY", "USE_BIAS", "USE_EASE_TO", "USE_EASE_FROM"};

// Maps the six map-float chunk ids to a column of kMapFloats; readMapFloat is only called for
// those ids, so only 0xA35C reaches the default case.
int mapFloatKind(uint16_t id)
{
    switch (id) {
    case 0xA353: return 0;
    case 0xA354: return 1;
    case 0xA356: return 2;
    case 0xA358: return 3;
    case 0xA35A: return 4;
    default: return 5;  // 0xA35C
    }
}

// Counts the set bits among the low five flag bits, which is the number of spline floats a key
// carries; flags 0b01001 give 2.
int splineFloatCount(uint16_t flags)
{
    int count = 0;
    for (int bit = 0; bit < 5; ++bit)
        count += (flags >> bit) & 1;
    return count;
}

}  // namespace

// The model, log and target vectors are held by reference, so they must outlive the scanner.
Kes3dsScanner::Kes3dsScanner(KesObject& owner, const std::vector<uint8_t>& bytes, KesTextLog& chunkLog,
                             KesTextureList* textureList, std::vector<KesTextureBatch*>& batches,
                             std::vector<KesMaterial*>& library)
    : model(owner), reader(bytes), log(chunkLog), textures(textureList), textureBatches(batches), materials(library)
{
}

// A material block that is still pending because commitMaterial was not called is dropped here.
Kes3dsScanner::~Kes3dsScanner()
{
    delete material;
}

// Hands the pending block to findOrAddMaterial and then deletes it; clearing the pointer makes a
// second call, and the destructor, do nothing.
void Kes3dsScanner::commitMaterial()
{
    if (!material)
        return;
    findOrAddMaterial(material, materials);
    delete material;
    material = nullptr;
}

// Value chunks attach to the newest mesh, the one the last object-name chunk created. Before the
// first such chunk this returns null, and their data is read and logged but dropped.
KesMesh* Kes3dsScanner::currentMesh() const
{
    return model.meshes.empty() ? nullptr : model.meshes.back();
}

// Only called for node chunks, which handleChunk lets through once a 0xB002 chunk has pushed a
// node.
KesKeyframeNode* Kes3dsScanner::currentNode() const
{
    return model.nodes.empty() ? nullptr : model.nodes.back();
}

bool Kes3dsScanner::scan()
{
    const uint64_t size = reader.size();
    uint64_t logical = 0;
    // Each pass handles exactly one header and stops at the end of the buffer or at the first
    // truncation.
    while (logical < size && !truncated) {
        // Chunks that hold bytes the reader does not consume would otherwise
        // shift every later header.
        reader.seek(size_t(logical));
        log.write("%lld/%lld/%lld\n", (long long)size, (long long)logical, (long long)reader.position());
        // Fewer than six bytes left cannot hold a header, which is a 2-byte id followed by a
        // 4-byte length.
        if (!reader.has(6)) {
            truncated = true;
            break;
        }
        const uint16_t id = reader.u16le();
        log.write("ChunkID: %x\n", id);
        const uint32_t length = reader.u32le();
        log.write("ChunkLenght: %x\n", length);
        chunkStart = logical;
        // A length below 6 is raised to 6 so that skipping such a chunk still moves forward; with
        // a zero length the same header would be read forever.
        chunkLength = std::max<uint64_t>(length, 6);
        // handleChunk runs with the header already consumed; chunkStart and chunkLength let the
        // helpers find the chunk's end.
        const uint64_t advance = handleChunk(id);
        if (reader.failed())
            truncated = true;
        logical += advance;
    }
    // The last advance went past the end, meaning a chunk claimed more bytes than the file holds.
    if (logical > size)
        truncated = true;
    return !truncated;
}

uint64_t Kes3dsScanner::chunkEnd() const
{
    return chunkStart + chunkLength;
}

uint64_t Kes3dsScanner::skipChunk()
{
    return chunkLength;
}

// Limits an element count, read just before, to the whole elements left in both the chunk and the
// file. For example, 1000 elements of 12 bytes with 120 bytes left in the chunk and 60 in the file
// give 10 and 5: truncated is set and 5 is returned. A position already past the chunk end allows
// none.
int Kes3dsScanner::clampCount(uint32_t count, uint64_t elementSize)
{
    const uint64_t position = reader.position();
    const uint64_t inChunk = position < chunkEnd() ? (chunkEnd() - position) / elementSize : 0;
    const uint64_t inFile = reader.remaining() / elementSize;
    const uint64_t wanted = std::min<uint64_t>(count, inChunk);
    if (inFile < wanted)
        truncated = true;
    return int(std::min(wanted, inFile));
}

// Reads a zero-terminated name of at most 20 bytes, stopping early at the terminator. raw keeps
// every byte read and size counts them, terminator included, which is what callers add to the
// advance. text keeps at most 19 characters and stays terminated thanks to the memset. For
// example, "BOX\0" gives size 4 and text "BOX". Returns false only when the file ends first.
bool Kes3dsScanner::readName(Name& name)
{
    std::memset(&name, 0, sizeof name);
    while (name.size < int(sizeof name.raw)) {
        if (!reader.has(1)) {
            reader.u8();  // marks the read as failed
            return false;
        }
        const char c = char(reader.u8());
        name.raw[name.size++] = c;
        if (c == 0)
            break;
        if (name.size < int(sizeof name.text))
            name.text[name.size - 1] = c;
    }
    return true;
}

// Reads four little-endian bytes and reinterprets them as a float; memcpy copies the bits without
// breaking aliasing rules.
float Kes3dsScanner::readFloat()
{
    const uint32_t bits = reader.u32le();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Chunks that need a current keyframe node.
bool Kes3dsScanner::isNodeChunk(uint16_t id) const
{
    switch (id) {
    case 0xB010: case 0xB013: case 0xB014: case 0xB020: case 0xB021: case 0xB022: case 0xB030:
        return true;
    default:
        return false;
    }
}

uint64_t Kes3dsScanner::handleChunk(uint16_t id)
{
    // Outside a node block these chunks are skipped whole, so currentNode() is never used before a
    // node exists.
    if (isNodeChunk(id) && !inNode) {
        log.write("unknown node type %d\n", 0);
        return skipChunk();
    }
    switch (id) {
    // Containers: advancing by the header alone makes the next pass read their first child.
    case 0x4D4D: case 0x3D3D: case 0x4100:
        return 6;
    case 0xAFFF: return startMaterial();
    // These blocks only choose which field their following colour or percentage child fills, and
    // they are then entered like containers.
    case 0xA010: colourState = 0; return 6;
    case 0xA020: colourState = 1; return 6;
    case 0xA030: colourState = 2; return 6;
    case 0xA040: percentageState = 1; return 6;
    case 0xA041: percentageState = 2; return 6;
    case 0xA050: percentageState = 3; return 6;
    case 0xA052: percentageState = 4; return 6;
    case 0xA053: percentageState = 5; return 6;
    case 0xA084: percentageState = 6; return 6;
    // Map blocks pick the slot (1 texture map 1, 2 texture map 2, 3 bump map) used by later file
    // name, option, float and percentage chunks; state 7 sends percentages to that slot's amount.
    case 0xA200: mapSlot = 1; percentageState = 7; return 6;
    case 0xA33A: mapSlot = 2; percentageState = 7; return 6;
    case 0xA230: mapSlot = 3; percentageState = 7; return 6;
    case 0xB000:
        log.write("keyframe chunk\n");
        return 6;
    // Each node block appends a new node whose id is its index, and it opens the way for the node
    // chunks that follow.
    case 0xB002: {
        inNode = true;
        KesKeyframeNode* node = new KesKeyframeNode();
        node->setNodeId(int(model.nodes.size()));
        model.nodes.push_back(node);
        log.write("object description\n");
        log.write("tmp_node_Id: %d\n", node->getNodeId());
        return 6;
    }
    // Fixed-size values advance by 6 plus the payload: 4 bytes give 10 and a 16-bit value gives 8.
    case 0x0002:
        log.write("Version: %d\n", int(reader.u32le()));
        return 10;
    case 0x3D3E:
        log.write("mesh_version: %d\n", int(reader.u32le()));
        return 10;
    case 0x0100:
        log.write("master_scale: %f\n", readFloat());
        return 10;
    case 0x1400:
        log.write("low_shadow_bias: %f\n", readFloat());
        return 10;
    case 0x1420:
        log.write("shadow_map_size: %d\n", reader.u16le());
        return 8;
    case 0x0011: return readColour(false);
    case 0x0012: return readColour(true);
    case 0x0030: return readPercentage();
    case 0x4000: return readObjectName();
    case 0x4110: return readVertices();
    case 0x4120: return readFaces();
    case 0x4130: return readMaterialGroup();
    case 0x4140: return readTexCoords();
    // Only the count is logged, derived from the length at 4 bytes per entry; the data itself is
    // skipped.
    case 0x4150:
        log.write("num faces smooth group: %d\n", int((chunkLength - 6) / 4));
        return skipChunk();
    case 0x4160: return readLocalAxes();
    case 0xA000: return readMaterialName();
    case 0xA087: {
        const float thickness = readFloat();
        if (material)
            material->setWireThickness(thickness);
        log.write("wire_thickness: %f\n", thickness);
        return 10;
    }
    case 0xA08A: case 0xA08C:
        return 6;
    case 0xA100: {
        const uint16_t type = reader.u16le();
        if (material)
            material->setMaterialType(type);
        log.write("material_type: %d\n", type);
        return 8;
    }
    case 0xA252: {
        const uint16_t amount = reader.u16le();
        if (material)
            material->setAmountOfBump(amount);
        log.write("ammount_of_bump: %d\n", amount);
        return 8;
    }
    case 0xA300: return readMapFileName();
    case 0xA351: return readMapOption();
    case 0xA353: case 0xA354: case 0xA356: case 0xA358: case 0xA35A: case 0xA35C:
        return readMapFloat(id);
    // Two 32-bit values: 6 + 8 = 14.
    case 0xB008: {
        const uint32_t from = reader.u32le();
        const uint32_t to = reader.u32le();
        log.write("from: %d\n", int(from));
        log.write("to: %d\n", int(to));
        return 14;
    }
    case 0xB009:
        log.write("current_time: %d\n", int(reader.u32le()));
        return 10;
    case 0xB00A: return readKeyframerHeader();
    case 0xB010: return readNodeHeader();
    // The name is only logged; the advance counts the bytes readName consumed.
    case 0xB011: {
        Name name;
        readName(name);
        log.write("dummy_name: %s\n", name.text);
        return uint64_t(name.size) + 6;
    }
    // Three floats: 6 + 12 = 18; the bounding box below reads six floats for 30.
    case 0xB013: {
        float pivot[3];
        for (float& value : pivot)
            value = readFloat();
        currentNode()->setPivot(pivot);
        log.write("pivot_point: %f, %f, %f\n", pivot[0], pivot[1], pivot[2]);
        return 18;
    }
    case 0xB014: {
        float box[6];
        for (float& value : box)
            value = readFloat();
        log.write("bounding_box_min: %f, %f, %f\n", box[0], box[1], box[2]);
        log.write("bounding_box_max: %f, %f, %f\n", box[3], box[4], box[5]);
        return 30;
    }
    case 0xB020: case 0xB021: case 0xB022:
        return readKeyTrack(id);
    // Replaces the index-based id given when the node was created; the value is read as signed.
    case 0xB030: {
        const int16_t nodeId = int16_t(reader.u16le());
        currentNode()->setNodeId(nodeId);
        log.write("node_id: %d\n", nodeId);
        return 8;
    }
    // Unknown chunks, along with any children, are skipped by their full length.
    default:
        log.write("unknown ------------------ \n");
        return skipChunk();
    }
}

// Only one KesMaterial object is ever allocated. When a new block starts, the previous block is
// handed to findOrAddMaterial and the object is reset for reuse; the last block stays pending
// until commitMaterial().
uint64_t Kes3dsScanner::startMaterial()
{
    if (material) {
        findOrAddMaterial(material, materials);
        material->reset();
    } else {
        material = new KesMaterial();
    }
    return 6;
}

// Creates a mesh only for a name that was read completely. The advance stops right after the name,
// so the object's child chunks are scanned next; for example, "BOX\0" advances 4 + 6 = 10.
uint64_t Kes3dsScanner::readObjectName()
{
    Name name;
    if (readName(name)) {
        KesMesh* mesh = new KesMesh(&model);
        for (int i = 0; name.text[i]; ++i)
            mesh->setNameChar(name.text[i], i);
        model.meshes.push_back(mesh);
    }
    log.write("PART NAME: ");
    log.writeBytes(name.raw, name.size);
    log.write("\n");
    return uint64_t(name.size) + 6;
}

// Reads the clamped count of x, y, z triples, stores them in the current mesh and recomputes its
// box. The advance covers header, count and data, so 3 vertices give 8 + 36 = 44 and any chunks
// after the list are scanned as children.
uint64_t Kes3dsScanner::readVertices()
{
    const int n = clampCount(reader.u16le(), 12);
    std::vector<float> values(size_t(n) * 3);
    for (float& value : values)
        value = readFloat();
    if (KesMesh* mesh = currentMesh()) {
        mesh->setVertexCount(n);
        std::copy(values.begin(), values.end(), mesh->vertices.begin());
        mesh->calcBoundingBox();
    }
    log.write("Number of vertices: %d\n", n);
    return 8 + 12 * uint64_t(n);
}

// Four 16-bit words per face; 8 + 8n bytes are consumed, so child chunks that follow the list are
// visited next.
uint64_t Kes3dsScanner::readFaces()
{
    const int n = clampCount(reader.u16le(), 8);
    std::vector<uint16_t> words(size_t(n) * 4);
    for (uint16_t& word : words)
        word = reader.u16le();
    if (KesMesh* mesh = currentMesh()) {
        mesh->setFaceCount(n);
        std::copy(words.begin(), words.end(), mesh->faces.begin());
    }
    log.write("Number of FaceCount: %d\n", n);
    return 8 + 8 * uint64_t(n);
}

// Reads a material name, a clamped count and that many 16-bit face indices. The group is only
// added when no read ran past the file end. The advance is the name bytes + 6 header + 2 count + 2
// per index.
uint64_t Kes3dsScanner::readMaterialGroup()
{
    Name name;
    readName(name);
    const int n = clampCount(reader.u16le(), 2);
    std::vector<uint16_t> indices(static_cast<size_t>(n));
    for (uint16_t& index : indices)
        index = reader.u16le();
    KesMesh* mesh = currentMesh();
    if (mesh && !reader.failed()) {
        mesh->addMaterialGroup(name.text, n);
        std::copy(indices.begin(), indices.end(), mesh->getFaceList(1));
    }
    log.write("material_name: %s\n", name.text);
    log.write("Number of MaterialFaceCount: %d\n", n);
    return uint64_t(name.size) + 8 + 2 * uint64_t(n);
}

// Two floats per texture coordinate, so 8 + 8n bytes are consumed.
uint64_t Kes3dsScanner::readTexCoords()
{
    const int n = clampCount(reader.u16le(), 8);
    std::vector<float> values(size_t(n) * 2);
    for (float& value : values)
        value = readFloat();
    if (KesMesh* mesh = currentMesh()) {
        mesh->setTexCoordCount(n);
        std::copy(values.begin(), values.end(), mesh->texCoords.begin());
    }
    log.write("Number of textures: %d\n", n);
    return 8 + 8 * uint64_t(n);
}

// Four rows of three floats, the three axes and then the centre: 6 + 48 = 54 bytes.
uint64_t Kes3dsScanner::readLocalAxes()
{
    float axes[4][3];
    for (float(&axis)[3] : axes)
        for (float& value : axis)
            value = readFloat();
    if (KesMesh* mesh = currentMesh()) {
        std::memcpy(mesh->localaxis_x, axes[0], sizeof axes[0]);
        std::memcpy(mesh->localaxis_y, axes[1], sizeof axes[1]);
        std::memcpy(mesh->localaxis_z, axes[2], sizeof axes[2]);
        std::memcpy(mesh->center, axes[3], sizeof axes[3]);
        mesh->buildLocalMatrix();
    }
    log.write("localaxis_x: %f, %f, %f\n", axes[0][0], axes[0][1], axes[0][2]);
    log.write("localaxis_y: %f, %f, %f\n", axes[1][0], axes[1][1], axes[1][2]);
    log.write("localaxis_z: %f, %f, %f\n", axes[2][0], axes[2][1], axes[2][2]);
    log.write("center: %f, %f, %f\n", axes[3][0], axes[3][1], axes[3][2]);
    return 54;
}

// Reads three bytes after the header (6 + 3 = 9). colourState, set by the last
// 0xA010/0xA020/0xA030 block, picks ambient, diffuse or specular, and linear picks the second
// setter of each pair.
uint64_t Kes3dsScanner::readColour(bool linear)
{
    const uint8_t r = reader.u8();
    const uint8_t g = reader.u8();
    const uint8_t b = reader.u8();
    switch (colourState) {
    case 0:
        if (material)
            linear ? material->setAmbientColor2(r, g, b) : material->setAmbientColor1(r, g, b);
        log.write(linear ? "ambientcolor2: %d, %d, %d\n" : "ambientcolor1: %d, %d, %d\n", r, g, b);
        break;
    case 1:
        if (material)
            linear ? material->setDiffuseColor2(r, g, b) : material->setDiffuseColor1(r, g, b);
        if (!linear)
            log.write("diffusecolor1: %d, %d, %d\n", r, g, b);
        break;
    default:
        if (material)
            linear ? material->setSpecularColor2(r, g, b) : material->setSpecularColor1(r, g, b);
        log.write(linear ? "specularcolor2: %d, %d, %d\n" : "specularcolor1: %d, %d, %d\n", r, g, b);
        break;
    }
    return 9;
}

// A 16-bit value after the header (6 + 2 = 8). States 1 to 6 write a material percentage and state
// 7 writes the current map slot's amount. Anything else, including state 0 before any block has
// set it, is only logged.
uint64_t Kes3dsScanner::readPercentage()
{
    const uint16_t value = reader.u16le();
    if (percentageState >= 1 && percentageState <= 6) {
        if (material)
            material->*kPercentages[percentageState - 1] = value;
        log.write("%s: %d\n", kPercentageNames[percentageState - 1], value);
    } else if (percentageState == 7 && mapSlot >= 1) {
        if (material)
            material->*kMapAmounts[mapSlot - 1] = value;
        log.write("%s: %d\n", kMapAmountNames[mapSlot - 1], value);
    } else {
        log.write("unknown amount type ------------------ \n");
    }
    return 8;
}

// The name buffer is cleared first so a shorter name keeps no characters from the previous block.
uint64_t Kes3dsScanner::readMaterialName()
{
    Name name;
    if (readName(name) && material) {
        std::memset(material->name, 0, sizeof material->name);
        for (int i = 0; name.text[i]; ++i)
            material->setNameChar(name.text[i], i);
    }
    log.write("MATERIAL NAME: ");
    log.writeBytes(name.raw, name.size);
    log.write("\n");
    return uint64_t(name.size) + 6;
}

// The advance is fixed by the name bytes even when nothing is stored. Slot 1 registers the texture
// through a texture batch, while slots 2 and 3 keep the raw texture index.
uint64_t Kes3dsScanner::readMapFileName()
{
    Name name;
    const bool complete = readName(name);
    const uint64_t advance = uint64_t(name.size) + 6;
    if (!complete || !material)
        return advance;
    if (mapSlot == 0) {
        log.write("unknown texture_filename type (%s)------------------ \n", name.text);
        return advance;
    }
    const std::string path = std::string(kTexturePrefix) + name.text;
    const int texture = modelGlOps().addTexture(path.c_str(), textures);
    if (mapSlot == 1)
        material->setTex1Batch(findOrAddTextureBatch(textureBatches, texture));
    else if (mapSlot == 2)
        material->setTex2Texture(texture);
    else
        material->setBumpTexture(texture);
    log.write("filename: %s\n", path.c_str());
    return advance;
}

// The option is consumed before the slot check, so the advance of 8 holds either way.
uint64_t Kes3dsScanner::readMapOption()
{
    const uint16_t option = reader.u16le();
    if (mapSlot == 0) {
        log.write("unknown texture_filename type ------------------ \n");
        return 8;
    }
    if (material)
        material->*kMapOptions[mapSlot - 1] = option;
    log.write("%s: %d\n", kMapOptionNames[mapSlot - 1], option);
    return 8;
}

// As with options, the float is read first; kind picks the column, so 0xA354 in slot 3 writes
// bump_scale_u.
uint64_t Kes3dsScanner::readMapFloat(uint16_t id)
{
    const float value = readFloat();
    if (mapSlot == 0) {
        log.write("unknown texture_filename type ------------------ \n");
        return 10;
    }
    const int kind = mapFloatKind(id);
    if (material)
        material->*kMapFloats[mapSlot - 1][kind] = value;
    log.write("%s: %f\n", kMapFloatNames[mapSlot - 1][kind], value);
    return 10;
}

// Reads a 16-bit revision, a name and a 32-bit frame count, so the advance is the name bytes + 6 +
// 2 + 4.
uint64_t Kes3dsScanner::readKeyframerHeader()
{
    const uint16_t revision = reader.u16le();
    Name name;
    readName(name);
    const uint32_t frames = reader.u32le();
    log.write("keyframe_revision: %d\n", revision);
    log.write("keyframe_name: %s\n", name.text);
    log.write("frames: %d\n", int(frames));
    return uint64_t(name.size) + 12;
}

// Renames the current node and sets its parent; the parent id is read as signed, so 0xFFFF becomes
// -1. The advance is the name bytes + 6 + three 16-bit words, so "BOX\0" gives 16.
uint64_t Kes3dsScanner::readNodeHeader()
{
    Name name;
    readName(name);
    const uint16_t flags1 = reader.u16le();
    const uint16_t flags2 = reader.u16le();
    const int16_t parentId = int16_t(reader.u16le());
    KesKeyframeNode* node = currentNode();
    std::memset(node->name, 0, sizeof node->name);
    for (int i = 0; name.text[i]; ++i)
        node->setNameChar(name.text[i], i);
    node->setParentId(parentId);
    log.write("Node_name: %s\n", node->getName());
    log.write("flags1: %d\n", flags1);
    log.write("flags2: %d\n", flags2);
    log.write("parent_id: %d\n", parentId);
    return uint64_t(name.size) + 12;
}

// Reads a track header (flags, from, to, key count) and then the keys. Each key is a 32-bit frame,
// 16-bit flags, one float per set flag bit, and three values (four for rotation). Keys are read
// only while they fit before limit, which is the chunk end or the file end, whichever comes first,
// so a bad count stops at the data. The chunk is then skipped by its length rather than by what
// was consumed.
uint64_t Kes3dsScanner::readKeyTrack(uint16_t id)
{
    const bool rotation = id == 0xB021;
    log.write(id == 0xB020 ? "\ntranslate:\n" : rotation ? "\nrot:\n" : "\nscale:\n");
    reader.u16le();  // track flags
    const uint32_t from = reader.u32le();
    const uint32_t to = reader.u32le();
    log.write("from: %d\n", int(from));
    log.write("to: %d\n", int(to));
    const uint32_t count = reader.u32le();
    const uint64_t limit = std::min<uint64_t>(chunkEnd(), reader.size());
    const int valueCount = rotation ? 4 : 3;
    KesKeyframeNode* node = currentNode();
    for (uint32_t key = 0; key < count && !reader.failed(); ++key) {
        if (reader.position() + 6 > limit)
            break;
        const int frame = int(reader.u32le());
        log.write("frames: %d\n", frame);
        const uint16_t flags = reader.u16le();
        if (rotation)
            log.write("flags: %d\n", flags);
        // For example, flags 0b00011 on a rotation key need 4 * (2 + 4) = 24 bytes.
        if (reader.position() + 4 * uint64_t(splineFloatCount(flags) + valueCount) > limit)
            break;
        for (int bit = 0; bit < 5; ++bit)
            if (flags & (1 << bit))
                log.write("%s: %f\n", kSplineNames[bit], readFloat());
        float values[4] = {0, 0, 0, 0};
        for (int i = 0; i < valueCount; ++i)
            values[i] = readFloat();
        if (rotation) {
            log.write("values: %f, %f, %f, %f\n", values[0], values[1], values[2], values[3]);
            node->addRotationKey(values, frame);
        } else {
            log.write("values: %f, %f, %f\n", values[0], values[1], values[2]);
            if (id == 0xB020)
                node->addPositionKey(values, frame);
            else
                node->addScaleKey(values, frame);
        }
    }
    // Rotation matrices are built once, after all keys of the track have been added.
    if (rotation)
        node->buildRotationMatrices();
    return skipChunk();
}
