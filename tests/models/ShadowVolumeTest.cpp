// Shadow volumes without a window: the edge adjacency, the lit faces, the
// silhouette quads and the light turned into a mesh's own space.
#include <gtest/gtest.h>

#include "KesInstance.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesTransform.h"
#include "ShadowFixtures.h"

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace {

const float kExtrusion = 100000.0f;

KesVector unit(float x, float y, float z)
{
    KesVector v(x, y, z);
    v.normalize();
    return v;
}

int quadsUnder(KesMesh& mesh, const KesVector& light, bool strictlyFacing = false)
{
    mesh.classifyFaces(KesMatrix(), light, strictlyFacing);
    return mesh.buildSilhouetteQuads(kExtrusion);
}

// The neighbour as the plain scan finds it: for every other face in order
// and each of its edges in order, the last one with the same two vertices.
int scannedNeighbour(const KesMesh& mesh, int face, uint16_t a, uint16_t b)
{
    int neighbour = -1;
    for (int j = 0; j < mesh.faceCount; ++j) {
        if (j == face)
            continue;
        const uint16_t* other = &mesh.faces[4 * size_t(j)];
        for (int corner = 0; corner < 3; ++corner) {
            const uint16_t c = other[corner];
            const uint16_t d = other[(corner + 1) % 3];
            if ((c == a && d == b) || (c == b && d == a))
                neighbour = j;
        }
    }
    return neighbour;
}

}  // namespace

TEST(ShadowVolumes, SingleTriangleCastsThreeQuadsWhenFacingOrEdgeOnAndNoneWhenAway)
{
    struct Case {
        const char* name;
        KesVector light;
        bool strictlyFacing;
        int quads;
    };
    const Case cases[] = {
        {"facing", unit(0.2f, 1, 0.1f), false, 3},
        {"away", unit(0, -1, 0), false, 0},
        {"perpendicular counts as lit", KesVector(1, 0, 0), false, 3},
        {"perpendicular, frame-0 variants", KesVector(1, 0, 0), true, 0},
        {"facing, frame-0 variants", KesVector(0, 1, 0), true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KesObject model;
        KesMesh* mesh = addShadowMesh(model, upTriangleVertices(), {{0, 1, 2}});
        EXPECT_EQ(quadsUnder(*mesh, c.light, c.strictlyFacing), c.quads);
        EXPECT_EQ(mesh->silhouetteQuads.size(), size_t(c.quads) * 12);
    }
}

TEST(ShadowVolumes, QuadRunsFromTheLitEdgeAwayFromTheLight)
{
    KesObject model;
    KesMesh* mesh = addShadowMesh(model, upTriangleVertices(), {{0, 1, 2}});
    const KesVector light = unit(1, 2, 0);
    ASSERT_EQ(quadsUnder(*mesh, light), 3);
    // First edge (0, 1): V(1), V(0), V(0) - 100000 L, V(1) - 100000 L.
    const float* q = mesh->silhouetteQuads.data();
    const float expected[12] = {0, 0, 1, 0, 0, 0,
                                -kExtrusion * light.x, -kExtrusion * light.y, -kExtrusion * light.z,
                                -kExtrusion * light.x, -kExtrusion * light.y, 1 - kExtrusion * light.z};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(q[i], expected[i], 0.02f) << "float " << i;
    EXPECT_NEAR(mesh->meshLight.length(), 1.0f, 1e-6f);
}

TEST(ShadowVolumes, ClosedBoxCastsQuadsExactlyOnTheLitBoundary)
{
    // Lit from +x, +y, +z: the three faces turned to the light are lit, the
    // silhouette is the hexagon between them and the three others.
    struct Case {
        const char* name;
        KesVector light;
        int quads;
    };
    const Case cases[] = {
        {"corner on", unit(1, 0.5f, 0.25f), 6},
        // Straight along +x the four side faces are edge-on, hence lit: only
        // the square around the -x face remains.
        {"face on", KesVector(1, 0, 0), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KesObject model;
        KesMesh* mesh = addShadowMesh(model, boxVertices({-1, -1, -1}, {1, 1, 1}), boxFaces());
        ASSERT_EQ(quadsUnder(*mesh, c.light), c.quads);
        // Every quad starts at an edge of a lit face whose neighbour is unlit,
        // in the face's order reversed (B, A), and no such edge is missed.
        std::set<std::pair<int, int>> quadEdges;
        for (size_t q = 0; q < mesh->silhouetteQuads.size(); q += 12) {
            const float* corners = &mesh->silhouetteQuads[q];
            auto vertexAt = [&](const float* p) {
                for (int v = 0; v < mesh->vertexCount; ++v)
                    if (std::equal(p, p + 3, &mesh->vertices[size_t(v) * 3]))
                        return v;
                return -1;
            };
            quadEdges.insert({vertexAt(corners + 3), vertexAt(corners)});
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(corners[6 + i], corners[3 + i] - kExtrusion * mesh->meshLight[i], 0.05f);
                EXPECT_NEAR(corners[9 + i], corners[i] - kExtrusion * mesh->meshLight[i], 0.05f);
            }
        }
        std::set<std::pair<int, int>> boundary;
        for (const KesMeshEdge& e : mesh->edgeArray) {
            ASSERT_GE(e.neighbour, 0) << "a closed box has no open edge";
            if (mesh->litFaces[size_t(e.face)] && !mesh->litFaces[size_t(e.neighbour)])
                boundary.insert({e.vertexA, e.vertexB});
        }
        EXPECT_EQ(quadEdges, boundary);
        EXPECT_EQ(boundary.size(), size_t(c.quads));
    }
}

TEST(ShadowVolumes, EdgeListRecordsThreeEdgesAFaceWithTheLastSharingFace)
{
    // Faces 0, 1 and 3 share edge 0-1; face 2 runs along it in the same
    // direction as face 0 and still counts.
    KesObject model;
    KesMesh* mesh = addShadowMesh(model, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1},
                                  {{0, 1, 2}, {1, 0, 3}, {4, 2, 1}, {0, 1, 4}});
    ASSERT_EQ(mesh->edges.size(), 12u);
    const KesMeshEdge first[3] = {{0, 1, 0, 3}, {1, 2, 0, 2}, {2, 0, 0, -1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh->edges[i].vertexA, first[i].vertexA) << i;
        EXPECT_EQ(mesh->edges[i].vertexB, first[i].vertexB) << i;
        EXPECT_EQ(mesh->edges[i].face, first[i].face) << i;
        EXPECT_EQ(mesh->edges[i].neighbour, first[i].neighbour) << i;
    }
    EXPECT_EQ(mesh->edges[9].neighbour, 1) << "face 3's edge 0-1: face 1 is the last other face";
    EXPECT_EQ(mesh->edges[10].neighbour, 2) << "same-direction edge 1-4 of faces 2 and 3";
    EXPECT_EQ(mesh->litFaces.size(), 4u);
    EXPECT_TRUE(mesh->hasEdgeList());
}

