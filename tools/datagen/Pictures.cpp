/*
 * Paints the load screen, the HUD speed dial and energy gauge, and the snow particle into Picture
 * rasters, and writes each one as a BMP under the game directory's data/textures. The load screen
 * is built back to front: a vertical sky gradient, two noise-ridged mountain ranges, a snow slope
 * whose edge follows a sine, firs placed by a fixed-seed Random, then the title texts. The HUD and
 * snowflake pictures are computed per pixel from polar coordinates around the centre, with band
 * giving antialiased rings and strips. Their grey levels serve as masks or alpha.
 */
#include "Pictures.h"

#include "ImageWriters.h"
#include "Noise.h"
#include "Random.h"
#include "TextRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

Colour grey(float v)
{
    return {v, v, v};
}

// Height (0 = top, 1 = bottom of the picture) of a mountain ridge at x.
float ridge(float x, float base, float amplitude, float frequency, uint32_t seed)
{
    // The noise is sampled along a single row (y fixed at 0.5) without wrapping, so the ridge
    // varies only with x. Folding |n − 0.5|·2 turns mid values into valleys and extremes into
    // peaks: n = 0.9 gives peaks = 0.8, and the ridge sits amplitude·1.15 above base.
    float n = fractalNoise2(x * frequency, 0.5f, 0, 0, 5, 0.55f, seed);
    float peaks = std::fabs(n - 0.5f) * 2.0f;
    return base - amplitude * (0.35f + peaks);
}

void paintMountains(Picture& pic, float base, float amplitude, float frequency, const Colour& rock,
                    const Colour& snow, float haze, const Colour& hazeColour, uint32_t seed)
{
    const int w = pic.width(), h = pic.height();
    for (int x = 0; x < w; ++x) {
        float fx = static_cast<float>(x) / w;
        float top = ridge(fx, base, amplitude, frequency, seed);
        for (int y = 0; y < h; ++y) {
            float fy = static_cast<float>(y) / h;
            // Pixels above the ridge keep what was painted before, so a range painted later covers
            // the earlier one.
            if (fy < top)
                continue;
            // depth is 0 at the ridge and grows downward in units of amplitude, which pushes
            // rockiness up lower on the slope.
            float depth = (fy - top) / amplitude;
            // Snow on the tops, rock showing through further down.
            float streak = fractalNoise2(fx * 24.0f, fy * 24.0f, 0, 0, 4, 0.5f, seed + 7);
            float rockiness = smoothStep(0.45f, 0.8f, streak + 0.7f * depth);
            // Scaling rockiness by 0.7 stops the colour short of pure rock.
            Colour c = mix(snow, rock, rockiness * 0.7f);
            c = mix(c, hazeColour, haze);
            // Coverage ramps over one pixel below the ridge: a pixel 0.4 pixel below it gets 0.4,
            // which antialiases the skyline.
            float edge = std::clamp((fy - top) * h, 0.0f, 1.0f);
            pic.blend(x, y, c, edge);
        }
    }
}

// The crown widens from its apex at baseY − height down to baseY. fmod(t·4, 1) restarts every
// quarter, so the width drops back to 55% at each of four tiers. A 3-pixel trunk height/8 tall
// follows below baseY. height must be positive because t divides by it.
void paintFir(Picture& pic, int cx, int baseY, int height, const Colour& colour)
{
    for (int y = baseY - height; y <= baseY; ++y) {
        float t = static_cast<float>(y - (baseY - height)) / height;
        float tiers = 0.55f + 0.45f * std::fmod(t * 4.0f, 1.0f);
        float half = height * 0.32f * t * tiers;
        for (int x = static_cast<int>(cx - half - 1); x <= static_cast<int>(cx + half + 1); ++x) {
            // cover is 1 inside the half-width and falls to 0 within one pixel beyond it; the loop
            // runs a pixel past each side to reach that fringe.
            float cover = std::clamp(half - std::fabs(x - static_cast<float>(cx)) + 0.5f, 0.0f, 1.0f);
            pic.blend(x, y, colour, cover);
        }
    }
    for (int y = baseY; y < baseY + height / 8; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            pic.blend(x, y, {0.25f, 0.15f, 0.08f}, 1.0f);
}

// Stamps the outline at every offset within a disc of radius thickness, then draws the fill once
// on top, so the outline shows as a rim. Thickness 4 gives the 49 offsets with dx² + dy² ≤ 16.
void drawOutlinedText(TextRenderer& text, Picture& pic, const std::string& s, int x, int baseline, int size,
                      const Colour& fill, const Colour& outline, int thickness)
{
    for (int dy = -thickness; dy <= thickness; ++dy)
        for (int dx = -thickness; dx <= thickness; ++dx)
            if (dx * dx + dy * dy <= thickness * thickness)
                text.draw(pic, s, x + dx, baseline + dy, size, outline);
    text.draw(pic, s, x, baseline, size, fill);
}

} // namespace

