/*
 * Synthesises the two music loops sample by sample at 44.1 kHz into a LoopMix, where writes wrap
 * round its length, and passes both channels to the Ogg writer. A Song holds one chord per bar, a
 * scale, a tonic, a seed and a driving flag. render lays pads, bass, arpeggio and drums into every
 * bar, then places two seeded four-bar melody phrases over the bars after the intro. Finally it
 * applies a wrapping echo and normalises the peak. Each instrument call builds its own filters and
 * envelope, so the order of draws from the shared Random streams alone decides the result.
 */
#include "Music.h"

#include "AudioWriters.h"
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

float midiToHz(int note)
{
    // Note 69 maps to 440 Hz, and each semitone multiplies by 2^(1/12). Note 57 is therefore 220
    // Hz.
    return 440.0f * std::pow(2.0f, (note - 69) / 12.0f);
}

// A stereo loop buffer; everything written past its end wraps to the start.
class LoopMix {
public:
    explicit LoopMix(size_t length) : left(length, 0.0f), right(length, 0.0f) {}

    size_t size() const { return left.size(); }

    // pan -1 (left) .. 1 (right)
    void add(size_t at, float v, float pan)
    {
        // Taking the index modulo the length makes note tails that run past the end land at the
        // start, which is what keeps the loop seamless.
        size_t i = at % left.size();
        // At pan 0 each side gets 0.7 of the value. At pan 1 the right side gets 1.4 and the left
        // side gets nothing.
        left[i] += v * (0.5f - 0.5f * pan) * 1.4f;
        right[i] += v * (0.5f + 0.5f * pan) * 1.4f;
    }

    // A feedback echo computed round the loop, so its tail wraps too.
    void echo(size_t delay, float feedback, float wet)
    {
        for (std::vector<float>* ch : {&left, &right}) {
            std::vector<float> dry = *ch, wetBus(dry.size(), 0.0f);
            size_t n = dry.size();
            // In a pass, the first delay samples read wetBus from the loop's end, which only the
            // previous pass has filled. Repeating the pass carries the feedback tail across the
            // seam once more each time, and each round is 0.35 times the size of the last.
            for (int pass = 0; pass < 4; ++pass)
                for (size_t i = 0; i < n; ++i)
                    wetBus[i] = dry[(i + n - delay % n) % n] + feedback * wetBus[(i + n - delay % n) % n];
            for (size_t i = 0; i < n; ++i)
                (*ch)[i] = dry[i] + wet * wetBus[i];
            // The left channel is processed first, so the right channel's delay is 1.5 times as
            // long. At 140 bpm, 3 sixteenths of 4725 samples gives 14175 samples on the left and
            // 21262 on the right.
            delay = delay * 3 / 2;  // a wider echo on the right
        }
    }

    void normalise(float peak)
    {
        // The peak is taken over both channels and both share one gain, so the stereo balance is
        // kept. This leaves the loudest sample at exactly peak.
        float m = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            m = std::max({m, std::fabs(left[i]), std::fabs(right[i])});
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] *= peak / m;
            right[i] *= peak / m;
        }
    }

    std::vector<float> left, right;
};

// ---- Instruments -------------------------------------------------------------

void kick(LoopMix& mix, size_t at, float amp)
{
    float phase = 0.0f;
    for (size_t k = 0; k < static_cast<size_t>(0.35f * kRate); ++k) {
        float t = static_cast<float>(k) / kRate;
        // The pitch sweeps from 135 Hz down toward 45 Hz with a 30 ms time constant. The phase
        // accumulates that frequency so the sweep stays continuous.
        phase += (45.0f + 90.0f * std::exp(-t / 0.03f)) / kRate;
        // min(1, t * 2000) is a 0.5 ms fade-in that avoids a click at the onset.
        mix.add(at + k, amp * std::sin(kTwoPi * phase) * std::exp(-t / 0.12f) * std::min(1.0f, t * 2000.0f), 0.0f);
    }
}

