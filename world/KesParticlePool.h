#pragma once
// A fixed-size ring of particles. New particles take the slot after the last
// one emitted; the live particles form one run from `oldest` that the ageing
// shortens from its start, so emitting and ageing never allocate and only the
// live run is visited.

#include <array>
#include <vector>

class KesParticlePool {
public:
    // life of a particle that has died; 0 marks a slot never used.
    static constexpr float kDeadLife = -20.0f;

    KesParticlePool() = default;
    explicit KesParticlePool(int slotCount) { reset(slotCount); }

    // Every slot unused, both indices 0.
    void reset(int slotCount);

    bool isAlive(int slot) const { return life[slot] > 0.0f; }
    // The slot at `next` for a new particle, advancing `next`; -1 while that
    // slot is still alive (the ring is full there).
    int take();

    // Ages the live run by dt: a particle whose life drops below 0.01 dies and
    // the run starts after it; the others fall and move. Never-used slots met
    // on the way are marked dead.
    void age(float dt);

    // Calls visit(slot) for each live particle in ring order from `oldest`.
    template <class Visit>
    void forEachLive(Visit visit) const
    {
        walkRun([this](int slot) { return life[slot] <= 0.0f; }, visit);
    }

    int liveCount() const;

    int capacity = 0;
    int next = 0;    // slot the next emitted particle takes
    int oldest = 0;  // where the run of live particles starts
    std::vector<float> life;
    std::vector<std::array<float, 3>> position;
    std::vector<std::array<float, 3>> velocity;
    std::vector<std::array<float, 4>> colour;

private:
    // Walks from `oldest` to the end of the array and then, unless stopped,
    // on from slot 0 up to `oldest`; stops at the first slot for which
    // stopAt is true.
    template <class StopAt, class Visit>
    void walkRun(StopAt stopAt, Visit visit) const
    {
        for (int slot = oldest; slot < capacity; ++slot) {
            if (stopAt(slot))
                return;
            visit(slot);
        }
        for (int slot = 0; slot < oldest; ++slot) {
            if (stopAt(slot))
                return;
            visit(slot);
        }
    }
};
