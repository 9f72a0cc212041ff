/*
 * Loads a 3DS model and turns it into vertex buffers grouped by material. load3ds reads the file
 * and runs Kes3dsScanner over the bytes with the model, textures, batches and shared material
 * list. assemble then cleans each mesh, links keyframe nodes, batches unbatched materials, and
 * writes every triangle into client arrays in three passes, textured groups, untextured groups,
 * then ungrouped meshes. It hands the arrays to the upload op and frees them. Side files beside
 * the model add animation clips and mask textures, load bakes each mesh's world matrix from the
 * centre assembly computed, and loadModel reuses a file already loaded.
 */
#include "KesObject.h"

#include "ByteReader.h"
#include "Kes3dsScanner.h"
#include "KesBoxEdges.h"
#include "KesInstance.h"
#include "KesKeyframeNode.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesMesh.h"
#include "KesModelGl.h"
#include "KesTextLog.h"
#include "KesTextureBatch.h"
#include "OwnedList.h"
#include "KesVector.h"
#include "Platform.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

// Ids start at 1 because the constructor pre-increments; each model gets its own, which the
// drawing code compares with gBoundModelId to skip rebinding.
int KesObject::modelCounter = 0;

namespace {

// The last library material with that name: a later, different material of
// the same name wins over an earlier one.
KesMaterial* findMaterialByName(const std::vector<KesMaterial*>& materials, const char* name)
{
    // i-- > 0 walks from the last index down to 0 without unsigned underflow; an empty list gives
    // null.
    for (size_t i = materials.size(); i-- > 0;)
        if (std::strcmp(materials[i]->getName(), name) == 0)
            return materials[i];
    return nullptr;
}

// The last library material (empty names skipped) whose whole name starts
// the line.
KesMaterial* findMaterialStartingLine(const std::vector<KesMaterial*>& materials, const char* line)
{
    for (size_t i = materials.size(); i-- > 0;) {
        const char* name = materials[i]->getName();
        const size_t length = std::strlen(name);
        // Empty names would prefix every line, so they are skipped; with "wood" listed after
        // "woodDark", the line "woodDark" matches "wood".
        if (length > 0 && std::strncmp(line, name, length) == 0)
            return materials[i];
    }
    return nullptr;
}

}  // namespace

std::string sideFileName(const std::string& modelPath, const char* extension)
{
    // Drops the last three characters and appends the extension: "car.3ds" with "ani" gives
    // "car.ani"; a path under three characters gives the extension alone.
    const size_t keep = modelPath.size() >= 3 ? modelPath.size() - 3 : 0;
    return modelPath.substr(0, keep) + extension;
}

KesObject::KesObject()
    : textureList(nullptr), faceCount(0), positions(nullptr), positionsBuffer(0), normals(nullptr),
      normalsBuffer(0), texturedFaceCount(0), texCoords(nullptr), texCoordsBuffer(0), bboxMin{0, 0, 0},
      bboxMax{0, 0, 0}, center{0, 0, 0}, id(++modelCounter), debugRadius(1.0f)
{
}

KesObject::~KesObject()
{
    // The model owns its meshes and nodes; materials and batches stay with the caller's lists.
    freeClientArrays();
    deleteAll(meshes);
    deleteAll(nodes);
}

void KesObject::freeClientArrays()
{
    delete[] positions;
    delete[] normals;
    delete[] texCoords;
    // Nulling after delete makes a second call, such as the destructor after assembly, harmless.
    positions = normals = texCoords = nullptr;
}

int KesObject::load3ds(const char* path, KesTextureList* textures, std::vector<KesTextureBatch*>& textureBatches,
                       std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials)
{
    textureList = textures;
    fileName = path;
    const std::string errorHeader = std::string("Error KesObject::load3ds") + path + "\n";
    std::vector<uint8_t> bytes;
    // A missing file is the only case returning 1; a truncated one is logged and what was read is
    // still assembled.
    if (!readWholeFile(path, bytes)) {
        appendErrorLog(errorHeader.c_str(), "\tfile not found\n");
        return 1;
    }
    {
        KesTextLog log("3ds.txt", "w");
        log.write("%s:\n\n", path);
        log.write("start! %d/%d\n", 4, 2);
        // The block confines the scanner and its 3ds.txt log to the read, before assembly opens
        // its own log.
        Kes3dsScanner scanner(*this, bytes, log, textures, textureBatches, materials);
        if (!scanner.scan())
            appendErrorLog(errorHeader.c_str(), "\tfile ends inside a chunk: %zu bytes\n", bytes.size());
        scanner.commitMaterial();
    }
    assemble(textureBatches, materialBatches, materials);
    loadAnimationClips(path);
    loadMaskTextures(path, materials, textures);
    return 0;
}

