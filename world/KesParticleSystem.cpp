/*
 * Throws snow from a moving figure as two pools of particles: point sprites, drawn only while
 * gPointSpritesSupported is set, and textured quads turned to face the viewer. The emit methods
 * place a batch of new particles around a point derived from the figure's position, direction and
 * speed, colouring them from the tint and fade of the last update. update ages both pools and
 * stores those values. draw sets blending and texture combining once, draws the live sprites and
 * then the quads, and restores the state the rest of the drawing expects.
 */
#include "KesParticleSystem.h"

#include "KesBufferBinding.h"
#include "KesTexture.h"

#include <cmath>
#include <cstdlib>

// While false, setUpPointSprites does nothing and draw skips the sprites, though they are still
// emitted and aged.
bool gPointSpritesSupported = false;

namespace {

// c: how hard the snow is thrown, from the figure's speed.
float throwStrength(float speed)
{
    return speed * 0.05f;
}

// Backward with the speed, sideways by 5 and upward.
KesVector sideVelocity(const KesVector& d, float c)
{
    // Example: d = (1, 0, 0) and c = 5 give (-5, 40, 5).
    return KesVector(-c * d.x - 5.0f * d.z, -c * d.y + 8.0f * c, -c * d.z + 5.0f * d.x);
}

// A random whole number in [-half, range - half), scaled to tenths.
float randomTenths(int range, int half)
{
    // Example: range 30 and half 15 give whole numbers from -15 to 14, which become -1.5 to 1.4.
    return float(std::rand() % range - half) * 0.1f;
}

// The quad: 40 wide, 15 high, its lower edge 5 above its origin, drawn as one
// triangle strip; interleaved s, t, x, y, z.
const GLfloat kQuadVertices[4][5] = {
    {1.0f, 1.0f, 20.0f, 20.0f, 0.0f},
    {1.0f, 0.0f, 20.0f, 5.0f, 0.0f},
    {0.0f, 1.0f, -20.0f, 20.0f, 0.0f},
    {0.0f, 0.0f, -20.0f, 5.0f, 0.0f},
};

}  // namespace

// Point size shrinks with eye distance d by 1/sqrt(1 + 0.01 d²), so at d = 10 a sprite is about
// 0.71 of its size. The base size is the driver's largest, capped at 100.
void setUpPointSprites()
{
    if (!gPointSpritesSupported)
        return;
    const GLfloat attenuation[3] = {1.0f, 0.0f, 0.01f};
    glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    GLfloat largest = 0.0f;
    glGetFloatv(GL_POINT_SIZE_MAX_ARB, &largest);
    if (largest > 100.0f)
        largest = 100.0f;
    glPointSize(largest);
    glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 60.0f);
    glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, 1.0f);
    glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, largest);
    glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
}

KesParticleSystem::KesParticleSystem()
{
    // No quad buffer is made, so drawQuads draws nothing for this object.
    init();
}

KesParticleSystem::KesParticleSystem(const char* texturePath, KesTextureList* textureList)
{
    init();
    textures = textureList;
    texture = addTextureAlpha(texturePath, textures);
    createQuadBuffer();
}

KesParticleSystem::~KesParticleSystem()
{
    release();
}

void KesParticleSystem::init()
{
    sprites.reset(kSpriteCapacity);
    quads.reset(kQuadCapacity);
    spriteLifetime = 30.0f;
    quadLifetime = 3.0f;
    bigQuads = false;
    // Only this line clears bigQuads, so after a burst it stays set.
    texture = 0;
}

void KesParticleSystem::release()
{
    if (quadBuffer != 0) {
        glDeleteBuffersARB(1, &quadBuffer);
        quadBuffer = 0;
    }
}

void KesParticleSystem::createQuadBuffer()
{
    glGenBuffersARB(1, &quadBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, quadBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, sizeof kQuadVertices, kQuadVertices, GL_STATIC_DRAW_ARB);
    // Unbound, and the cache is told, so the next model draw binds its own buffer again.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    invalidateBufferBinding();
}

