/*
 * Synthesises the game's sound effects as float sample vectors at 22050 Hz and writes each as a
 * WAV under data/sounds. The looping ground sounds start from filtered noise generated one
 * crossfade longer than the loop; makeLoop then hands the loop and crossfade lengths to closeLoop,
 * normalises, and calls startAtZeroCrossing. One-shot sounds add oscillators, filtered noise and
 * envelopes into a fixed-length buffer, normalise to a peak and fade their edges. The snore is
 * shaped to begin and end silent. Each generator seeds its own Random with a fixed value.
 */
#include "Sounds.h"

#include "AudioWriters.h"
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = 22050;

size_t samples(float seconds)
{
    // Truncates: 0.75 s gives 16537.5, so 16537 samples.
    return static_cast<size_t>(seconds * kRate);
}

// Filtered noise, long enough to close into a loop of `seconds`.
std::vector<float> noiseBed(float seconds, float crossfadeSeconds, uint64_t seed,
                            const std::vector<Biquad>& filters, float wobbleHz, float wobbleDepth)
{
    Random rng(seed);
    // The filters are copied, so each call starts from their given state and process updates only
    // the copies.
    std::vector<Biquad> chain = filters;
    // The first 0.2 s (4410 samples) runs through the filters and is thrown away, so their
    // start-up from rest is not kept. The kept length covers the loop plus the crossfade.
    size_t warmup = samples(0.2f), total = samples(seconds + crossfadeSeconds);
    std::vector<float> out(total);
    for (size_t i = 0; i < warmup + total; ++i) {
        float v = noise(rng);
        for (Biquad& f : chain)
            v = f.process(v);
        if (i < warmup)
            continue;
        // The gain swings between 1 − depth and 1: a depth of 0.35 gives 0.65 to 1.
        float t = static_cast<float>(i - warmup) / kRate;
        // The wobble's period divides the loop length, so it loops too.
        out[i - warmup] = v * (1.0f - wobbleDepth + wobbleDepth * (0.5f + 0.5f * std::sin(kTwoPi * wobbleHz * t)));
    }
    return out;
}

std::vector<float> makeLoop(std::vector<float> bed, float seconds, float crossfadeSeconds, float peak)
{
    // Normalising after closeLoop lets the crossfaded result set the peak.
    std::vector<float> loop = closeLoop(bed, samples(seconds), samples(crossfadeSeconds));
    normalise(loop, peak);
    startAtZeroCrossing(loop);
    return loop;
}

std::vector<float> slidingSnow()
{
    auto bed = noiseBed(2.0f, 0.25f, 11,
                        {Biquad::lowPass(1400.0f, 0.7f, kRate), Biquad::highPass(180.0f, 0.7f, kRate)}, 1.5f, 0.35f);
    // A 1.5 Hz wobble over the 2 s loop is exactly 3 cycles. The grass loop is 5 Hz over 1.6 s (8
    // cycles), and the ice loop is 2 Hz and 4 Hz over 1.5 s (3 and 6 cycles).
    return makeLoop(bed, 2.0f, 0.25f, 0.7f);
}

std::vector<float> slidingGrass()
{
    auto bed = noiseBed(1.6f, 0.2f, 12,
                        {Biquad::bandPass(2600.0f, 0.9f, kRate), Biquad::highPass(900.0f, 0.7f, kRate)}, 5.0f, 0.6f);
    Random rng(13);
    // Crackles of stalks.
    for (int i = 0; i < 40; ++i) {
        // Start positions leave 200 samples of room for the 120-sample burst. Each burst decays
        // with a time constant of 25 samples, about 1.1 ms.
        size_t at = static_cast<size_t>(rng.below(static_cast<int>(bed.size() - 200)));
        float amp = rng.range(0.3f, 0.9f);
        for (size_t k = 0; k < 120; ++k)
            bed[at + k] += amp * noise(rng) * std::exp(-static_cast<float>(k) / 25.0f);
    }
    return makeLoop(bed, 1.6f, 0.2f, 0.6f);
}

std::vector<float> slidingIce()
{
    auto bed = noiseBed(1.5f, 0.2f, 14,
                        {Biquad::bandPass(3400.0f, 4.0f, kRate), Biquad::highPass(1500.0f, 0.7f, kRate)}, 2.0f, 0.3f);
    // A second bed with its own seed, filtered at 5200 Hz, is added at 2.5 times weight. Both use
    // the same seconds and crossfade, so their sizes match for the index loop.
    auto ring = noiseBed(1.5f, 0.2f, 15, {Biquad::bandPass(5200.0f, 25.0f, kRate)}, 4.0f, 0.5f);
    for (size_t i = 0; i < bed.size(); ++i)
        bed[i] = bed[i] + 2.5f * ring[i];
    return makeLoop(bed, 1.5f, 0.2f, 0.6f);
}

