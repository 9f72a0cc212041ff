#pragma once
// One named triangle mesh of a model: the geometry as read from the 3DS file
// (vertices, texture coordinates, faces with their flag words, material
// groups, local axes), what the assembly derives from it (welded indices,
// normals, raw box, mesh matrix) and the ranges of the model's vertex buffers
// it filled. Ranges are counted in triangles.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KesMatrix.h"
#include "KesMeshEdge.h"
#include "KesVector.h"

class KesObject;
class KesKeyframeNode;
class KesTransform;

class KesMesh {
public:
    KesMatrix meshMatrix;
    KesObject* owner;
    KesKeyframeNode* node;
    char name[20];
    int vertexCount;
    std::vector<float> vertices;       // 3 per vertex
    std::vector<float> vertexNormals;  // 3 per vertex, after calcNormals
    int texCoordCount;
    std::vector<float> texCoords;  // 2 per texture-coordinate pair
    int faceCount;
    std::vector<uint16_t> faces;     // a, b, c, flags per face
    std::vector<float> faceNormals;  // 3 per face
    // Shadow-volume data, built for the models that cast volumes.
    std::vector<KesMeshEdge> edges;
    std::vector<KesMeshEdge> edgeArray;  // the copy the volume draws read
    std::vector<int> litFaces;           // 1 where the face turns to the light
    KesVector meshLight;                 // unit light direction in mesh space
    // The quads of the last volume draw: 4 corners of 3 floats each.
    std::vector<float> silhouetteQuads;
    std::vector<std::array<char, 20>> groupNames;
    std::vector<int> groupFaceCounts;
    std::vector<std::vector<uint16_t>> groupFaces;
    std::vector<int> rangeStarts;
    std::vector<int> rangeCounts;
    float localaxis_x[3];
    float localaxis_y[3];
    float localaxis_z[3];
    float center[3];
    float bboxMin[3];
    float bboxMax[3];
    int maskTexture;  // 0 = none

    KesMesh();
    explicit KesMesh(KesObject* owner);

    void init();
    void setNameChar(char c, int position);  // positions past 18 are ignored
    void setVertexCount(int n);
    void setTexCoordCount(int n);
    void setFaceCount(int n);
    void addMaterialGroup(const char* name, int n);
    // 0 vertices, 1 texture coordinates, 3-5 local axes x/y/z, 6 centre.
    float* getChunkData(int kind);
    // 0 the face array, 1 the face indices of the last material group.
    uint16_t* getFaceList(int kind);
    void buildLocalMatrix();
    void calcBoundingBox();

    // Drops faces with a corner outside the vertex array and group entries
    // outside the face array, so every later pass can index freely.
    void validateIndices();
    // Merges the indices of vertices with equal coordinates. Only the first
    // faceCount words of the face array (a quarter of it) are rewritten.
    void weldVertices();
    void calcNormals();
    void calcNormalsOnly();
    void setKeyframeNode(KesKeyframeNode* keyframeNode) { node = keyframeNode; }
    void setMaskTexture(int index) { maskTexture = index; }
    const char* getName() const { return name; }
    int getFaceCount() const { return faceCount; }
    const std::vector<std::array<char, 20>>& getMaterialNames() const { return groupNames; }
    const std::vector<int>& getMaterialFaceCounts() const { return groupFaceCounts; }

    // Each writes triangles from slot cursor on (positions and normals 9
    // floats, texture coordinates 6 floats a triangle), records the range,
    // advances the cursor and returns the range's index.
    int fillBuffersTextured(float* positions, float* normals, float* texCoordsOut, int& cursor, int group);
    int fillBuffersGrouped(float* positions, float* normals, int& cursor, int group);
    int fillBuffers(float* positions, float* normals, int& cursor);

    // meshMatrix := T(-model centre) . node at frame 0 . T(-pivot) . meshMatrix.
    void calcWorldMatrix();
    // Starts (start set) or widens the box with the raw box under the node at
    // frame 0, the pivot and the mesh matrix.
    void getTransformedBounds(float min[3], float max[3], bool start) const;

    void dumpVertices() const;  // "vertices.txt"
    void dumpFaces() const;     // "faces.txt"

    // Drawing a range for the copies of the model (a view is 0 for player 1,
    // any other value for player 2). One view: the first instance, the
    // placed copies near player 1 and the collectible copies visible to him.
    void drawRange(int range);
    // Split screen: every instance, and the copies of that view.
    void drawRange(int range, int view);
    // The view's placed copies only, from the buffers bound on both texture
    // units (the masked material draw binds them).
    void drawRangePlaced(int range, int view);
    void drawAllRanges();   // every range under the current matrix
    void drawLocal();       // every range under the node at frame 0, pivot and mesh matrix
    void drawAtFrameZero(); // the same as drawLocal
    void bindOwnerBuffersMultitexture();
    // Swaps the first and third corner of every face flagged 7; prints the
    // index of any other face.
    void flipFlaggedFaces();
    void drawBoundingBox() const;

    // Shadow volumes (KesShadowVolumes.cpp).
    // Three edges a face with the last other face sharing each; litFaces
    // sized (not set). A mesh without faces gets nothing.
    void buildEdgeList();
    // True when the edge list is built and matches the faces.
    bool hasEdgeList() const;
    // placement . T(-model centre) . node at frame . T(-pivot) . meshMatrix:
    // where a copy placed by `placement` draws this mesh.
    KesMatrix volumePlacement(const KesMatrix& placement, float frame) const;
    // meshLight := the light turned into the mesh's space by the transposed
    // placement, normalized; litFaces from it (a face exactly edge-on to the
    // light counts as lit unless strictlyFacing).
    void classifyFaces(const KesMatrix& placement, const KesVector& light, bool strictlyFacing);
    // silhouetteQuads := one quad for every edge in [firstEdge, endEdge) of a
    // lit face whose neighbour is missing or unlit: V(B), V(A), then both
    // moved `extrusion` units away from the light. Returns the quad count.
    int buildSilhouetteQuads(float extrusion, size_t firstEdge, size_t endEdge);
    int buildSilhouetteQuads(float extrusion);  // every edge

    void drawShadowVolume(const KesVector& light, unsigned int instance);
    // Where drawShadowVolume's quads for that copy lie in the world: every
    // near corner inside low..high, every far corner that plus `reach`.
    // False when the copy casts no quad.
    bool shadowVolumeReach(const KesVector& light, unsigned int instance, float low[3], float high[3],
                           float reach[3]);
    void drawShadowVolumeTwoPass(const KesVector& light, unsigned int instance);
    void drawStoredShadowVolume(unsigned int instance);
    // At frame 0 for every instance or at a given placement; faces exactly
    // edge-on to the light are not lit here, and the volumes reach 10000.
    void drawShadowVolumeAllInstances(const KesVector& light);
    void drawShadowVolumeTwoPassAllInstances(const KesVector& light);
    void drawShadowVolumeTwoPassAt(const KesTransform& placement, const KesVector& light);

private:
    int recordRange(int& cursor, int count);
    void writeTriangle(int slot, const uint16_t* face, float* positions, float* normals, float* texCoordsOut) const;
};