void writeLoadScreen(const std::string& gameDir)
{
    const int size = 512;
    Picture pic(size, size, 3);
    for (int y = 0; y < size; ++y) {
        float t = static_cast<float>(y) / size;
        // The exponent 1.4 holds the upper sky deep blue for longer: at t = 0.3 the mix is 0.5^1.4
        // ≈ 0.38.
        Colour sky = mix({0.10f, 0.22f, 0.55f}, {0.75f, 0.85f, 0.97f}, std::pow(t / 0.6f, 1.4f));
        for (int x = 0; x < size; ++x)
            pic.set(x, y, sky);
    }
    const Colour haze{0.78f, 0.86f, 0.96f};
    // The far range (higher on the picture, more haze) is painted first, so the nearer and darker
    // one overlaps it.
    paintMountains(pic, 0.52f, 0.24f, 3.5f, {0.45f, 0.50f, 0.62f}, {0.93f, 0.95f, 1.0f}, 0.55f, haze, 11);
    paintMountains(pic, 0.64f, 0.20f, 2.2f, {0.32f, 0.34f, 0.42f}, {0.97f, 0.98f, 1.0f}, 0.25f, haze, 23);
    // The slope in front, white with soft blue shading.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float fx = static_cast<float>(x) / size, fy = static_cast<float>(y) / size;
            // The same sine curve, shifted 0.02 lower, sets the fir bases in the loop below.
            float slopeTop = 0.74f + 0.08f * std::sin(fx * 3.2f + 0.4f);
            if (fy < slopeTop)
                continue;
            float n = fractalNoise2(fx * 8.0f, fy * 8.0f, 0, 0, 4, 0.5f, 31);
            Colour snow = mix({0.80f, 0.86f, 0.97f}, {1.0f, 1.0f, 1.0f}, 0.5f + 0.5f * n);
            pic.blend(x, y, snow, std::clamp((fy - slopeTop) * size, 0.0f, 1.0f));
        }
    Random rng(77);
    for (int i = 0; i < 18; ++i) {
        int x = rng.below(size);
        float fx = static_cast<float>(x) / size;
        // Each base lies 0.02 of the height below the slope edge, plus 0 to 39 pixels, so every
        // tree stands on the snow.
        int base = static_cast<int>((0.76f + 0.08f * std::sin(fx * 3.2f + 0.4f)) * size) + rng.below(40);
        paintFir(pic, x, base, 30 + rng.below(40), {0.08f, 0.24f + rng.range(0.0f, 0.1f), 0.14f});
    }

    TextRenderer bold(dejaVuBoldPath());
    const std::string title = "KESTRUN";
    int titleSize = 92;
    // The title is centred by its measured width. A dark copy 6 pixels right and down is drawn
    // first, so the outlined title covers it and it shows as a shadow.
    int titleX = (size - bold.textWidth(title, titleSize)) / 2;
    bold.draw(pic, title, titleX + 6, 176, titleSize, {0.05f, 0.08f, 0.2f}, 0.5f);
    drawOutlinedText(bold, pic, title, titleX, 170, titleSize, {1.0f, 0.82f, 0.15f}, {0.55f, 0.10f, 0.05f}, 4);
    const std::string subtitle = "downhill on a cow";
    int subSize = 30;
    drawOutlinedText(bold, pic, subtitle, (size - bold.textWidth(subtitle, subSize)) / 2, 222, subSize,
                     {1.0f, 1.0f, 1.0f}, {0.1f, 0.2f, 0.45f}, 2);
    TextRenderer plain(dejaVuSansPath());
    const std::string hint = "loading the course ...";
    plain.draw(pic, hint, (size - plain.textWidth(hint, 20)) / 2, 490, 20, {0.15f, 0.25f, 0.5f});
    writeBmp(gameDir + "/data/textures/load_screen.bmp", pic);
}