void KesParticleSystem::emitQuads(int count, const KesVector& centre, const KesVector& base)
{
    for (int i = 0; i < count; ++i) {
        // A full ring ends the batch early, and the rest of count is dropped.
        const int slot = quads.take();
        if (slot < 0)
            return;
        quads.life[slot] = quadLifetime;
        // Separate statements: the random terms are drawn in this order.
        auto& p = quads.position[slot];
        // x and z land within -1.5 to 1.4 of centre, and y up to 7.9 below it.
        p[0] = centre.x + randomTenths(30, 15);
        p[1] = centre.y - randomTenths(80, 0);
        p[2] = centre.z + randomTenths(30, 15);
        auto& v = quads.velocity[slot];
        v[0] = base.x + randomTenths(300, 150);
        v[1] = base.y + randomTenths(100, 0);
        v[2] = base.z + randomTenths(300, 150);
        // Tint 0 gives white and tint 1 gives (0.5, 0.25, 0); alpha comes from the fade of the
        // last update.
        quads.colour[slot] = {1.0f - 0.5f * tint, 1.0f - 0.75f * tint, 1.0f - tint, alpha};
    }
}

void KesParticleSystem::emitSprites(int count, const KesVector& centre, const KesVector& base)
{
    for (int i = 0; i < count; ++i) {
        const int slot = sprites.take();
        if (slot < 0)
            return;
        sprites.life[slot] = spriteLifetime;
        auto& p = sprites.position[slot];
        // Sprites scatter wider than quads: x and z within -4 to 3.9 of centre, y within -1 to
        // 6.9.
        p[0] = centre.x + randomTenths(80, 40);
        p[1] = centre.y + randomTenths(80, 10);
        p[2] = centre.z + randomTenths(80, 40);
        auto& v = sprites.velocity[slot];
        v[0] = base.x + randomTenths(600, 300);
        v[1] = base.y + randomTenths(100, 0);
        v[2] = base.z + randomTenths(600, 300);
        sprites.colour[slot] = {1.0f - 0.25f * tint, 1.0f - 0.5f * tint, 1.0f - tint, alpha};
    }
}

void KesParticleSystem::emitTrail(const float* position, KesVector* direction, float speed)
{
    const KesVector& d = *direction;
    // Example: speed 100 gives c = 5 and 35 quads, centred 20.5 units along d and, for a level d,
    // 3 lower.
    const float c = throwStrength(speed);
    const KesVector centre(position[0] + d.x * (13.5f - c) + 12.0f * d.x, position[1] + d.y * (13.5f - c) - 3.0f,
                           position[2] + d.z * (13.5f - c) + 12.0f * d.z);
    // int truncates, so below speed 20/7 (c under 1/7) no quad is emitted.
    emitQuads(int(7.0f * c), centre, sideVelocity(d, c));
}

void KesParticleSystem::emitBurst(const float* position, KesVector* direction, float speed)
{
    const KesVector& d = *direction;
    const float c = throwStrength(speed);
    const KesVector centre(position[0] + d.x * 30.0f + 12.0f * d.x, position[1] + d.y * 30.0f - 8.0f,
                           position[2] + d.z * 30.0f + 12.0f * d.z);
    // The burst is thrown straight back along -d, with no sideways or upward push.
    emitQuads(int(7.0f * c), centre, KesVector(-c * d.x, -c * d.y, -c * d.z));
    // From here on every quad, old or new, is drawn at the larger scale.
    bigQuads = true;
}

void KesParticleSystem::emitSpray(const float* position, KesVector* direction, float speed)
{
    const KesVector& d = *direction;
    const float c = throwStrength(speed);
    const KesVector velocity = sideVelocity(d, c);
    const KesVector spriteCentre(position[0] + d.x * (13.5f - c), position[1] + d.y * (13.5f - c) - 3.0f,
                                 position[2] + d.z * (13.5f - c));
    emitSprites(int(10.0f * c), spriteCentre, velocity);
    // The quads start 12 units further along d and 5 lower than the sprites.
    const KesVector quadCentre(spriteCentre.x + 12.0f * d.x, spriteCentre.y - 5.0f, spriteCentre.z + 12.0f * d.z);
    // The + 1 gives at least one quad even at speed 0, where no sprite is emitted.
    emitQuads(int(7.0f * c + 1.0f), quadCentre, velocity);
}