void KesObject::assemble(std::vector<KesTextureBatch*>& textureBatches,
                         std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials)
{
    // The fallback needs no display list of its own: the library copy gets
    // one when it is batched.
    KesMaterial fallback;
    fallback.setNameChar('#', 0);
    // The pointer kept is the library entry at the returned index, which outlives this local
    // pattern.
    KesMaterial* fallbackMaterial = materials[findOrAddMaterial(&fallback, materials)];

    KesTextLog log("materials.txt", "w");
    faceCount = 0;
    texturedFaceCount = 0;
    std::map<std::string, KesKeyframeNode*> nodesByName;
    for (KesKeyframeNode* node : nodes)
        nodesByName[node->getName()] = node;
    for (KesMesh* mesh : meshes) {
        // Validation comes first: welding and normals index vertices through the faces, and the
        // group counts summed below must be the trimmed ones.
        mesh->validateIndices();
        mesh->weldVertices();
        mesh->calcNormals();
        log.write("part first: %s\n", mesh->getName());
        if (!mesh->groupNames.empty()) {
            for (size_t g = 0; g < mesh->groupNames.size(); ++g) {
                log.write("part material: %s\n", mesh->groupNames[g].data());
                log.write("\tsize: %d\n", mesh->groupFaceCounts[g]);
                // faceCount totals group sizes for grouped meshes and whole face counts otherwise,
                // matching what the three fill passes can write.
                faceCount += mesh->groupFaceCounts[g];
            }
        } else {
            faceCount += mesh->faceCount;
            log.write("\tpart material: default\n");
            log.write("\tsize: %d\n", mesh->faceCount);
        }
        // When several nodes carry the mesh's name, the last one wins.
        const auto named = nodesByName.find(mesh->getName());
        if (named != nodesByName.end())
            mesh->setKeyframeNode(named->second);
    }

    // Every node whose id a node names as its parent, in list order: the last
    // link that closes no cycle wins.
    std::map<int, std::vector<KesKeyframeNode*>> nodesById;
    for (KesKeyframeNode* node : nodes)
        nodesById[node->getNodeId()].push_back(node);
    for (KesKeyframeNode* child : nodes) {
        const auto parents = nodesById.find(child->getParentId());
        if (parents == nodesById.end())
            continue;
        for (KesKeyframeNode* candidate : parents->second)
            if (child->setParent(candidate))
                log.write("connected nodes: %d %d\n", child->getNodeId(), child->getParentId());
    }
    log.write("\nobject faces: %d\n\n", faceCount);
    log.write("\nobject size: %d\n\n", 9 * faceCount);

    log.write("Material Lis: \n\n");
    // Walks the library from the end; the batched flag persists in the shared list, so a material
    // used by several models is built and batched once.
    for (size_t i = materials.size(); i-- > 0;) {
        KesMaterial* material = materials[i];
        log.write("%s\n", material->getName());
        if (material->batched)
            continue;
        modelGlOps().buildList(material);
        const int batch = material->getTex1Batch();
        // The texture batch is 1-based, so 3 selects textureBatches[2]; an index past the list
        // adds the material nowhere, yet it is still marked batched.
        if (batch != 0) {
            if (size_t(batch) <= textureBatches.size())
                textureBatches[size_t(batch) - 1]->addMaterial(material);
        } else {
            materialBatches.push_back(new KesMaterialBatch(material));
        }
        material->batched = true;
    }
    log.write("\n");

    for (KesMesh* mesh : meshes) {
        for (size_t g = 0; g < mesh->groupNames.size(); ++g) {
            // Uses the same last-match lookup as the fill passes, so texturedFaceCount covers
            // exactly the triangles pass A writes.
            const KesMaterial* material = findMaterialByName(materials, mesh->groupNames[g].data());
            if (!material)
                continue;
            if (material->getTex1Batch() != 0) {
                texturedFaceCount += mesh->groupFaceCounts[g];
                log.write("-part id: %s\n", mesh->groupNames[g].data());
            } else {
                log.write("*part id: %s\n", mesh->groupNames[g].data());
            }
        }
    }
    log.write("\nobject texture size: %d\n\n", 6 * texturedFaceCount);

    // Nine floats of positions or normals and six of texture coordinates a triangle: 100 faces
    // take 900, 900 and 600 floats, all zeroed.
    positions = new float[size_t(faceCount) * 9]();
    normals = new float[size_t(faceCount) * 9]();
    texCoords = new float[size_t(faceCount) * 6]();
    int bufferPos = 0;

    // Pass A: textured groups first, so the texture coordinates of every
    // textured triangle sit at the front of the buffer.
    for (KesMesh* mesh : meshes) {
        for (size_t g = 0; g < mesh->groupNames.size(); ++g) {
            KesMaterial* material = nullptr;
            // The same last-match lookup as findMaterialByName, written out to log each name
            // compared.
            for (size_t i = materials.size(); i-- > 0;) {
                log.write("mat name: %s\n", materials[i]->getName());
                if (std::strcmp(materials[i]->getName(), mesh->groupNames[g].data()) == 0) {
                    material = materials[i];
                    break;
                }
            }
            if (!material)
                continue;
            if (material->getTex1Batch() != 0) {
                // bufferPos advances by the group's size, so pass A's triangles fill slots 0 to
                // texturedFaceCount - 1 and their coordinates line up with their positions.
                const int range = mesh->fillBuffersTextured(positions, normals, texCoords, bufferPos, int(g));
                material->addMeshRange(mesh, range);
                log.write("textured material: %s\n", material->getName());
            } else {
                log.write("untextured material: %s\n", material->getName());
            }
        }
    }
    log.write("\nbufferPos: %d\n\n", 9 * bufferPos);

    // Pass B: untextured groups.
    for (KesMesh* mesh : meshes) {
        for (size_t g = 0; g < mesh->groupNames.size(); ++g) {
            // Groups with no library material are skipped in every pass, so their faces count in
            // faceCount but take no slots, and the buffer tail past bufferPos stays zero.
            KesMaterial* material = findMaterialByName(materials, mesh->groupNames[g].data());
            if (!material)
                continue;
            if (material->getTex1Batch() == 0) {
                const int range = mesh->fillBuffersGrouped(positions, normals, bufferPos, int(g));
                material->addMeshRange(mesh, range);
            }
            log.write("part id: %s\n", mesh->groupNames[g].data());
            log.write("textured material: %s\n", material->getName());
        }
    }

    // Pass C: meshes without groups draw with the fallback material.
    for (KesMesh* mesh : meshes) {
        if (!mesh->groupNames.empty())
            continue;
        const int range = mesh->fillBuffers(positions, normals, bufferPos);
        fallbackMaterial->addMeshRange(mesh, range);
    }
    log.write("\nbufferPos: %d\n\n", 9 * bufferPos);

    // Order matters: the upload op must see the arrays before they are freed, and the centre set
    // by calcBoundingBox is what load later folds into each mesh matrix.
    calcBoundingBox();
    modelGlOps().uploadBuffers(this);
    freeClientArrays();
}

