/*
 * Keeps the ring's slot arrays and indices: take hands out slots in ring order, age shortens the
 * live run and moves its particles, and liveCount counts every slot still alive.
 */
#include "KesParticlePool.h"

void KesParticlePool::reset(int slotCount)
{
    // A negative count gives an empty pool, for which take always returns -1.
    capacity = slotCount > 0 ? slotCount : 0;
    next = 0;
    oldest = 0;
    life.assign(capacity, 0.0f);
    position.assign(capacity, {0.0f, 0.0f, 0.0f});
    velocity.assign(capacity, {0.0f, 0.0f, 0.0f});
    colour.assign(capacity, {0.0f, 0.0f, 0.0f, 0.0f});
}

int KesParticlePool::take()
{
    if (capacity == 0 || isAlive(next))
        return -1;
    const int slot = next;
    next = next + 1 == capacity ? 0 : next + 1;
    return slot;
}

void KesParticlePool::age(float dt)
{
    int runStart = oldest;
    walkRun([this](int slot) { return life[slot] < 0.0f; },
            [&](int slot) {
                float& left = life[slot];
                left -= dt;
                if (left < 0.01f) {
                    left = kDeadLife;
                    // The run restarts past each death; when the last slot dies, runStart reaches
                    // capacity and wraps to 0 below.
                    runStart = slot + 1;
                    return;
                }
                std::array<float, 3>& v = velocity[slot];
                std::array<float, 3>& p = position[slot];
                v[1] -= 0.5f * dt;
                for (int k = 0; k < 3; ++k)
                    p[k] += v[k] * dt * 0.05f;
            });
    oldest = runStart == capacity ? 0 : runStart;
}

int KesParticlePool::liveCount() const
{
    int count = 0;
    for (float left : life)
        count += left > 0.0f ? 1 : 0;
    return count;
}
