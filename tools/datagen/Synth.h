#pragma once
// Small building blocks for synthesising sound: filters, oscillators,
// envelopes and loop helpers. Everything is plain float arithmetic, so the
// same parameters always give the same samples.

#include "Random.h"

#include <cmath>
#include <vector>

constexpr float kTwoPi = 6.28318530718f;

// Biquad filter (the usual audio-cookbook forms).
class Biquad {
public:
    static Biquad lowPass(float freq, float q, float rate);
    static Biquad highPass(float freq, float q, float rate);
    static Biquad bandPass(float freq, float q, float rate);

    float process(float x)
    {
        float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Attack-decay envelope: rises linearly over attack seconds, then falls
// exponentially with the given time constant.
inline float attackDecay(float t, float attack, float decay)
{
    if (t < 0.0f)
        return 0.0f;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Fades the first and last `seconds` of a one-shot sound so it starts and
// ends at silence.
void fadeEdges(std::vector<float>& s, int rate, float seconds);

// Makes a loop of `length` samples out of `source` (which must hold at least
// length + crossfade samples): the tail beyond `length` is cross-faded into
// the head, so the last sample flows into the first without a jump.
std::vector<float> closeLoop(const std::vector<float>& source, size_t length, size_t crossfade);

// Turns a loop so that it begins at a rising zero crossing; the loop's seam
// then sits where the wave passes through zero.
void startAtZeroCrossing(std::vector<float>& loop);

// Scales the peak to `peak` (0..1).
void normalise(std::vector<float>& s, float peak);

// White noise in -1..1.
inline float noise(Random& rng)
{
    return rng.uniform() * 2.0f - 1.0f;
}