void KesObject::uploadBuffers()
{
    // 36 bytes are a triangle's 9 floats and 24 its 6 texture floats; the coordinate buffer spans
    // every triangle though pass A fills only its front.
    const GLsizeiptrARB triangleBytes = GLsizeiptrARB(faceCount) * 36;
    const GLsizeiptrARB texCoordBytes = GLsizeiptrARB(faceCount) * 24;
    glGenBuffersARB(1, &positionsBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, positionsBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, triangleBytes, positions, GL_STATIC_DRAW_ARB);
    glGenBuffersARB(1, &normalsBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, normalsBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, triangleBytes, normals, GL_STATIC_DRAW_ARB);
    glGenBuffersARB(1, &texCoordsBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, texCoordsBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, texCoordBytes, texCoords, GL_STATIC_DRAW_ARB);
}

int KesObject::load(const char* path, KesTextureList* textures, std::vector<KesTextureBatch*>& textureBatches,
                    std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials)
{
    const int result = load3ds(path, textures, textureBatches, materialBatches, materials);
    // Runs after load3ds because calcWorldMatrix reads the centre assembly computed; it also runs
    // when the file was missing.
    for (KesMesh* mesh : meshes)
        mesh->calcWorldMatrix();
    return result;
}

void KesObject::calcBoundingBox()
{
    // The first mesh starts the box; if it has no vertices nothing starts it, and the previous
    // values, zeros on a new model, are widened instead.
    for (size_t i = 0; i < meshes.size(); ++i)
        meshes[i]->getTransformedBounds(bboxMin, bboxMax, i == 0);
    // Midpoint per axis: min -2 and max 6 give 2.
    for (int i = 0; i < 3; ++i)
        center[i] = (bboxMin[i] + bboxMax[i]) / 2;
}

void KesObject::getBoundingBox(KesVector& min, KesVector& max) const
{
    min.set(bboxMin);
    max.set(bboxMax);
}

void KesObject::setCenter(const KesVector& centre)
{
    // Changes what translateCenter applies, not the centre load already folded into the mesh
    // matrices.
    toArray(centre, center);
}

void KesObject::translateCenter() const
{
    glTranslatef(-center[0], -center[1], -center[2]);
}

