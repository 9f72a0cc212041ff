// The height map reader and the terrain geometry built from the grid: strips,
// border walls, triangle indices, texture coordinates and the ODE mesh.

#include "KesWorld.h"

#include "ByteReader.h"
#include "KesOde.h"
#include "KesSgiHeader.h"
#include "Platform.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads an SGI-style height map into a grid of floats, then turns that grid into terrain geometry.
// decodeHeightMap yields one 0–255 height per grid point from channel 0, either stored verbatim or
// run-length coded. buildTerrain copies the grid into `heights`, then builds, in order, the strip
// vertices, the triangle indices, the texture coordinates and the ODE mesh, since the mesh points
// at the first two arrays. releaseTerrain frees all of this and may run again at any time, because
// it nulls every pointer it frees.
const char* const kRgbError = "Error KesWorld::loadRGB \n";

// Returns 1 so that callers can return the result directly as their failure code.
int reportTruncated(const char* path)
{
    appendErrorLog(kRgbError, "\tfile truncated: %s\n", path);
    return 1;
}

// Decodes run-length row z until it holds W values. A run may go past the
// row's end into the next row (which then decodes over it); past the end of
// the grid it is cut. False when the file ends first.
bool decodeRunLengthRow(ByteReader& in, int z, int columns, int rows, float* out)
{
    const size_t gridSize = size_t(columns) * size_t(rows);
    const size_t rowStart = size_t(z) * size_t(columns);
    auto put = [&](int x, uint8_t value) {
        size_t index = rowStart + size_t(x);
        if (index < gridSize)
            out[index] = float(value);
    };
    int x = 0;
    while (x < columns) {
        const uint8_t control = in.u8();
        if (in.failed())
            return false;
        // The high bit of the control byte picks a literal run of the count in the low seven bits,
        // for example 0x83 followed by three bytes; without it the next byte is repeated, so 0x05
        // 0x40 writes 64 five times.
        const int count = control & 0x7F;
        if (control & 0x80) {
            const uint8_t* literal = in.take(size_t(count));
            if (!literal)
                return false;
            for (int k = 0; k < count; ++k)
                put(x + k, literal[k]);
        } else {
            const uint8_t value = in.u8();
            if (in.failed())
                return false;
            for (int k = 0; k < count; ++k)
                put(x + k, value);
        }
        x += count;
    }
    return true;
}

}  // namespace

int KesWorld::decodeHeightMap(const std::vector<uint8_t>& file, const char* path, std::vector<float>& gridHeights,
                              int& gridColumns, int& gridRows)
{
    ByteReader in(file);
    KesSgiHeader header;
    if (!header.readOrReport(in, kRgbError))
        return 1;
    const int storage = header.storage;
    const int width = header.width;
    const int height = header.height;
    const int channels = header.channels;
    if (in.failed())
        return reportTruncated(path);
    if (channels == 0) {
        // The run-length tables would hold no rows at all.
        appendErrorLog(kRgbError, "\tzsize==0: no channel to read\n");
        return 1;
    }
    // A side under 2 would leave no cells to triangulate.
    if (width < 2 || height < 2 || width > kMaxGridSide || height > kMaxGridSide) {
        appendErrorLog(kRgbError, "\tmap size not supported: %d x %d\n", width, height);
        return 1;
    }

    const size_t gridSize = size_t(width) * size_t(height);
    if (storage == 0) {
        // With verbatim storage, channel 0's plane follows the header, so only its first
        // width*height bytes are read.
        const uint8_t* plane = in.take(gridSize);
        if (!plane)
            return reportTruncated(path);
        gridHeights.assign(plane, plane + gridSize);
    } else {
        // Offsets, then lengths (unused), of every row of every channel.
        const uint8_t* offsets = in.take(size_t(channels) * size_t(height) * 4 * 2);
        if (!offsets)
            return reportTruncated(path);
        // Zeroed first because each row is written only by decoding, and a run spilling from row z
        // into z+1 is overwritten when z+1 is decoded.
        gridHeights.assign(gridSize, 0.0f);
        for (int z = 0; z < height; ++z) {
            // Only the first `height` big-endian offsets are used, so only channel 0 is read; the
            // rest of the table and the lengths are skipped.
            const uint32_t offset = bigEndian32(offsets + 4 * size_t(z));
            if (!in.seek(offset)) {
                appendErrorLog(kRgbError, "\trow %d starts outside the file: %s\n", z, path);
                return 1;
            }
            if (!decodeRunLengthRow(in, z, width, height, gridHeights.data()))
                return reportTruncated(path);
        }
    }
    // The outputs are touched only on success, so on failure the caller's size stays as it was.
    gridColumns = width;
    gridRows = height;
    return 0;
}

int KesWorld::buildTerrain(const float* gridHeights, int gridColumns, int gridRows)
{
    if (!gridHeights || gridColumns < 2 || gridRows < 2)
        return 1;
    // Clears any previous terrain first; the build steps below allocate with new and would leak
    // otherwise.
    releaseTerrain();
    columns = gridColumns;
    rows = gridRows;
    shadowTileCells = 25;
    const size_t gridSize = size_t(columns) * size_t(rows);
    heights = new float[gridSize];
    std::copy(gridHeights, gridHeights + gridSize, heights);
    buildStrips();
    buildTriangleIndices();
    buildTexCoords();
    buildCollisionMesh();
    return 0;
}