// Breathing in with a rattling buzz, then a soft breath out; silent at the
// ends, so the loop needs no cross-fade.
std::vector<float> snore()
{
    const float length = 3.2f;
    std::vector<float> out(samples(length));
    Random rng(16);
    Biquad throat = Biquad::bandPass(420.0f, 3.0f, kRate), breath = Biquad::bandPass(900.0f, 0.8f, kRate);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // in is a half sine over 0 to 1.5 s and outBreath a half sine over 1.7 to 3.0 s. Clamping
        // holds each at sin 0 or sin π, about 0, outside its span.
        float in = std::sin(std::clamp(t / 1.5f, 0.0f, 1.0f) * kTwoPi / 2.0f);
        float outBreath = std::sin(std::clamp((t - 1.7f) / 1.3f, 0.0f, 1.0f) * kTwoPi / 2.0f);
        // The rattle speeds up from 28 Hz to 53.6 Hz by 3.2 s. Phase is accumulated, not computed
        // as rate·t, so the changing rate does not make the waveform jump.
        float rattleRate = 28.0f + 8.0f * t;
        phase += rattleRate / kRate;
        // Raising the 0..1 sine to the sixth power turns it into short pulses.
        float pulse = std::pow(0.5f + 0.5f * std::sin(kTwoPi * phase), 6.0f);
        float buzz = throat.process(pulse * 2.0f + 0.2f * noise(rng)) * in;
        float air = breath.process(noise(rng)) * (0.25f * in + 0.35f * outBreath);
        out[i] = buzz * 1.4f + air;
    }
    normalise(out, 0.8f);
    // Zeroing the end samples after normalising keeps the loop seam silent.
    out.front() = 0.0f;
    out.back() = 0.0f;
    return out;
}

float saw(float phase)
{
    // Ramps from −1 to 1 once per unit of phase: phase 2.25 gives −0.5.
    return 2.0f * (phase - std::floor(phase)) - 1.0f;
}

// A brassy tone: a band-limited-enough sawtooth through a low-pass.
void addTone(std::vector<float>& out, float start, float length, float freq, float amp, float brightness)
{
    // The cutoff follows the pitch: 370 Hz with brightness 5 gives 1850 Hz.
    Biquad lp = Biquad::lowPass(freq * brightness, 0.8f, kRate);
    size_t from = samples(start), n = samples(length);
    float phase = 0.0f;
    // Stops at the buffer's end, so a tone that runs past it is cut short.
    for (size_t k = 0; k < n && from + k < out.size(); ++k) {
        float t = static_cast<float>(k) / kRate;
        float vibrato = 1.0f + 0.004f * std::sin(kTwoPi * 5.5f * t);
        phase += freq * vibrato / kRate;
        // A 20 ms attack and a 60 ms release; the second factor reaches 0 exactly at t = length.
        float env = std::min(1.0f, t / 0.02f) * std::min(1.0f, (length - t) / 0.06f);
        out[from + k] += amp * env * lp.process(saw(phase));
    }
}

std::vector<float> horn()
{
    std::vector<float> out(samples(0.75f));
    addTone(out, 0.0f, 0.7f, 370.0f, 0.5f, 5.0f);
    addTone(out, 0.0f, 0.7f, 466.0f, 0.5f, 5.0f);
    normalise(out, 0.85f);
    fadeEdges(out, kRate, 0.005f);
    return out;
}

std::vector<float> winFanfare()
{
    std::vector<float> out(samples(1.9f));
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    // Three short notes 0.14 s apart, then a chord of the top, second and third notes held from
    // 0.42 s to 1.72 s, inside the 1.9 s buffer.
    for (int i = 0; i < 3; ++i)
        addTone(out, i * 0.14f, 0.13f, notes[i], 0.4f, 4.0f);
    addTone(out, 0.42f, 1.3f, notes[3], 0.45f, 4.0f);
    addTone(out, 0.42f, 1.3f, notes[1], 0.3f, 4.0f);
    addTone(out, 0.42f, 1.3f, notes[2], 0.3f, 4.0f);
    normalise(out, 0.85f);
    fadeEdges(out, kRate, 0.005f);
    return out;
}

