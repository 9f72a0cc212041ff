#pragma once
// The snow thrown up behind and beside the sliding figure: small point
// sprites and larger camera-facing textured quads that rise, fall under a
// weak gravity, grow and fade. Emitting and ageing work without GL; the
// texture, the quad buffer and draw need a context.

#include "KesParticlePool.h"
#include "KesVector.h"

#include <GL/glew.h>

class KesTextureList;

// Set by the window start-up when the driver offers point sprites with point
// parameters; without them the snow is drawn as quads only.
extern bool gPointSpritesSupported;
// Point size, distance attenuation, fade threshold and texture-coordinate
// replacement of the sprites, set once after the GL start-up (the loading
// does it); nothing without point sprites.
void setUpPointSprites();

class KesParticleSystem {
public:
    static constexpr int kSpriteCapacity = 600;
    static constexpr int kQuadCapacity = 400;

    // Only init: no texture, no buffer (usable without GL).
    KesParticleSystem();
    // Loads the snowflake picture (its red channel is its alpha) and the
    // quad's vertex buffer.
    KesParticleSystem(const char* texturePath, KesTextureList* textures);
    ~KesParticleSystem();
    KesParticleSystem(const KesParticleSystem&) = delete;
    KesParticleSystem& operator=(const KesParticleSystem&) = delete;

    void init();
    void release();

    // position is the figure's, direction its unit heading, speed its speed.
    void emitTrail(const float* position, KesVector* direction, float speed);
    // A big cloud in front of the camera (the caller passes the camera's
    // direction); from then on every quad is drawn at the large size.
    void emitBurst(const float* position, KesVector* direction, float speed);
    void emitSpray(const float* position, KesVector* direction, float speed);

    // Ages both pools; tint (0 snow .. 1 brown) and fade (0 opaque .. 1
    // clear) colour the particles emitted afterwards.
    void update(float dt, float tint, float fade);

    // Both pools for one view, with the camera's direction and up vector.
    // The third vector is not used.
    void draw(KesVector* viewDirection, KesVector* up, KesVector* unused = nullptr);

    // Growth of a quad with that life left: 1 when new, 2 at the end.
    float quadGrowth(float life) const;

    KesTextureList* textures = nullptr;  // not owned
    KesParticlePool sprites;
    KesParticlePool quads;
    bool bigQuads = false;
    GLuint quadBuffer = 0;
    int texture = 0;
    float quadLifetime = 3.0f;
    float spriteLifetime = 30.0f;
    // Before the first update: white, opaque snow.
    float alpha = 1.0f;
    float tint = 0.0f;

private:
    void emitQuads(int count, const KesVector& centre, const KesVector& velocity);
    void emitSprites(int count, const KesVector& centre, const KesVector& velocity);
    void createQuadBuffer();
    void drawSprites();
    void drawQuads(const KesVector& viewDirection, const KesVector& up);
};
