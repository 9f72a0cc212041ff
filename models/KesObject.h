#pragma once
// One model read from a 3DS file: meshes, keyframe nodes, three vertex
// buffers of non-indexed triangles (textured material groups first), the
// bounding box and centre, animation clips, and the copies of the model that
// other parts of the game place in the world and the model drawing walks.

#include <GL/glew.h>

#include <string>
#include <vector>

class KesActionObject;
class KesInstance;
class KesKeyframeNode;
class KesMaterial;
class KesMaterialBatch;
class KesMesh;
class KesPlacedObject;
class KesTextureBatch;
class KesTextureList;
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
    void setCenter(const KesVector& centre);
    void translateCenter() const;  // glTranslatef(-center)
    void loadAnimationClips(const char* path);
    void loadMaskTextures(const char* path, std::vector<KesMaterial*>& materials, KesTextureList* textures);
    // Uploads the three client arrays into buffer objects (needs GL).
    void uploadBuffers();

    void drawAxes() const;
    void drawBoundingBox() const;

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