void snare(LoopMix& mix, size_t at, float amp, Random& rng)
{
    // The filter is built per hit, so every snare starts from fresh filter state.
    Biquad body = Biquad::bandPass(1900.0f, 0.8f, kRate);
    for (size_t k = 0; k < static_cast<size_t>(0.25f * kRate); ++k) {
        float t = static_cast<float>(k) / kRate;
        // Band-passed noise for the rattle is added to a 185 Hz tone for the body, and the tone
        // decays faster than the noise.
        float v = body.process(noise(rng)) * 1.6f * std::exp(-t / 0.07f) +
                  0.5f * std::sin(kTwoPi * 185.0f * t) * std::exp(-t / 0.04f);
        mix.add(at + k, amp * v * std::min(1.0f, t * 3000.0f), 0.1f);
    }
}

void hat(LoopMix& mix, size_t at, float amp, float decay, Random& rng)
{
    Biquad hp = Biquad::highPass(7000.0f, 0.7f, kRate);
    // The hit lasts six decay constants, by which point the envelope has fallen to exp(-6), about
    // 0.25%.
    for (size_t k = 0; k < static_cast<size_t>(decay * 6.0f * kRate); ++k) {
        float t = static_cast<float>(k) / kRate;
        mix.add(at + k, amp * hp.process(noise(rng)) * std::exp(-t / decay), 0.35f);
    }
}

float sawWave(float phase)
{
    // The saw rises from -1 to 1 over each cycle, so phase 0.25 gives -0.5.
    return 2.0f * (phase - std::floor(phase)) - 1.0f;
}

float squareWave(float phase, float width)
{
    // width is the share of each cycle spent high. At 0.3, the wave is +1 for the first 30% of the
    // cycle.
    return (phase - std::floor(phase)) < width ? 1.0f : -1.0f;
}

enum class Voice { Bass, Lead, Pad, Pluck };

void note(LoopMix& mix, size_t at, size_t length, int midi, float amp, Voice voice, float pan)
{
    const float f = midiToHz(midi);
    float cutoff = 0.0f, attack = 0.005f, release = 0.05f;
    switch (voice) {
    case Voice::Bass: cutoff = 500.0f; release = 0.04f; break;
    case Voice::Lead: cutoff = 2600.0f; attack = 0.01f; release = 0.08f; break;
    case Voice::Pad: cutoff = 1300.0f; attack = 0.25f; release = 0.4f; break;
    case Voice::Pluck: cutoff = 3500.0f; attack = 0.002f; release = 0.1f; break;
    }
    // Two low-pass filters run in series, the second with a 1.2 times higher cutoff, to soften
    // each voice further.
    Biquad lp = Biquad::lowPass(cutoff, 0.9f, kRate);
    Biquad lp2 = Biquad::lowPass(cutoff * 1.2f, 0.7f, kRate);
    // Rendering continues five release constants past the held length, where the tail is down to
    // exp(-5), about 0.7%.
    const size_t total = length + static_cast<size_t>(release * 5.0f * kRate);
    float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;
    for (size_t k = 0; k < total; ++k) {
        float t = static_cast<float>(k) / kRate;
        float held = static_cast<float>(length) / kRate;
        // The envelope ramps linearly to 1 over the attack time, then decays exponentially once t
        // passes the held length.
        float env = std::min(1.0f, t / attack);
        if (t > held)
            env *= std::exp(-(t - held) / release);
        float vib = 1.0f;
        if (voice == Voice::Lead)
            vib += 0.003f * std::sin(kTwoPi * 5.0f * t) * std::min(1.0f, t * 3.0f);
        p1 += f * vib / kRate;
        // p2 and p3 are detuned by +0.5% and -0.5%. The pad sums all three phases for a chorus
        // effect, and the lead uses p2.
        p2 += f * vib * 1.005f / kRate;
        p3 += f * vib * 0.995f / kRate;
        float v = 0.0f;
        switch (voice) {
        // The bass adds a sine at half the phase rate, an octave below the saw.
        case Voice::Bass: v = 0.6f * sawWave(p1) + 0.6f * std::sin(kTwoPi * p1 * 0.5f); break;
        case Voice::Lead:
            v = 0.5f * squareWave(p1, 0.3f) + 0.4f * sawWave(p2);
            // The lead's level settles from 1 to 0.85 over about 0.2 s after the onset.
            env *= 0.85f + 0.15f * std::exp(-t / 0.2f);
            break;
        case Voice::Pad: v = (sawWave(p1) + sawWave(p2) + sawWave(p3)) * 0.33f; break;
        // The pluck fades on its own, independent of how long the note is held.
        case Voice::Pluck: v = (sawWave(p1) * 0.6f + std::sin(kTwoPi * p1 * 2.0f) * 0.3f) * std::exp(-t / 0.25f); break;
        }
        mix.add(at + k, amp * env * lp2.process(lp.process(v)), pan);
    }
}