// A sliding trombone-like tone for the "wah wah" stings.
void addSlide(std::vector<float>& out, float start, float length, float fromFreq, float toFreq, float amp)
{
    Biquad lp = Biquad::lowPass(900.0f, 1.5f, kRate);
    size_t from = samples(start), n = samples(length);
    float phase = 0.0f;
    for (size_t k = 0; k < n && from + k < out.size(); ++k) {
        float t = static_cast<float>(k) / kRate;
        // The frequency glides exponentially, so half-way through it is the geometric mean: 311 to
        // 293.7 passes about 302.2 Hz. A 1% vibrato at 6 Hz rides on top.
        float f = fromFreq * std::pow(toFreq / fromFreq, t / length) * (1.0f + 0.01f * std::sin(kTwoPi * 6.0f * t));
        phase += f / kRate;
        float env = std::min(1.0f, t / 0.03f) * std::min(1.0f, (length - t) / 0.08f);
        out[from + k] += amp * env * lp.process(saw(phase));
    }
}

std::vector<float> lostSting()
{
    std::vector<float> out(samples(2.2f));
    // Three descending slides with 0.05 s gaps; the last and longest ends at 2.1 s, inside the 2.2
    // s buffer.
    addSlide(out, 0.0f, 0.4f, 311.0f, 293.7f, 0.6f);
    addSlide(out, 0.45f, 0.4f, 293.7f, 277.2f, 0.6f);
    addSlide(out, 0.9f, 1.2f, 277.2f, 233.1f, 0.6f);
    normalise(out, 0.85f);
    fadeEdges(out, kRate, 0.005f);
    return out;
}

std::vector<float> loseSting()
{
    std::vector<float> out(samples(1.3f));
    Random rng(17);
    // A dull thump, then a falling whistle.
    for (size_t i = 0; i < samples(0.25f); ++i) {
        float t = static_cast<float>(i) / kRate;
        // The factor (90 − 120t) lowers the pitch over the thump's 0.25 s, which decays with a 60
        // ms time constant; the noise click decays in 20 ms.
        out[i] += 0.9f * std::sin(kTwoPi * (90.0f - 120.0f * t) * t) * std::exp(-t / 0.06f);
        out[i] += 0.2f * noise(rng) * std::exp(-t / 0.02f);
    }
    float phase = 0.0f;
    // The whistle starts at 0.15 s and overlaps the thump. Its pitch falls from 1600 Hz toward 200
    // Hz, and its envelope reaches 0 at 1.1 s after its start, at 1.25 s overall.
    for (size_t i = samples(0.15f); i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate - 0.15f;
        phase += (1400.0f * std::exp(-t * 1.2f) + 200.0f) / kRate;
        float env = std::min(1.0f, t / 0.05f) * std::max(0.0f, 1.0f - t / 1.1f);
        out[i] += 0.35f * env * std::sin(kTwoPi * phase);
    }
    normalise(out, 0.85f);
    fadeEdges(out, kRate, 0.005f);
    return out;
}

std::vector<float> startSignal()
{
    std::vector<float> out(samples(1.0f));
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = std::min(1.0f, t / 0.01f) * std::exp(-t / 0.35f);
        // Partials at 1, 2 and 3 times 880 Hz with falling weights, under a 10 ms attack and a
        // 0.35 s exponential decay.
        out[i] = env * (0.6f * std::sin(kTwoPi * 880.0f * t) + 0.25f * std::sin(kTwoPi * 1760.0f * t) +
                        0.1f * std::sin(kTwoPi * 2640.0f * t));
    }
    normalise(out, 0.8f);
    fadeEdges(out, kRate, 0.005f);
    return out;
}

// A bottle cap popping with a fizz, and the clink of glass.
std::vector<float> pickup()
{
    std::vector<float> out(samples(0.7f));
    Random rng(18);
    Biquad fizz = Biquad::highPass(3000.0f, 0.7f, kRate);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float pop = std::exp(-t / 0.004f) * noise(rng);
        float hiss = fizz.process(noise(rng)) * 0.25f * std::exp(-t / 0.12f) * std::min(1.0f, t / 0.01f);
        float c = t - 0.08f;
        float clink = 0.0f;
        if (c > 0.0f) {
            const float partials[] = {2480.0f, 3910.0f, 5270.0f, 6630.0f};
            const float amps[] = {0.5f, 0.35f, 0.25f, 0.15f};
            for (int k = 0; k < 4; ++k)
                clink += amps[k] * std::sin(kTwoPi * partials[k] * c) * std::exp(-c / (0.18f - 0.03f * k));
        }
        out[i] = 0.7f * pop + hiss + clink;
    }
    normalise(out, 0.8f);
    fadeEdges(out, kRate, 0.003f);
    return out;
}