namespace {

// Position of pixel (x, y) of a square picture as (u, v) in -0.5..0.5 with v
// pointing up, plus its distance from the centre and its angle (0 at the
// right, pi/2 at the top).
struct Polar {
    float u, v, r, angle;
};

Polar polarAt(int x, int y, int size)
{
    // Uses pixel centres, so in a 128 picture x = 0 maps to u ≈ −0.496 and the dial is symmetric
    // about the middle.
    float u = (x + 0.5f) / size - 0.5f, v = 0.5f - (y + 0.5f) / size;
    return {u, v, std::sqrt(u * u + v * v), std::atan2(v, u)};
}

// Soft 0..1 coverage of the band lo..hi (one pixel of smoothing).
float band(float value, float lo, float hi, float pixel)
{
    // The product of two one-pixel ramps: a value exactly at lo gives 0.5, and a value one pixel
    // inside both edges gives 1. With lo = −1 and a non-negative value it becomes a one-sided
    // "below hi" test.
    return std::clamp((value - lo) / pixel + 0.5f, 0.0f, 1.0f) * std::clamp((hi - value) / pixel + 0.5f, 0.0f, 1.0f);
}

// Ring radii as fractions of the picture width, measured from the centre.
constexpr float kArcInner = 0.30f, kArcOuter = 0.45f;

} // namespace

// Writes three 128-pixel dial pictures (the coloured arc, a mask of the upper half-ring, and a
// mask of track, rim and ticks), then a 64 × 256 gauge and its mask.
void writeHudPictures(const std::string& gameDir)
{
    const std::string dir = gameDir + "/data/textures/";
    const int size = 128;
    const float pixel = 1.0f / size;
    Picture colour(size, size, 3), overlay(size, size, 3), extra(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Polar p = polarAt(x, y, size);
            // Speed runs from the left end of the upper half-ring (angle pi)
            // clockwise to its right end: green, yellow, red.
            float along = std::clamp(1.0f - p.angle / kPi, 0.0f, 1.0f);
            // along from 0 to 0.5 blends green to yellow, and from 0.5 to 1 yellow to red. At
            // angle 3π/4, along = 0.25, which is half-way to yellow. Lower-half angles are
            // negative, so they clamp to 1 and come out red.
            Colour arc = along < 0.5f ? mix({0.1f, 0.9f, 0.2f}, {1.0f, 0.9f, 0.1f}, along * 2.0f)
                                      : mix({1.0f, 0.9f, 0.1f}, {1.0f, 0.15f, 0.05f}, (along - 0.5f) * 2.0f);
            float radial = (p.r - kArcInner) / (kArcOuter - kArcInner);
            // Brightness is full at mid-ring (sin π/2 = 1) and drops to 0.75 at both radii.
            arc = scale(arc, 0.75f + 0.25f * std::sin(std::clamp(radial, 0.0f, 1.0f) * kPi));
            // The colour reaches two pixels past each radius, so the mask's soft edges fall on arc
            // colour and not on the 0.92 grey.
            bool inBand = p.r >= kArcInner - 2 * pixel && p.r <= kArcOuter + 2 * pixel;
            colour.set(x, y, inBand ? arc : grey(0.92f));

            // upper is 1 above the horizontal centre line and 0 below it, with a one-pixel ramp,
            // which limits the mask to the top half-ring.
            float upper = std::clamp(p.v / pixel + 0.5f, 0.0f, 1.0f);
            overlay.set(x, y, grey(band(p.r, kArcInner, kArcOuter, pixel) * upper));

            // Always visible: a faint track of the arc, its rim and the ticks.
            float track = 0.22f * band(p.r, kArcInner, kArcOuter, pixel) * std::clamp(p.v / pixel + 0.5f, 0.0f, 1.0f);
            // A thin ring from 0.015 to 0.035 outside the outer radius.
            float rim = 0.9f * band(p.r, kArcOuter + 0.015f, kArcOuter + 0.035f, pixel);
            float tick = 0.0f;
            // Eight ticks at angles from π down to 0 in steps of π/7. across is the distance from
            // a tick's ray and ahead the distance along it, so each tick is a strip from 0.05
            // inside the outer radius out to 0.49. The end ticks (i = 0 and 7) are wider.
            for (int i = 0; i <= 7; ++i) {
                float a = kPi - kPi * i / 7.0f;
                float across = std::fabs(-std::sin(a) * p.u + std::cos(a) * p.v);
                float ahead = std::cos(a) * p.u + std::sin(a) * p.v;
                float width = (i % 7 == 0) ? 0.012f : 0.008f;
                tick = std::max(tick, band(across, -1.0f, width, pixel) * band(ahead, kArcOuter - 0.05f, 0.49f, pixel));
            }
            // The rim and ticks are cut to the upper half here; track already is.
            float alpha = std::max({track, rim * upper, tick * upper});
            extra.set(x, y, grey(alpha));
        }
    writeBmp(dir + "speed.bmp", colour);
    writeBmp(dir + "speed_o.bmp", overlay);
    writeBmp(dir + "speed_a.bmp", extra);

    // The energy gauge: a tube of ten segments (its red channel is also its
    // alpha), and the overlay whose lower half shows and upper half hides.
    const int gw = 64, gh = 256;
    Picture gauge(gw, gh, 3), gaugeMask(gw, gh, 3);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            float u = (x + 0.5f) / gw * 2.0f - 1.0f;  // -1..1 across
            float v = (y + 0.5f) / gh;                // 0 top .. 1 bottom
            // Inside where |u| < 0.82 and v lies between 0.02 and 0.98, each edge smoothed over
            // one pixel in its own units.
            float tube = band(std::fabs(u), -1.0f, 0.82f, 2.0f / gw) * band(v, 0.02f, 0.98f, 1.0f / gh);
            float shade = 0.72f + 0.28f * std::sqrt(std::max(0.0f, 1.0f - u * u * 1.3f));
            float highlight = std::exp(-std::pow((u + 0.35f) / 0.12f, 2.0f)) * 0.25f;
            // Ten segments over the height. gap drops to 0 over the first and last 6% of each,
            // which dims those rows to 0.35 and separates the cells.
            float segment = std::fmod(v * 10.0f, 1.0f);
            float gap = band(segment, 0.06f, 0.94f, 1.5f * 10.0f / gh);
            float value = tube * (0.35f + 0.65f * gap) * std::min(1.0f, shade + highlight);
            gauge.set(x, y, grey(value));
            // (v − 0.5)·gh/2 changes by 0.5 per row, so the mask steps from 0 to 1 at mid-height
            // over two rows.
            float show = std::clamp((v - 0.5f) * gh / 2.0f + 0.5f, 0.0f, 1.0f);
            gaugeMask.set(x, y, grey(show));
        }
    writeBmp(dir + "zzz.bmp", gauge);
    writeBmp(dir + "zzz_o.bmp", gaugeMask);
}