// ---- Composition ---------------------------------------------------------------

struct Chord {
    int root;                 // midi note of the root, around the bass octave
    std::vector<int> tones;   // intervals above the root
};

Chord minorChord(int root) { return {root, {0, 3, 7}}; }
Chord majorChord(int root) { return {root, {0, 4, 7}}; }

struct Song {
    int bpm;
    std::vector<Chord> bars;  // one chord a bar
    std::vector<int> scale;   // pitch classes of the key, from its tonic
    int tonic;                // midi note of the melody's home
    bool driving;             // race music: busier drums and bass
    uint64_t seed;
};

// A melody phrase of four bars: (sixteenth, length in sixteenths, scale step).
struct MelodyNote {
    // at is the onset in sixteenths from the start of the phrase (0..63). step indexes scale
    // degrees, counting across octaves.
    int at, length, step;
};

std::vector<MelodyNote> composePhrase(Random& rng, bool driving)
{
    // Each rhythm lists a bar's note onsets, in sixteenths.
    static const std::vector<std::vector<int>> rhythms = {
        {0, 4, 8, 12},        {0, 6, 8, 12, 14},  {0, 2, 4, 8, 10, 12},
        {0, 3, 6, 8, 12},     {0, 8, 12},         {0, 4, 6, 8, 11, 12},
    };
    std::vector<MelodyNote> phrase;
    int step = 4 + rng.below(3);
    for (int bar = 0; bar < 4; ++bar) {
        const auto& r = rhythms[static_cast<size_t>(rng.below(static_cast<int>(rhythms.size())) + (driving ? 0 : 0))];
        for (size_t i = 0; i < r.size(); ++i) {
            // Each note lasts until the next onset. The bar's last note lasts until sixteenth 16.
            int next = i + 1 < r.size() ? r[i + 1] : 16;
            int length = next - r[i];
            if (bar == 3 && i + 1 == r.size())
                length = 16 - r[i];
            // The melody takes a random walk: one draw picks a small move, a second draw sometimes
            // doubles it. The clamp keeps step within 0..9, about an octave and a half of scale.
            int move = rng.below(5) - 2;
            if (rng.below(4) == 0)
                move *= 2;
            step = std::clamp(step + move, 0, 9);
            phrase.push_back({bar * 16 + r[i], length, step});
        }
    }
    return phrase;
}

// The scale note nearest to `target` that belongs to the chord, when the
// note falls on a strong beat; otherwise the plain scale note.
int melodyPitch(const Song& song, const Chord& chord, int step, bool strong)
{
    // step is split into an octave and a degree. With seven degrees, step 9 is octave 1, degree 2,
    // which gives tonic + 12 + scale[2].
    int octave = step / static_cast<int>(song.scale.size());
    int degree = step % static_cast<int>(song.scale.size());
    int pitch = song.tonic + 12 * octave + song.scale[static_cast<size_t>(degree)];
    if (!strong)
        return pitch;
    // On strong beats the pitch snaps to the nearest chord tone in any octave from -1 to 3. Ties
    // keep the candidate found first. Example: A minor with root 45 and pitch 74 gives 69
    // (distance 5), then 72 (distance 2), then 76 (also 2, not closer), so the result is 72.
    int best = pitch, bestDistance = 99;
    for (int tone : chord.tones)
        for (int o = -1; o <= 3; ++o) {
            int candidate = chord.root + tone + 12 * o;
            int d = std::abs(candidate - pitch);
            if (d < bestDistance) {
                bestDistance = d;
                best = candidate;
            }
        }
    return best;
}

