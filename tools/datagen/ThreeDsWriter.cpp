/*
 * Serialises a ModelScene into the 3DS binary chunk format entirely in memory. begin() records
 * where a chunk starts and writes its id with a placeholder length, and end() pops that start and
 * patches the length. Calls must therefore nest strictly, and each write helper closes every chunk
 * it opens. All values go out little-endian through u8, u16 and u32. encode drives the order:
 * version, then the editor section with materials before meshes, then the keyframer with one node
 * per scene node. save only touches the file once encoding has succeeded.
 */
#include "ThreeDsWriter.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Chunk ids of the parts this writer emits.
enum : uint16_t {
    kMain = 0x4D4D,
    kVersion = 0x0002,
    kEditor = 0x3D3D,
    kMeshVersion = 0x3D3E,
    kMasterScale = 0x0100,
    kColour24 = 0x0011,
    kPercentage = 0x0030,
    kMaterial = 0xAFFF,
    kMaterialName = 0xA000,
    kAmbient = 0xA010,
    kDiffuse = 0xA020,
    kSpecular = 0xA030,
    kShininess = 0xA040,
    kShininessStrength = 0xA041,
    kTransparency = 0xA050,
    kSelfIllumination = 0xA084,
    kWireThickness = 0xA087,
    kShading = 0xA100,
    kTextureMap = 0xA200,
    kMapFile = 0xA300,
    kMapOptions = 0xA351,
    kMapBlur = 0xA353,
    kObject = 0x4000,
    kTriangles = 0x4100,
    kVertices = 0x4110,
    kFaces = 0x4120,
    kFaceGroup = 0x4130,
    kUvs = 0x4140,
    kSmoothing = 0x4150,
    kLocalAxes = 0x4160,
    kKeyframer = 0xB000,
    kKeyframerHeader = 0xB00A,
    kSegment = 0xB008,
    kCurrentFrame = 0xB009,
    kObjectNode = 0xB002,
    kNodeId = 0xB030,
    kNodeHeader = 0xB010,
    kPivot = 0xB013,
    kPositionTrack = 0xB020,
    kRotationTrack = 0xB021,
    kScaleTrack = 0xB022,
};

// Nineteen characters plus the terminating NUL byte fill the 20-byte field.
const size_t kMaxNameLength = 19;  // names live in 20-byte fields
const uint16_t kFaceFlags = 7;     // all three edges visible
const uint16_t kPhongShading = 3;

}  // namespace

std::vector<uint8_t> ThreeDsWriter::encode(const ModelScene& scene)
{
    ThreeDsWriter writer;
    // The main chunk wraps the whole file, so its patched length equals the total file size.
    writer.begin(kMain);
    writer.begin(kVersion);
    writer.u32(3);
    writer.end();
    writer.writeEditor(scene);
    writer.writeKeyframer(scene);
    writer.end();
    return writer.bytes;
}