void writeSnowflake(const std::string& gameDir)
{
    const int size = 64;
    Picture pic(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Polar p = polarAt(x, y, size);
            // A Gaussian puff with sigma 0.16 of the width; near an edge midpoint (r ≈ 0.5) it is
            // exp(−4.9) ≈ 0.007.
            float puff = std::exp(-p.r * p.r / (2.0f * 0.16f * 0.16f));
            // x/8 spans exactly 8 cells across 64 pixels, which matches the period of 8, so the
            // grain tiles.
            float grain = fractalNoise2(x / 8.0f, y / 8.0f, 8, 8, 3, 0.5f, 91);
            float crystal = 0.0f;
            // Six arms at 60° steps. Each fades linearly from full at the centre to 0 at 0.42 and
            // extends 0.02 to each side of its axis.
            for (int arm = 0; arm < 6; ++arm) {
                float a = arm * kPi / 3.0f;
                float across = std::fabs(-std::sin(a) * p.u + std::cos(a) * p.v);
                float ahead = std::cos(a) * p.u + std::sin(a) * p.v;
                if (ahead > 0.0f && ahead < 0.42f)
                    crystal = std::max(crystal, band(across, -1.0f, 0.02f, 1.0f / size) * (1.0f - ahead / 0.42f));
            }
            float alpha = std::clamp(puff * (0.55f + 0.6f * grain) + 0.6f * crystal, 0.0f, 1.0f);
            pic.set(x, y, grey(alpha));
        }
    writeBmp(gameDir + "/data/textures/snowflake.bmp", pic);
}