std::vector<float> render(const Song& song, std::vector<float>& right)
{
    // The number of samples per sixteenth is 44100 * 60 / (bpm * 4). That is 6615 at 100 bpm and
    // 4725 at 140 bpm.
    const size_t sixteenth = static_cast<size_t>(kRate) * 60 / (static_cast<size_t>(song.bpm) * 4);
    const size_t bar = sixteenth * 16;
    // The loop holds exactly the bars, so 16 menu bars take 16 * 105840 samples, about 38.4 s.
    LoopMix mix(bar * song.bars.size());
    // The drums draw from their own stream, so drum noise never shifts the melody's random
    // choices.
    Random rng(song.seed), drumNoise(song.seed + 1);

    // Phrase a must be composed before b, since both draw from rng in turn.
    std::vector<MelodyNote> a = composePhrase(rng, song.driving), b = composePhrase(rng, song.driving);
    // The melody enters after an intro of 8 bars in the race song and 4 in the menu song.
    const size_t melodyStart = song.driving ? 8 : 4;

    for (size_t barIndex = 0; barIndex < song.bars.size(); ++barIndex) {
        const Chord& chord = song.bars[barIndex];
        const size_t start = barIndex * bar;
        // Pad chords.
        for (int tone : chord.tones)
            note(mix, start, bar - sixteenth, chord.root + 24 + tone, song.driving ? 0.06f : 0.09f, Voice::Pad,
                 tone == 4 || tone == 3 ? -0.4f : 0.4f);
        // Bass.
        if (song.driving) {
            for (int s = 0; s < 16; s += 2) {
                // Eighth notes alternate between the root and its octave. Each is a third of a
                // sixteenth shorter than two sixteenths, so notes never run together.
                int octave = (s % 4 == 2) ? 12 : 0;
                note(mix, start + s * sixteenth, sixteenth * 2 - sixteenth / 3, chord.root + octave, 0.28f,
                     Voice::Bass, 0.0f);
            }
        } else {
            // The menu bass plays the root for 7 sixteenths, then the fifth from the middle of the
            // bar.
            note(mix, start, sixteenth * 7, chord.root, 0.3f, Voice::Bass, 0.0f);
            note(mix, start + 8 * sixteenth, sixteenth * 6, chord.root + 7, 0.25f, Voice::Bass, 0.0f);
        }
        // Arpeggio.
        for (int s = 0; s < 16; ++s) {
            if (!song.driving && s % 2 == 1)
                continue;
            // The chord tones cycle every sixteenth when driving and every two sixteenths
            // otherwise. The register jumps an octave every four sixteenths.
            int tone = chord.tones[static_cast<size_t>((s / (song.driving ? 1 : 2)) % 3)];
            int octave = (s / 4) % 2 == 0 ? 24 : 36;
            note(mix, start + s * sixteenth, sixteenth, chord.root + octave + tone, song.driving ? 0.05f : 0.08f,
                 Voice::Pluck, (s % 2 == 0) ? 0.5f : -0.5f);
        }
        // Drums.
        bool fill = barIndex % 8 == 7;
        for (int s = 0; s < 16; ++s) {
            size_t at = start + s * sixteenth;
            if (song.driving) {
                // Every eighth bar (bar index % 8 == 7) adds a fill: an extra kick on sixteenth 14
                // and snares on 13 and 15.
                if (s == 0 || s == 8 || s == 10 || (fill && s == 14))
                    kick(mix, at, 0.8f);
                if (s == 4 || s == 12 || (fill && (s == 13 || s == 15)))
                    snare(mix, at, 0.35f, drumNoise);
                hat(mix, at, s % 4 == 2 ? 0.14f : 0.08f, s % 4 == 2 ? 0.05f : 0.025f, drumNoise);
            } else {
                // The menu's kick and snare enter only from bar 4. Its hats play on every off-beat
                // throughout.
                if (barIndex >= 4 && (s == 0 || s == 10))
                    kick(mix, at, 0.55f);
                if (barIndex >= 4 && s == 8)
                    snare(mix, at, 0.2f, drumNoise);
                if (s % 4 == 2)
                    hat(mix, at, 0.07f, 0.03f, drumNoise);
            }
        }
    }

    // Melody: phrases A B A B' over the bars after the intro.
    for (size_t barIndex = melodyStart; barIndex + 4 <= song.bars.size(); barIndex += 4) {
        size_t phraseNumber = (barIndex - melodyStart) / 4;
        const std::vector<MelodyNote>& phrase = (phraseNumber % 2 == 0) ? a : b;
        for (const MelodyNote& n : phrase) {
            size_t barOfNote = barIndex + static_cast<size_t>(n.at / 16);
            const Chord& chord = song.bars[barOfNote];
            // n.at % 8 == 0 picks sixteenths 0 and 8 of each bar as strong.
            bool strong = n.at % 8 == 0;
            int pitch = melodyPitch(song, chord, n.step, strong);
            // The last phrase of the loop comes home to the tonic.
            if (barIndex + 4 == song.bars.size() && &n == &phrase.back())
                pitch = song.tonic + 12;
            // A quarter sixteenth is trimmed from each note so consecutive notes are detached.
            size_t length = static_cast<size_t>(n.length) * sixteenth - sixteenth / 4;
            note(mix, barIndex * bar + static_cast<size_t>(n.at) * sixteenth, length, pitch,
                 song.driving ? 0.16f : 0.13f, Voice::Lead, -0.15f);
        }
    }

    // The echo runs after every part is laid down, so it covers them all. Normalising afterwards
    // makes the peak include the echo.
    mix.echo(sixteenth * 3, 0.35f, 0.25f);
    mix.normalise(0.89f);
    right = mix.right;
    return mix.left;
}