// 0 while the vowel is "e", 1 once it has become "a".
float vowelBlend(float x)
{
    x = std::clamp((x - 0.35f) / 0.3f, 0.0f, 1.0f);
    // Smoothstep over t/length from 0.35 to 0.65: at 0.5 it gives 0.5.
    return x * x * (3.0f - 2.0f * x);
}

// A glottal pulse train through vowel formants: "hey" sliding into "ya".
void addVoice(std::vector<float>& out, float start, float length, float pitch, float amp, uint64_t seed)
{
    Random rng(seed);
    Biquad f1a = Biquad::bandPass(530.0f, 6.0f, kRate), f2a = Biquad::bandPass(1840.0f, 8.0f, kRate);
    Biquad f1b = Biquad::bandPass(730.0f, 6.0f, kRate), f2b = Biquad::bandPass(1090.0f, 8.0f, kRate);
    size_t from = samples(start), n = samples(length);
    float phase = 0.0f;
    for (size_t k = 0; k < n && from + k < out.size(); ++k) {
        float t = static_cast<float>(k) / kRate;
        // The pitch bends up by as much as 15% at mid-note and comes back down by the end.
        float p = pitch * (1.0f + 0.15f * std::sin(std::min(1.0f, t / length) * 3.14159f));
        phase += p / kRate;
        // A raised cosine to the tenth power gives one narrow pulse per period, plus a little
        // noise, as the source for the two formant band-passes of each vowel.
        float pulse = std::pow(0.5f + 0.5f * std::cos(kTwoPi * phase), 10.0f) + 0.05f * noise(rng);
        float vowelE = f1a.process(pulse) + 0.6f * f2a.process(pulse);
        float vowelA = f1b.process(pulse) + 0.6f * f2b.process(pulse);
        float blend = vowelBlend(t / length);
        float env = std::min(1.0f, t / 0.03f) * std::min(1.0f, (length - t) / 0.1f);
        float breath = t < 0.06f ? 0.3f * noise(rng) * (1.0f - t / 0.06f) : 0.0f;  // the "h"
        // The "h" noise is added outside env, so it sounds during the 30 ms attack.
        out[from + k] += amp * env * ((1.0f - blend) * vowelE + blend * vowelA) + amp * breath;
    }
}

std::vector<float> cheer()
{
    std::vector<float> out(samples(1.0f));
    // Three voices with staggered starts and pitches form a small crowd; separate seeds make their
    // noise differ.
    addVoice(out, 0.0f, 0.9f, 220.0f, 0.6f, 19);
    addVoice(out, 0.02f, 0.88f, 277.0f, 0.45f, 20);
    addVoice(out, 0.04f, 0.85f, 330.0f, 0.35f, 21);
    normalise(out, 0.85f);
    fadeEdges(out, kRate, 0.005f);
    return out;
}

std::vector<float> jump()
{
    std::vector<float> out(samples(0.5f));
    Random rng(22);
    Biquad swoosh = Biquad::bandPass(1200.0f, 1.0f, kRate);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // The pitch rises linearly from 300 Hz to 1200 Hz over the 0.5 s.
        phase += (300.0f + 900.0f * t / 0.5f) / kRate;
        float env = std::min(1.0f, t / 0.02f) * std::exp(-t / 0.18f);
        out[i] = env * (0.5f * std::sin(kTwoPi * phase) + 0.4f * swoosh.process(noise(rng)));
    }
    normalise(out, 0.8f);
    fadeEdges(out, kRate, 0.005f);
    return out;
}

} // namespace

void writeSounds(const std::string& gameDir)
{
    const std::string dir = gameDir + "/data/sounds/";
    writeWav(dir + "snore.wav", snore(), kRate);
    writeWav(dir + "horn.wav", horn(), kRate);
    writeWav(dir + "win.wav", winFanfare(), kRate);
    writeWav(dir + "lost.wav", lostSting(), kRate);
    writeWav(dir + "start.wav", startSignal(), kRate);
    writeWav(dir + "lose.wav", loseSting(), kRate);
    writeWav(dir + "grass.wav", slidingGrass(), kRate);
    writeWav(dir + "pfferp.wav", pickup(), kRate);
    writeWav(dir + "speed.wav", slidingSnow(), kRate);
    writeWav(dir + "ice.wav", slidingIce(), kRate);
    writeWav(dir + "heya.wav", cheer(), kRate);
    writeWav(dir + "jump.wav", jump(), kRate);
}