void KesParticleSystem::update(float dt, float newTint, float fade)
{
    sprites.age(dt);
    quads.age(dt);
    // These are stored for later emissions only; particles keep the colour they were given.
    tint = newTint;
    // Fade 0 makes new particles opaque and fade 1 makes them transparent.
    alpha = 1.0f - fade;
}

float KesParticleSystem::quadGrowth(float life) const
{
    // Grows from 1 at birth to 2 at death: with lifetime 3, life 1.5 gives 1.5.
    return 1.0f + (quadLifetime - life) / quadLifetime;
}

void KesParticleSystem::draw(KesVector* viewDirection, KesVector* up, KesVector*)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The pointer is checked because the driver may not provide this entry point.
    if (glBlendEquationEXT)
        glBlendEquationEXT(GL_FUNC_ADD_EXT);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    if (textures && texture >= 0 && texture < int(textures->size()))
        (*textures)[texture]->bind();
    // Colour from the particle, coverage from the flake picture times the
    // particle's alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);

    if (gPointSpritesSupported)
        drawSprites();
    // With depth writes off, neither kind hides the other, and the quads blend over the sprites.
    drawQuads(*viewDirection, *up);

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
}

void KesParticleSystem::drawSprites()
{
    glEnable(GL_POINT_SPRITE_ARB);
    glBegin(GL_POINTS);
    sprites.forEachLive([this](int slot) {
        const auto& c = sprites.colour[slot];
        // The sprite's own alpha is not used: only the flake's shape fades it.
        glColor4f(c[0], c[1], c[2], 1.0f);
        glVertex3fv(sprites.position[slot].data());
    });
    glEnd();
    glDisable(GL_POINT_SPRITE_ARB);
}

void KesParticleSystem::drawQuads(const KesVector& viewDirection, const KesVector& up)
{
    if (quadBuffer == 0)
        return;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, quadBuffer);
    glInterleavedArrays(GL_T2F_V3F, 0, nullptr);

    // Each quad is pulled 8 units toward the viewer along the ground. Looking
    // straight down there is no such direction, and no pull.
    const float h = std::sqrt(viewDirection.x * viewDirection.x + viewDirection.z * viewDirection.z);
    // Example: view (3, y, 4) gives h = 5 and a pull of (4.8, 6.4).
    const float towardX = h > 1e-6f ? 8.0f * viewDirection.x / h : 0.0f;
    const float towardZ = h > 1e-6f ? 8.0f * viewDirection.z / h : 0.0f;
    KesVector right = viewDirection.cross(up);
    right.normalize();
    // Column-major: the quad's x axis becomes right, its y axis becomes up and its z axis becomes
    // the reverse of the view, so its face turns toward the viewer.
    const GLfloat billboard[16] = {right.x, right.y, right.z, 0.0f,
                                   up.x, up.y, up.z, 0.0f,
                                   -viewDirection.x, -viewDirection.y, -viewDirection.z, 0.0f,
                                   0.0f, 0.0f, 0.0f, 1.0f};
    // The model quad is 40 by 15, so a small quad starts at 12 by 7.5 and reaches 24 by 15 at
    // death, while a big one reaches 48 by 24.
    const float sideScale = bigQuads ? 0.6f : 0.3f;
    const float upScale = bigQuads ? 0.8f : 0.5f;
    // The turned quad shows its clockwise side to the viewer: with culling on
    // (as after the two-pass shadow form) it would vanish. Culling is put back
    // as it was found.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);

    quads.forEachLive([&](int slot) {
        const auto& c = quads.colour[slot];
        const auto& p = quads.position[slot];
        const float g = quadGrowth(quads.life[slot]);
        glPushMatrix();
        glColor4f(c[0], c[1], c[2], c[3]);
        // The matrix product applies the billboard to the vertices first, then the scale in world
        // axes, then the move.
        glTranslatef(p[0] - towardX, p[1], p[2] - towardZ);
        glScalef(sideScale * g, upScale * g, sideScale * g);
        glMultMatrixf(billboard);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glPopMatrix();
    });

    if (culling)
        glEnable(GL_CULL_FACE);
    // The model drawing caches which buffers are bound: tell it they are not.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    invalidateBufferBinding();
}