Song menuSong()
{
    Song s;
    s.bpm = 100;
    // These are MIDI roots in the bass range. By midiToHz, A = 45 is 110 Hz.
    const int A = 45, F = 41, C = 48, G = 43, E = 40, D = 50;
    s.bars = {minorChord(A), majorChord(F), majorChord(C), majorChord(G), minorChord(A), majorChord(F),
              majorChord(C), majorChord(G), majorChord(F), majorChord(G), minorChord(E), minorChord(A),
              minorChord(D - 12), majorChord(F), majorChord(E), majorChord(E)};
    // The scale is natural minor, with steps counted from the tonic 69 (440 Hz).
    s.scale = {0, 2, 3, 5, 7, 8, 10};
    s.tonic = 69;
    s.driving = false;
    s.seed = 2101;
    return s;
}

Song raceSong()
{
    Song s;
    s.bpm = 140;
    const int E = 40, C = 48, G = 43, D = 50, B = 47, A = 45;
    std::vector<Chord> verse = {minorChord(E), majorChord(C - 12), majorChord(G), majorChord(D - 12),
                                minorChord(E), majorChord(C - 12), majorChord(G), majorChord(D - 12)};
    std::vector<Chord> bridge = {majorChord(C - 12), majorChord(D - 12), minorChord(E), minorChord(E),
                                 minorChord(A), majorChord(C - 12), majorChord(B - 12), majorChord(B - 12)};
    // The verse plays twice, then the bridge, for 24 bars of 75600 samples each, about 41.1 s.
    s.bars = verse;
    s.bars.insert(s.bars.end(), verse.begin(), verse.end());
    s.bars.insert(s.bars.end(), bridge.begin(), bridge.end());
    s.scale = {0, 2, 3, 5, 7, 8, 10};
    s.tonic = 64;
    s.driving = true;
    s.seed = 2202;
    return s;
}

} // namespace

void writeMenuMusic(const std::string& gameDir)
{
    std::vector<float> right;
    std::vector<float> left = render(menuSong(), right);
    writeOgg(gameDir + "/data/music/01.ogg", left, right, kRate, 0.2f);
}

void writeRaceMusic(const std::string& gameDir)
{
    std::vector<float> right;
    std::vector<float> left = render(raceSong(), right);
    writeOgg(gameDir + "/02.ogg", left, right, kRate, 0.2f);
}