TEST(ShadowVolumes, EdgeListMatchesThePlainScanOnCrowdedMeshes)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int vertexCount = 3 + int(random() % 12);
        std::vector<float> xyz(size_t(vertexCount) * 3);
        for (float& f : xyz)
            f = float(random() % 100);
        std::vector<Tri> tris(1 + random() % 40);
        for (Tri& t : tris)
            t = {uint16_t(random() % vertexCount), uint16_t(random() % vertexCount),
                 uint16_t(random() % vertexCount)};
        KesObject model;
        KesMesh* mesh = addShadowMesh(model, xyz, tris);
        ASSERT_EQ(mesh->edgeArray.size(), tris.size() * 3);
        for (size_t e = 0; e < mesh->edgeArray.size(); ++e) {
            const KesMeshEdge& edge = mesh->edgeArray[e];
            EXPECT_EQ(edge.face, int(e / 3));
            EXPECT_EQ(edge.neighbour, scannedNeighbour(*mesh, edge.face, uint16_t(edge.vertexA),
                                                       uint16_t(edge.vertexB)))
                << "edge " << e;
        }
    }
}

TEST(ShadowVolumes, MeshWithoutFacesHasNoEdgeListAndCastsNothing)
{
    KesObject model;
    KesMesh* mesh = addShadowMesh(model, {0, 0, 0, 1, 0, 0}, {});
    EXPECT_TRUE(mesh->edges.empty());
    EXPECT_TRUE(mesh->edgeArray.empty());
    EXPECT_TRUE(mesh->litFaces.empty());
    EXPECT_FALSE(mesh->hasEdgeList());
    EXPECT_EQ(mesh->buildSilhouetteQuads(kExtrusion), 0);
    // Drawn without a context: the face-less mesh stops before any GL call.
    KesInstance rider(&model);
    model.instances.push_back(&rider);
    mesh->drawShadowVolume(KesVector(0, 1, 0), 0);
    EXPECT_TRUE(mesh->silhouetteQuads.empty());
}

TEST(ShadowVolumes, LightIsTurnedIntoTheMeshSpaceOfTheInstance)
{
    // The rider is turned 90 degrees about y and scaled: a world light along
    // +x arrives along +z in the mesh (the transposed rotation), unit length.
    KesObject model;
    model.setCenter(KesVector(5, 6, 7));
    KesMesh* mesh = addShadowMesh(model, upTriangleVertices(), {{0, 1, 2}});
    KesInstance rider(&model);
    rider.drawTransform->rotateY(90.0f);
    rider.drawTransform->setScale(3.0f);
    rider.drawTransform->setTranslation(10, 20, 30);
    KesMatrix placement;
    rider.drawTransform->applyTo(placement);
    const KesMatrix meshPlacement = mesh->volumePlacement(placement, 0.0f);
    // The centre is taken off before the instance's placement.
    float origin[3] = {5, 6, 7};
    meshPlacement.transformPoint(origin);
    EXPECT_NEAR(origin[0], 10, 1e-4f);
    EXPECT_NEAR(origin[1], 20, 1e-4f);
    EXPECT_NEAR(origin[2], 30, 1e-4f);
    mesh->classifyFaces(meshPlacement, KesVector(1, 0, 0), false);
    EXPECT_NEAR(mesh->meshLight.x, 0, 1e-5f);
    EXPECT_NEAR(mesh->meshLight.y, 0, 1e-5f);
    EXPECT_NEAR(mesh->meshLight.z, 1, 1e-5f);
}
