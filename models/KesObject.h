#pragma once
// One model read from a 3DS file: meshes, keyframe nodes, three vertex
// buffers of non-indexed triangles (textured material groups first), the
// bounding box and centre, animation clips, and the copies of the model that
// other parts of the game place in the world and the model drawing walks.

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

class KesActionObject;
class KesGhostTrack;
class KesInstance;
class KesKeyframeNode;
class KesMaterial;
class KesMaterialBatch;
class KesMesh;
class KesPlacedObject;
class KesTextureBatch;
class KesTextureList;
class KesTransform;
class KesVector;

class KesObject {
public:
    KesTextureList* textureList;  // not owned
    std::vector<KesKeyframeNode*> nodes;  // owned, file order
    int faceCount;                        // triangles in the position and normal buffers
    float* positions;                     // client copies, only while assembling
    GLuint positionsBuffer;
    float* normals;
    GLuint normalsBuffer;
    int texturedFaceCount;  // textured triangles, first in the buffers
    // Covers every triangle: zeros after the textured ones, so a draw of
    // untextured ranges with the array enabled stays inside the buffer.
    float* texCoords;
    GLuint texCoordsBuffer;
    float bboxMin[3];
    float bboxMax[3];
    std::string fileName;  // empty until load3ds
    std::vector<int> clipStarts;
    std::vector<int> clipLengths;
    std::vector<float> clipDurations;  // tenths of a second
    std::vector<KesMesh*> meshes;      // owned, file order
    std::vector<KesInstance*> instances;          // not owned
    std::vector<KesActionObject*> actionObjects;  // not owned
    std::vector<KesPlacedObject*> placedObjects;  // not owned
    float center[3];
    int id;  // 1, 2, ... in construction order; 0 names no model
    float debugRadius;

private:
    void findCopyBound() const;
    mutable bool copyBoundKnown = false;
    mutable float copyBound[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // centre, radius

public:

    KesObject();
    ~KesObject();
    KesObject(const KesObject&) = delete;
    KesObject& operator=(const KesObject&) = delete;

    // Reads the model; 0 when the file was read, 1 when it does not open.
    // The batch lists and the material library are the game's, shared by
    // every model.
    int load3ds(const char* path, KesTextureList* textures, std::vector<KesTextureBatch*>& textureBatches,
                std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials);
    // load3ds, then the frame-0 transform baked into every mesh (for models
    // that are only ever drawn still).
    int load(const char* path, KesTextureList* textures, std::vector<KesTextureBatch*>& textureBatches,
             std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials);

    void calcBoundingBox();
    void getBoundingBox(KesVector& min, KesVector& max) const;
    // A sphere holding every mesh vertex under its mesh matrix: where a
    // placed or collectible copy draws the model, before the copy's own
    // transform. Worked out at the first call (after loading).
    const float* copyBoundCentre() const;
    float copyBoundRadius() const;
    void setCenter(const KesVector& centre);
    void translateCenter() const;  // glTranslatef(-center)
    void loadAnimationClips(const char* path);
    void loadMaskTextures(const char* path, std::vector<KesMaterial*>& materials, KesTextureList* textures);
    // Uploads the three client arrays into buffer objects (needs GL).
    void uploadBuffers();

    // Appends the built-in mesh (600 vertices, 1052 faces flagged 7, 481
    // distinct points), welds it, turns its faces round and gives it
    // normals; returns 0.
    int buildBuiltinMesh();
    // Its vertices (3 floats each) and faces (a, b, c, flags) as listed,
    // before the weld and the turn.
    static void builtinMeshShape(std::vector<float>& vertices, std::vector<uint16_t>& faces);

    void drawAxes() const;
    void drawBoundingBox() const;
    // The first instance's heading and a red sphere of debugRadius at its
    // own transform.
    void drawBoundingSphere() const;

    // Stencil shadow volumes (KesShadowVolumes.cpp), for the models that
    // cast them: the mount and the riders. The light points from the scene
    // towards the light; the instance is a position in `instances`.
    void calcBrothers();  // the edge list of every mesh
    // One pass: the caller has set up two-sided stencil with culling off.
    void drawShadowVolumes(const KesVector& light, unsigned int instance);
    // Two passes (front faces counting up, then back faces down): the
    // caller has culling and the stencil test on and restores the front
    // face to counter-clockwise afterwards. Meshes 6 and 7 cast no volume.
    void drawShadowVolumesTwoPass(const KesVector& light, unsigned int instance);
    // Whole shadow passes for one model: stencil set-up, volumes, darkening.
    // The two-sided ones draw nothing without two-sided stencil.
    void drawShadowPassTwoSided(KesVector light, unsigned int instance);
    void drawShadowPassAllInstances(const KesVector& light);
    void drawShadowPassTwoPassAt(const KesTransform& placement, const KesVector& light);
    // The quads of each mesh's last computed silhouette, extruded 10000.
    void drawStoredShadowVolumes(unsigned int instance);

    // Shadow textures and silhouettes (KesShadowTextures.cpp).
    // The model as a 0.7 grey silhouette on white, rendered into the
    // bottom-left 512x512 pixels and copied into a new texture (not in the
    // texture list). A window smaller than that gets a plain white texture
    // and a line in "err.txt".
    GLuint createShadowTexture();
    // One placed copy seen along the light, in a window-sized texture; 0
    // when there is no such copy.
    GLuint createShadowTexture(unsigned int placedCopy, const KesVector& light);
    // Every placed copy, lowered by its base height, in the current colour
    // with the cut-outs of its mask textures. The caller binds the buffers
    // (bindBuffers). Returns the number of placed copies.
    unsigned int drawPlacementSilhouettes();
    // The ghost: its visible pixels at the track's current matrix tinted
    // translucent yellow through the stencil buffer. Defined beside the
    // ghost track (game/KesGhostHighlight.cpp, library kes_ghost).
    void drawHighlight(KesGhostTrack* ghost);

    // Vertex, normal and texture-coordinate arrays on the model's buffers
    // (texture coordinates on the active client unit); the range draws keep
    // gBoundModelId, these do not touch it.
    void bindBuffers();
    // The same, with texture coordinates on client units 0 and 1; unit 1
    // stays client-active.
    void bindBuffersMultitexture();
    void drawAllTriangles();       // from the bound buffers
    void untranslateCenter();      // glTranslatef(+center)

private:
    static int modelCounter;

    void assemble(std::vector<KesTextureBatch*>& textureBatches, std::vector<KesMaterialBatch*>& materialBatches,
                  std::vector<KesMaterial*>& materials);
    void freeClientArrays();
};

// The model cache: the position of the model loaded from exactly that name
// (case-sensitive), else a new model appended and loaded (even when its file
// is missing, so it is not tried again).
int loadModel(const char* fileName, std::vector<KesObject*>& models, KesTextureList* textures,
              std::vector<KesTextureBatch*>& textureBatches, std::vector<KesMaterialBatch*>& materialBatches,
              std::vector<KesMaterial*>& materials);

// The side file of a model: its path with the last three characters
// replaced ("x.3DS" -> "x.ani").
std::string sideFileName(const std::string& modelPath, const char* extension);