void KesObject::loadAnimationClips(const char* path)
{
    FILE* file = openFile(sideFileName(path, "ani"), "r");
    if (!file)
        return;
    char line[200];
    while (readTextLine(file, line, sizeof line)) {
        int start = 0;
        int end = 0;
        float duration = 0;
        // Lines without three numbers are skipped; "10 40 1.5" records start 10, length 30 and
        // duration 1.5.
        if (std::sscanf(line, "%d %d %f ", &start, &end, &duration) != 3)
            continue;
        clipStarts.push_back(start);
        clipLengths.push_back(end - start);
        clipDurations.push_back(duration);
    }
    std::fclose(file);
}

void KesObject::loadMaskTextures(const char* path, std::vector<KesMaterial*>& materials, KesTextureList* textures)
{
    FILE* file = openFile(sideFileName(path, "mat"), "r");
    if (!file)
        return;
    char line[200];
    while (readTextLine(file, line, sizeof line)) {
        // Lines pair up, a line starting with a material name and then the alpha texture path; a
        // line matching no material is skipped alone, so the next line is tested as a name.
        KesMaterial* material = findMaterialStartingLine(materials, line);
        if (!material)
            continue;
        // A name line at the end of the file ends the read with no texture set.
        if (!readTextLine(file, line, sizeof line))
            break;
        material->setMaskTexture(modelGlOps().addTextureAlpha(line, textures));
    }
    std::fclose(file);
}

void KesObject::drawAxes() const
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    // X in red, y in green, z in magenta, each 500 units from the origin.
    glColor3f(1, 0, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(500, 0, 0);
    glColor3f(0, 1, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 500, 0);
    glColor3f(1, 0, 1);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, 500);
    glEnd();
    glPopAttrib();
    drawBoundingBox();
}

void KesObject::drawBoundingBox() const
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0, 0, 1);
    glBegin(GL_LINES);
    emitBoxEdges(bboxMin, bboxMax);
    glEnd();
    glPopAttrib();
}

void KesObject::drawBoundingSphere() const
{
    if (instances.empty()) {
        return;
    }
    // Only the first instance is shown: its direction, then a red sphere of debugRadius under its
    // transform.
    const KesInstance& first = *instances.front();
    first.drawDirection();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // Unlit, so it shows red whatever the material state.
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.0f, 0.0f);
    glPushMatrix();
    first.transform.multMatrix();
    glutSolidSphere(debugRadius, 100, 100);
    glPopMatrix();
    glPopAttrib();
}

int loadModel(const char* fileName, std::vector<KesObject*>& models, KesTextureList* textures,
              std::vector<KesTextureBatch*>& textureBatches, std::vector<KesMaterialBatch*>& materialBatches,
              std::vector<KesMaterial*>& materials)
{
    // A file already loaded returns its index, and models with empty names never match; a new
    // model is listed before loading, so its index holds whatever the load does.
    for (size_t i = 0; i < models.size(); ++i)
        if (!models[i]->fileName.empty() && models[i]->fileName == fileName)
            return int(i);
    KesObject* model = new KesObject();
    models.push_back(model);
    model->load(fileName, textures, textureBatches, materialBatches, materials);
    return int(models.size()) - 1;
}

const float* KesObject::copyBoundCentre() const
{
    // copyBound holds the centre in its first three entries and the radius in the fourth.
    findCopyBound();
    return copyBound;
}

float KesObject::copyBoundRadius() const
{
    findCopyBound();
    return copyBound[3];
}

void KesObject::findCopyBound() const
{
    // Computed once and cached; later changes to meshes or their matrices are not seen.
    if (copyBoundKnown)
        return;
    copyBoundKnown = true;
    float low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {0.0f, 0.0f, 0.0f};
    bool any = false;
    std::vector<float> placed;
    for (const KesMesh* mesh : meshes)
        for (size_t v = 0; v + 3 <= mesh->vertices.size(); v += 3) {
            float p[3] = {mesh->vertices[v], mesh->vertices[v + 1], mesh->vertices[v + 2]};
            // Vertices go through each mesh matrix, which after load includes the model centre,
            // node and pivot.
            mesh->meshMatrix.transformPoint(p);
            placed.insert(placed.end(), p, p + 3);
            for (int axis = 0; axis < 3; ++axis) {
                // The first point seeds both bounds; with no vertices at all the centre and radius
                // stay 0.
                low[axis] = any ? std::min(low[axis], p[axis]) : p[axis];
                high[axis] = any ? std::max(high[axis], p[axis]) : p[axis];
            }
            any = true;
        }
    float radius = 0.0f;
    // The centre is the box midpoint and the radius the farthest point from it: points at x 0 and
    // 4 give centre 2 and radius 2.
    for (int axis = 0; axis < 3; ++axis)
        copyBound[axis] = 0.5f * (low[axis] + high[axis]);
    for (size_t i = 0; i + 3 <= placed.size(); i += 3) {
        const float dx = placed[i] - copyBound[0], dy = placed[i + 1] - copyBound[1], dz = placed[i + 2] - copyBound[2];
        radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    copyBound[3] = radius;
}