void ThreeDsWriter::save(const ModelScene& scene, const std::string& path)
{
    const std::vector<uint8_t> data = encode(scene);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The failure check follows the write, so a failed open also reaches the throw.
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void ThreeDsWriter::begin(uint16_t id)
{
    // The stored offset is where the 2-byte id begins, so the length written by end() counts the
    // 6-byte header too.
    openChunks.push_back(bytes.size());
    u16(id);
    u32(0);  // patched by end()
}

void ThreeDsWriter::end()
{
    const size_t start = openChunks.back();
    openChunks.pop_back();
    // For example, the version chunk holds a 6-byte header and a 4-byte value, so the patched
    // length is 10.
    const uint32_t length = static_cast<uint32_t>(bytes.size() - start);
    // The four length bytes follow the 2-byte id and are written least significant first.
    for (int i = 0; i < 4; ++i)
        bytes[start + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
}

void ThreeDsWriter::u16(uint16_t v)
{
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
}

void ThreeDsWriter::u32(uint32_t v)
{
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
}

void ThreeDsWriter::f32(float v)
{
    // The float's bits are copied unchanged and written as a little-endian 32-bit word.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void ThreeDsWriter::vec3(Vec3 v)
{
    f32(v.x);
    f32(v.y);
    f32(v.z);
}

void ThreeDsWriter::name(const std::string& text)
{
    // An embedded NUL is rejected with the same exception, because a reader would cut the name
    // short there.
    if (text.size() > kMaxNameLength || text.find('\0') != std::string::npos)
        throw std::invalid_argument("3DS name too long: " + text);
    bytes.insert(bytes.end(), text.begin(), text.end());
    u8(0);
}

void ThreeDsWriter::count(size_t n)
{
    // Counts go out as 16 bits, so larger counts are rejected instead of wrapping.
    if (n > 0xFFFF)
        throw std::invalid_argument("3DS count over 65535");
    u16(static_cast<uint16_t>(n));
}

void ThreeDsWriter::writeEditor(const ModelScene& scene)
{
    begin(kEditor);
    begin(kMeshVersion);
    u32(3);
    end();
    begin(kMasterScale);
    f32(1.0f);
    end();
    for (const ModelMaterial& material : scene.materials)
        writeMaterial(material);
    for (const ModelMesh& mesh : scene.meshes)
        writeMesh(mesh);
    end();
}

void ThreeDsWriter::writeColour(uint16_t block, Rgb colour)
{
    // The outer block is 15 bytes long: its own 6-byte header plus a 9-byte colour chunk holding
    // three bytes.
    begin(block);
    begin(kColour24);
    u8(colour.r);
    u8(colour.g);
    u8(colour.b);
    end();
    end();
}

void ThreeDsWriter::writePercentage(uint16_t block, uint16_t value)
{
    begin(block);
    begin(kPercentage);
    u16(value);
    end();
    end();
}

void ThreeDsWriter::writeMaterial(const ModelMaterial& material)
{
    begin(kMaterial);
    begin(kMaterialName);
    name(material.name);
    end();
    writeColour(kAmbient, material.ambient);
    writeColour(kDiffuse, material.diffuse);
    writeColour(kSpecular, material.specular);
    writePercentage(kShininess, material.shininess);
    writePercentage(kShininessStrength, material.shininessStrength);
    writePercentage(kTransparency, material.transparency);
    writePercentage(kSelfIllumination, material.selfIllumination);
    begin(kWireThickness);
    f32(1.0f);
    end();
    begin(kShading);
    u16(kPhongShading);
    end();
    // The texture block is written only for materials that name a texture file.
    if (!material.texture.empty()) {
        // Amount and file name inside the map block: the reader routes them
        // by the block it last entered.
        begin(kTextureMap);
        begin(kPercentage);
        u16(material.textureAmount);
        end();
        begin(kMapFile);
        name(material.texture);
        end();
        begin(kMapOptions);
        u16(0);
        end();
        begin(kMapBlur);
        f32(0.07f);
        end();
        end();
    }
    end();
}

void ThreeDsWriter::writeMesh(const ModelMesh& mesh)
{
    begin(kObject);
    // The object's name comes directly after its chunk header and before any sub-chunk.
    name(mesh.name);
    begin(kTriangles);

    begin(kVertices);
    count(mesh.vertices.size());
    for (const Vec3& v : mesh.vertices)
        vec3(v);
    end();

    if (!mesh.uvs.empty()) {
        // Texture coordinates are written one per vertex, so a partial list is an error instead of
        // being padded.
        if (mesh.uvs.size() != mesh.vertices.size())
            throw std::invalid_argument("texture coordinates must match the vertices: " + mesh.name);
        begin(kUvs);
        count(mesh.uvs.size());
        for (const auto& uv : mesh.uvs) {
            f32(uv.first);
            f32(uv.second);
        }
        end();
    }

    if (mesh.hasLocalAxes) {
        begin(kLocalAxes);
        vec3({1, 0, 0});
        vec3({0, 1, 0});
        vec3({0, 0, 1});
        vec3(mesh.origin);
        end();
    }

    begin(kFaces);
    count(mesh.faces.size());
    // Each face takes 8 bytes: three corner indices and the edge flags. Corners are checked before
    // any of them is written.
    for (const ModelFace& face : mesh.faces) {
        if (face.a >= mesh.vertices.size() || face.b >= mesh.vertices.size() || face.c >= mesh.vertices.size())
            throw std::invalid_argument("face corner outside the vertex list: " + mesh.name);
        u16(face.a);
        u16(face.b);
        u16(face.c);
        u16(kFaceFlags);
    }
    // The material groups and smoothing chunks are nested inside the faces chunk, so they come
    // before its end().
    for (const ModelGroup& group : mesh.groups) {
        begin(kFaceGroup);
        name(group.material);
        count(group.faces.size());
        // The face indices inside a group are written unchecked.
        for (uint16_t face : group.faces)
            u16(face);
        end();
    }
    begin(kSmoothing);
    // Each face gets smoothing group 1, so the whole mesh is shaded smooth across every edge.
    for (size_t i = 0; i < mesh.faces.size(); ++i)
        u32(1);
    end();
    end();  // faces

    end();  // triangles
    end();  // object
}

void ThreeDsWriter::writeKeyframer(const ModelScene& scene)
{
    begin(kKeyframer);
    begin(kKeyframerHeader);
    u16(5);
    name("MAXSCENE");
    u32(scene.frameCount);
    end();
    begin(kSegment);
    u32(0);
    // The active segment runs from frame 0 to the scene's frame count.
    u32(scene.frameCount);
    end();
    begin(kCurrentFrame);
    u32(0);
    end();
    for (size_t i = 0; i < scene.nodes.size(); ++i)
        writeNode(scene.nodes[i], static_cast<int>(i));
    end();
}

void ThreeDsWriter::writeNode(const ModelNode& node, int index)
{
    begin(kObjectNode);
    begin(kNodeId);
    u16(static_cast<uint16_t>(index));
    end();
    begin(kNodeHeader);
    name(node.name);
    u16(0x4000);
    u16(0);
    u16(static_cast<uint16_t>(node.parent));
    end();
    begin(kPivot);
    vec3(node.pivot);
    end();
    writeVectorTrack(kPositionTrack, node.positions);
    writeRotationTrack(node.rotations);
    writeVectorTrack(kScaleTrack, node.scales);
    end();
}

void ThreeDsWriter::writeTrackHeader(size_t keyCount)
{
    // The header's from and to fields are 0, and the key count is written as 32 bits without a
    // range check.
    u16(0);  // track flags
    u32(0);  // from
    u32(0);  // to
    u32(static_cast<uint32_t>(keyCount));
}

// Keys carry no spline parameters (key flags 0): the game interpolates linearly.
void ThreeDsWriter::writeVectorTrack(uint16_t id, const std::vector<VectorKey>& keys)
{
    begin(id);
    writeTrackHeader(keys.size());
    for (const VectorKey& key : keys) {
        // Each key is written as its frame, zero key flags, then the value.
        u32(key.frame);
        u16(0);
        vec3(key.value);
    }
    end();
}

void ThreeDsWriter::writeRotationTrack(const std::vector<RotationKey>& keys)
{
    begin(kRotationTrack);
    writeTrackHeader(keys.size());
    for (const RotationKey& key : keys) {
        u32(key.frame);
        u16(0);
        // A rotation key holds its angle followed by the axis.
        f32(key.angle);
        vec3(key.axis);
    }
    end();
}
