#pragma once
// The collectible beers of the course: read from the beer-position file,
// registered with the beer model so that the model drawing draws them, each
// with its shadow projected onto the terrain. All shadows sit in one static
// vertex buffer; the shadows of the beers still in place are drawn with the
// beer's shadow texture, turning with the beers. Every race update spins the
// beers, collects those a rider slides through and decides per player which
// ones are near enough to be drawn.
//
// Entry i of objects, shadowVertexCounts, drawShadow and of the first part
// of shadows belong to the same beer; scenery shadows follow the beers'.

#include "KesShadowVertex.h"
#include "KesVector.h"

#include <GL/glew.h>

#include <vector>

class KesActionObject;
class KesObject;
class KesWorld;

class KesManageActionObject {
public:
    // A rider collects a beer closer than this (squared distance).
    static constexpr float kPickUpDistanceSquared = 200.0f;
    // A beer farther than this (squared) is not drawn in that player's view.
    static constexpr float kVisibleDistanceSquared = 500000.0f;

    std::vector<KesShadowVertex*> shadows;  // owned: beers' first, then scenery copies'
    std::vector<int> shadowVertexCounts;
    std::vector<int> placedShadowVertexCounts;
    std::vector<GLuint> placedShadowTextures;
    std::vector<int> drawShadow;  // 1 while the beer's shadow is drawn
    GLuint vertexBuffer = 0;      // s, t, x, y, z per vertex (GL_T2F_V3F)
    int totalVertices = 0;
    float pickUpDistanceSquared = kPickUpDistanceSquared;
    int spinAngle = 0;  // degrees; the shadows turn with the beers
    std::vector<KesActionObject*> objects;  // owned, file order

    KesManageActionObject() = default;
    ~KesManageActionObject();
    KesManageActionObject(const KesManageActionObject&) = delete;
    KesManageActionObject& operator=(const KesManageActionObject&) = delete;

    // Reads the beers ("x y z" a line; other lines are skipped) and projects
    // their shadows along light, which is normalized in place. A file that
    // does not open is reported in "err.txt" and adds nothing.
    void add(KesObject* beerModel, const char* path, KesWorld* world, KesVector* light);
    // Shadows of every placed scenery copy, each with a texture of its own.
    void addShadowTextures(std::vector<KesObject*>& models, KesWorld* world, KesVector* light);
    // Packs every shadow into the vertex buffer (replacing an earlier one).
    void buildVertexBuffer();
    // Draws the shadows of the beers still in place; the caller has bound
    // the beer shadow texture.
    void draw();

    // One race update of one rider: true when a beer was collected.
    bool update(KesVector rider);
    // One update of two riders; player 1 wins a beer both reach. The flags
    // are only ever set, never cleared.
    void updateSplit(KesVector rider1, KesVector rider2, bool* collected1, bool* collected2);
    // Every beer back in place, drawn for both players, with its shadow.
    void reset();
    // Appends the player's position, in the beer file's format, to
    // "placier.txt" (how beers are placed by riding the course).
    void writePlacement(KesObject* ignored, KesObject* playerModel);

    // The vertex buffer's contents: every vertex of every shadow, beers'
    // first, as s, t, x, y, z.
    std::vector<float> packedVertices() const;
    // Calls draw(first, count) for each beer whose shadow is drawn, with
    // its start vertex in the buffer.
    template <class DrawRange>
    void forEachDrawnShadow(DrawRange drawRange) const
    {
        int first = 0;
        for (size_t i = 0; i < shadowVertexCounts.size(); ++i) {
            if (drawShadow[i] != 0)
                drawRange(first, shadowVertexCounts[i]);
            first += shadowVertexCounts[i];
        }
    }

    // One line of the beer file: true with the position when it holds three
    // finite numbers.
    static bool parsePosition(const char* line, float& x, float& y, float& z);

private:
    void addBeer(KesObject* beerModel, float x, float y, float z, KesWorld* world, KesVector* light);
    void advanceSpin();
    int beerShadowVertices() const;
};