void KesWorld::releaseTerrain()
{
    if (terrainGeom)
        dGeomDestroy(terrainGeom);
    if (probeSphere)
        dGeomDestroy(probeSphere);
    if (terrainMeshData)
        dGeomTriMeshDataDestroy(terrainMeshData);
    terrainGeom = nullptr;
    probeSphere = nullptr;
    terrainMeshData = nullptr;
    delete[] heights;
    heights = nullptr;
    delete[] stripVertices;
    stripVertices = nullptr;
    delete[] triangleIndices;
    triangleIndices = nullptr;
    delete[] vertexNormals;
    vertexNormals = nullptr;
    delete[] materialWeights;
    materialWeights = nullptr;
    snowTexCoords.clear();
    grassTexCoords.clear();
    lightMapTexCoords.clear();
    columns = 0;
    rows = 0;
}

void KesWorld::buildStrips()
{
    const int W = columns;
    const int H = rows;
    // Each of the H-1 strips holds W pairs of vertices, (x,z) then (x,z+1), so point (x,z+dz) of
    // strip z has index 2*(x + W*z) + dz. The eight wall vertices follow at the end.
    stripVertices = new float[size_t(stripVertexCount() + 8) * 3];
    float* v = stripVertices;
    for (int z = 0; z < H - 1; ++z)
        for (int x = 0; x < W; ++x)
            for (int dz = 0; dz < 2; ++dz) {
                *v++ = float(x) * cellSizeX;
                *v++ = heights[x + (z + dz) * W];
                *v++ = float(z + dz) * cellSizeZ;
            }
    // The walls stand on the inner grid lines, one or two cells in from the
    // edge, from height 0 to 1000.
    const float left = 2.0f * cellSizeX;
    // For W=10 the side walls stand at x = 2 and x = 7 cells, and for H=10 the end walls at z = 1
    // and z = 8 cells.
    const float right = float(W - 3) * cellSizeX;
    const float startZ = cellSizeZ;
    const float farZ = float(H - 2) * cellSizeZ;
    const float walls[8][3] = {
        {left, 0.0f, startZ}, {left, 1000.0f, startZ}, {right, 1000.0f, startZ}, {right, 0.0f, startZ},
        {left, 0.0f, farZ},   {left, 1000.0f, farZ},   {right, 1000.0f, farZ},   {right, 0.0f, farZ},
    };
    std::memcpy(v, walls, sizeof walls);
}

void KesWorld::buildTriangleIndices()
{
    const int W = columns;
    const int H = rows;
    triangleIndices = new int[size_t(terrainIndexCount()) + 24];
    for (int z = 0; z < H - 1; ++z)
        for (int k = 0; k <= 2 * W - 4; k += 2) {
            // k = 2x, so b is vertex (x,z), b+1 is (x,z+1), b+2 is (x+1,z) and b+3 is (x+1,z+1);
            // the two triangles split that cell. For W=4, z=1, x=2: b = 12 and the six indices
            // start at entry 30.
            const int b = k + 2 * W * z;
            int* t = triangleIndices + 6 * (W - 1) * z + 3 * k;
            const int cell[6] = {b, b + 1, b + 2, b + 1, b + 3, b + 2};
            std::copy(cell, cell + 6, t);
        }
    // Start wall, side wall at the left, side wall at the right, far wall:
    // every triangle faces the inside of the course.
    static const int walls[24] = {0, 3, 1, 3, 2, 1, 0, 5, 4, 0, 1, 5, 3, 7, 2, 2, 7, 6, 4, 5, 6, 4, 6, 7};
    // Wall vertices 0–3 lie on the start line and 4–7 on the far line, each in the order
    // bottom-left, top-left, top-right, bottom-right.
    int* t = triangleIndices + terrainIndexCount();
    for (int i = 0; i < 24; ++i)
        t[i] = wallVertexStart() + walls[i];
}

void KesWorld::buildTexCoords()
{
    const int W = columns;
    const int H = rows;
    // Two floats per strip vertex, in the same order as stripVertices. The snow texture repeats
    // every 12 cells and grass every 3; the wall vertices get none.
    const size_t count = size_t(stripVertexCount()) * 2;
    snowTexCoords.resize(count);
    grassTexCoords.resize(count);
    size_t i = 0;
    for (int z = 0; z < H - 1; ++z)
        for (int x = 0; x < W; ++x)
            for (int dz = 0; dz < 2; ++dz, i += 2) {
                snowTexCoords[i] = float(x) / 12.0f;
                snowTexCoords[i + 1] = float(z + dz) / 12.0f;
                grassTexCoords[i] = float(x) / 3.0f;
                grassTexCoords[i + 1] = float(z + dz) / 3.0f;
            }
}

void KesWorld::buildCollisionMesh()
{
    static_assert(sizeof(dTriIndex) == sizeof(int), "the index array is handed to ODE as it is");
    initOdeOnce();
    // ODE keeps pointers to stripVertices and triangleIndices: both live as
    // long as the mesh.
    terrainMeshData = dGeomTriMeshDataCreate();
    // The counts include the 8 wall vertices and 24 wall indices, so the walls collide like the
    // ground.
    dGeomTriMeshDataBuildSingle(terrainMeshData, stripVertices, 3 * sizeof(float), stripVertexCount() + 8,
                                triangleIndices, terrainIndexCount() + 24, 3 * sizeof(int));
    probeSphere = dCreateSphere(nullptr, 5.0);
    // Created outside any space, so nothing collides with it until a caller adds it to one.
    terrainGeom = dCreateTriMesh(nullptr, terrainMeshData, nullptr, nullptr, nullptr);
}
