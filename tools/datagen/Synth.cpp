/*
 * Builds and post-processes sample buffers for the generated sounds. The three Biquad factories
 * share one step that turns a frequency and Q into the cosine and bandwidth terms, then fill in
 * the numerator and feedback coefficients already divided by the leading denominator term. The
 * buffer helpers work in place, apart from closeLoop. A looping sound would go through closeLoop,
 * startAtZeroCrossing and normalise in turn, and a one-shot through fadeEdges and normalise.
 */
#include "Synth.h"

#include <algorithm>

namespace {

struct Coefficients {
    float b0, b1, b2, a0, a1, a2;
};

// Fills cosw and alpha through its out-parameters. For example, 1000 Hz at 44100 Hz gives w of
// about 0.1425 rad, and Q 0.707 gives alpha of about 0.1003.
Coefficients common(float freq, float q, float rate, float& cosw, float& alpha)
{
    float w = kTwoPi * freq / rate;
    cosw = std::cos(w);
    alpha = std::sin(w) / (2.0f * q);
    return {};
}

} // namespace

Biquad Biquad::lowPass(float freq, float q, float rate)
{
    float c, alpha;
    common(freq, q, rate, c, alpha);
    // The leading denominator term is never stored: every coefficient is divided by it here, so
    // process() can use a1 and a2 directly.
    float a0 = 1 + alpha;
    Biquad f;
    f.b0 = (1 - c) / 2 / a0;
    f.b1 = (1 - c) / a0;
    f.b2 = (1 - c) / 2 / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

Biquad Biquad::highPass(float freq, float q, float rate)
{
    float c, alpha;
    common(freq, q, rate, c, alpha);
    float a0 = 1 + alpha;
    Biquad f;
    f.b0 = (1 + c) / 2 / a0;
    f.b1 = -(1 + c) / a0;
    f.b2 = (1 + c) / 2 / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

Biquad Biquad::bandPass(float freq, float q, float rate)
{
    float c, alpha;
    common(freq, q, rate, c, alpha);
    float a0 = 1 + alpha;
    Biquad f;
    f.b0 = alpha / a0;
    f.b1 = 0;
    f.b2 = -alpha / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

void fadeEdges(std::vector<float>& s, int rate, float seconds)
{
    // The fade never covers more than half the buffer, so the two ramps can't overlap. For
    // example, 0.01 s at 22050 Hz gives 220 samples, each ramp rising from gain 0 to 219/220.
    size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / n;
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    // The ends are zeroed even when n is 0, for example with a one-sample buffer.
    if (!s.empty()) {
        s.front() = 0.0f;
        s.back() = 0.0f;
    }
}

std::vector<float> closeLoop(const std::vector<float>& source, size_t length, size_t crossfade)
{
    // The source must hold at least length + crossfade samples, and crossfade must not exceed
    // length. A crossfade of 0 returns a plain copy and never divides by zero.
    std::vector<float> loop(source.begin(), source.begin() + static_cast<long>(length));
    for (size_t i = 0; i < crossfade; ++i) {
        // Equal-power blend from the tail (which continues the loop's end)
        // into the original head.
        float t = (i + 0.5f) / crossfade;
        // At i = 0, t is near 0, so the sample is almost entirely source[length], the sample that
        // follows the loop's last one. By the end of the crossfade it is almost entirely the
        // original head.
        float head = std::sin(t * kTwoPi / 4.0f), tail = std::cos(t * kTwoPi / 4.0f);
        loop[i] = source[i] * head + source[length + i] * tail;
    }
    return loop;
}

void startAtZeroCrossing(std::vector<float>& loop)
{
    size_t n = loop.size(), best = 0;
    float bestSize = 1e9f;
    for (size_t i = 0; i < n; ++i) {
        // The index wraps, so the seam between the last and first sample counts as a candidate
        // too.
        float prev = loop[(i + n - 1) % n], cur = loop[i];
        if (prev < 0.0f && cur >= 0.0f) {
            // Of all rising crossings, the one with the smallest step wins: -0.2 then 0.1 scores
            // 0.3. With no rising crossing, best stays 0 and the loop is left unturned.
            float size = std::fabs(prev) + std::fabs(cur);
            if (size < bestSize) {
                bestSize = size;
                best = i;
            }
        }
    }
    std::rotate(loop.begin(), loop.begin() + static_cast<long>(best), loop.end());
}

void normalise(std::vector<float>& s, float peak)
{
    float m = 0.0f;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    // Silence, or an empty buffer, is left unchanged instead of dividing by zero.
    if (m <= 0.0f)
        return;
    for (float& v : s)
        v *= peak / m;
}
