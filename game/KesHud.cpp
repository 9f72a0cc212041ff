/*
 * Draws one rider's race HUD: a gauge bar tinted and scrolled by the gauge value, a speed dial
 * whose overlay turns with the speed through four multitexture combiner units, and queued texts
 * for the clock or result and the speed. loadHudTextures must run first, since it fills the shared
 * texture list, font and texture indices; until then every unit binds texture 0 and no text is
 * queued. Each frame update takes the seconds left, a gauge change and the speed and reports a
 * knockout, while setWon and setLost turn the clock row into a result. draw serves the whole
 * window, drawSplit one half; they differ only in x offset and text layout.
 */
#include "KesHud.h"

#include "KesFont.h"
#include "KesTexture.h"

#include <GL/glew.h>

#include <climits>
#include <cmath>

// Set only by loadHudTextures; a null list or an index of -1 makes bindHudTexture unbind, so the
// quads are drawn without a picture.
KesTextureList* gHudTextureList = nullptr;
KesFont* gHudFont = nullptr;
int gHudSpeedTexture = -1;
int gHudSpeedOverlayTexture = -1;
int gHudSpeedAlphaTexture = -1;
int gHudGaugeTexture = -1;
int gHudGaugeOverlayTexture = -1;

namespace {

const float kGreen[3] = {0.0f, 1.0f, 0.0f};
const float kYellow[3] = {1.0f, 1.0f, 0.0f};
const float kRed[3] = {1.0f, 0.0f, 0.0f};
const float kBlack[3] = {0.0f, 0.0f, 0.0f};
const float kBlue[3] = {0.0f, 0.0f, 1.0f};

constexpr float kFullGauge = 100.0f;
// Where update puts a gauge that fell below zero.
constexpr float kKnockedOutGauge = 0.1f;

// Where the HUD sits in eye space: the whole-window view puts it at the
// lower right; the split views are twice as wide, so it moves further right.
constexpr float kFullOffsetX = 6.1f;
constexpr float kSplitOffsetX = 13.0f;
constexpr float kOffsetY = -4.3f;
constexpr float kOffsetZ = -13.0f;

void copyColour(float out[3], const float colour[3])
{
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
}

// The speed as the dial's number: truncated toward zero; a value no int can
// hold (never reached in a race) is pinned instead of overflowing.
int speedShown(float speed)
{
    if (std::isnan(speed))
        return 0;
    // float(INT_MAX) rounds up to 2147483648, so this test catches every float that int() could
    // not hold.
    if (speed >= float(INT_MAX))
        return INT_MAX;
    if (speed <= float(INT_MIN))
        return INT_MIN;
    return int(speed);
}

void bindHudTexture(int index)
{
    // An index outside the list, or an empty slot, unbinds as well.
    if (gHudTextureList && index >= 0 && index < int(gHudTextureList->size()) && (*gHudTextureList)[index])
        (*gHudTextureList)[index]->bind();
    else
        glBindTexture(GL_TEXTURE_2D, 0);
}

void setCombine(GLenum rgbFunction, GLenum rgbSource, GLenum alphaFunction, GLenum alphaSource0)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, rgbFunction);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, rgbSource);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alphaFunction);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, alphaSource0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
}

// Colour from the previous stage, alpha from the texture.
void setColourFromPreviousAlphaFromTexture()
{
    setCombine(GL_REPLACE, GL_PREVIOUS, GL_REPLACE, GL_TEXTURE);
}

void useUnit(GLenum unit, int texture, GLint mode)
{
    glActiveTexture(unit);
    glEnable(GL_TEXTURE_2D);
    bindHudTexture(texture);
    // Mode 0 leaves the unit's environment as it is, for a combiner the caller sets right after.
    if (mode != 0)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

// The gauge overlay's t range slides down by gauge / 200: a full gauge shows
// the overlay's lower half, an empty one its upper half.
void drawGaugeQuad(float gauge)
{
    // Example: gauge 50 gives slide 0.25, so unit 0's t runs from 0.75 at the top edge to 0.25 at
    // the bottom.
    const float slide = gauge / 200.0f;
    glBegin(GL_QUADS);
    glMultiTexCoord2f(GL_TEXTURE1, 1.0f, 1.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 1.0f, 1.0f - slide);
    glVertex3f(0.8f, 9.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 0.0f, 1.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 1.0f - slide);
    glVertex3f(-0.7f, 9.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 0.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 0.5f - slide);
    glVertex3f(-0.7f, 2.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE1, 1.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 1.0f, 0.5f - slide);
    glVertex3f(0.8f, 2.0f, 0.0f);
    glEnd();
}

void dialVertex(float s, float t, const float d[4], float x, float y)
{
    // Unit 1 reads the overlay turned about the picture's centre.
    const float turnedS = 0.5f - d[0] * (s - 0.5f) - d[2] * (t - 0.5f);
    const float turnedT = 0.5f - d[1] * (s - 0.5f) - d[3] * (t - 0.5f);
    glMultiTexCoord2f(GL_TEXTURE0, s, t);
    glMultiTexCoord2f(GL_TEXTURE1, turnedS, turnedT);
    glMultiTexCoord2f(GL_TEXTURE2, s, t);
    glMultiTexCoord2f(GL_TEXTURE3, s, t);
    glVertex3f(x, y, 0.0f);
}

void drawDialQuad(const float dial[4])
{
    glBegin(GL_QUADS);
    dialVertex(0.0f, 0.0f, dial, -1.4f, -1.0f);
    dialVertex(1.0f, 0.0f, dial, 1.0f, -1.0f);
    dialVertex(1.0f, 1.0f, dial, 1.0f, 1.4f);
    dialVertex(0.0f, 1.0f, dial, -1.4f, 1.4f);
    glEnd();
}

}  // namespace

// Window positions and font sizes of one HUD's texts; the result text uses resultX with the
// clock's row and size.
struct KesHud::TextLayout {
    int resultX, clockX, clockY, clockSize;
    int speedX, speedY, speedSize;
    int unitX, unitY, unitSize;
};

KesHud::KesHud()
{
    init();
}

KesHud::~KesHud() {}

void KesHud::init()
{
    // Full gauge, dial at speed zero, 60 seconds until the first update overwrites it.
    secondsLeft = 60;
    gauge = kFullGauge;
    speed = 0.0f;
    dialFor(0.0f, dial);
    state = HudState::Racing;
}

void KesHud::reset()
{
    init();
}

bool KesHud::update(int newSecondsLeft, float gaugeChange, float newSpeed)
{
    secondsLeft = newSecondsLeft;
    speed = newSpeed;
    gauge += gaugeChange;
    dialFor(speed, dial);
    // Only a value below zero knocks out, and exactly 0 keeps racing. The reset to
    // kKnockedOutGauge means a later call reports again only after the gauge falls below zero once
    // more.
    if (gauge < 0.0f) {
        gauge = kKnockedOutGauge;
        return true;
    }
    return false;
}

void KesHud::setWon()
{
    state = HudState::Won;
}

void KesHud::setLost()
{
    state = HudState::Lost;
}

// Speed 0 is a full turn (no rotation), the top speed of 70 half a turn.
void KesHud::dialFor(float speed, float out[4])
{
    // The angle runs from 2π down to π: speed 35 gives 1.5π and d = {0,1,-1,0}.
    const double angle = 6.2831853 - double(speed) * 3.14159265 / 70.0;
    out[0] = float(std::cos(angle));
    out[1] = float(-std::sin(angle));
    out[2] = float(std::sin(angle));
    out[3] = float(std::cos(angle));
}

void KesHud::gaugeColour(float out[3]) const
{
    // A value on a boundary takes the lower colour: 50 is yellow, 25 is red.
    if (gauge > 50.0f)
        copyColour(out, kGreen);
    else if (gauge > 25.0f)
        copyColour(out, kYellow);
    else
        copyColour(out, kRed);
}

void KesHud::draw()
{
    drawGraphics(kFullOffsetX);
    if (gHudFont)
        queueTexts(*gHudFont);
}

void KesHud::drawSplit(bool upper)
{
    drawGraphics(kSplitOffsetX);
    if (gHudFont)
        queueSplitTexts(*gHudFont, upper);
}

void KesHud::queueTexts(KesFont& font) const
{
    queueTextsAt(font, {120, 300, 500, 80, 705, 60, 30, 705, 43, 15});
}

// The texts are drawn at the end of the frame over the whole window, so the
// halves use whole-window positions.
void KesHud::queueSplitTexts(KesFont& font, bool upper) const
{
    // The upper half's three rows sit 300 higher in y than the lower half's.
    const int up = upper ? 300 : 0;
    queueTextsAt(font, {300, 300, 250 + up, 40, 738, 37 + up, 17, 738, 20 + up, 12});
}

void KesHud::queueTextsAt(KesFont& font, const TextLayout& at) const
{
    // Won or Lost replaces the clock; a negative count leaves that place empty.
    if (state == HudState::Won) {
        font.print(at.resultX, at.clockY, at.clockSize, kGreen, "You win!");
    } else if (state == HudState::Lost) {
        font.print(at.resultX, at.clockY, at.clockSize, kBlack, "You Loose!");
    } else if (secondsLeft >= 0) {
        const float* colour = secondsLeft > 10 ? kBlue : kRed;
        // Example: 75 seconds prints "01:15" in blue; 10 seconds or fewer print in red.
        font.print(at.clockX, at.clockY, at.clockSize, colour, "%2.02d:%2.02d", secondsLeft / 60, secondsLeft % 60);
    }
    // Speed and unit print in every state.
    font.print(at.speedX, at.speedY, at.speedSize, kYellow, "%d", speedShown(speed));
    font.print(at.unitX, at.unitY, at.unitSize, kYellow, "km/h");
}

void KesHud::drawGraphics(float offsetX) const
{
    glDisable(GL_DEPTH_TEST);
    // The caller's modelview is discarded, so the HUD sits at a fixed eye-space place whatever the
    // camera does.
    glLoadIdentity();
    glTranslatef(offsetX, kOffsetY, kOffsetZ);
    glDisable(GL_LIGHTING);

    float colour[3];
    gaugeColour(colour);
    // The primary colour is what GL_PREVIOUS gives on unit 0, so the gauge colour enters both
    // quads.
    glColor3fv(colour);

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Gauge: colour = gauge colour x picture, alpha = scrolled overlay x picture.
    glActiveTexture(GL_TEXTURE0);
    bindHudTexture(gHudGaugeOverlayTexture);
    setColourFromPreviousAlphaFromTexture();
    useUnit(GL_TEXTURE1, gHudGaugeTexture, GL_MODULATE);
    drawGaugeQuad(gauge);

    // Dial: colour = speed picture; alpha = overlay x turned overlay + the
    // always-visible speed alpha. Unit 0 keeps its combine setting.
    glActiveTexture(GL_TEXTURE0);
    // Unit 0 keeps the gauge's combine, so its alpha is the unturned overlay, which unit 1 then
    // multiplies by the turned one.
    bindHudTexture(gHudSpeedOverlayTexture);
    useUnit(GL_TEXTURE1, gHudSpeedOverlayTexture, GL_MODULATE);
    useUnit(GL_TEXTURE2, gHudSpeedAlphaTexture, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_ADD);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    useUnit(GL_TEXTURE3, gHudSpeedTexture, 0);
    setCombine(GL_REPLACE, GL_TEXTURE, GL_REPLACE, GL_PREVIOUS);
    drawDialQuad(dial);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Texturing ends on units 3 to 1 and unit 0 goes back to modulate, so later single-texture
    // drawing is not combined with the HUD units; lighting stays off.
    for (GLenum unit : {GL_TEXTURE3, GL_TEXTURE2, GL_TEXTURE1}) {
        glActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void loadHudTextures(KesTextureList* textureList, KesFont* font)
{
    gHudTextureList = textureList;
    gHudFont = font;
    // The five HUD pictures are added between the two wrap calls; textures added afterwards get
    // repeat again.
    setTextureWrapClampToEdge();
    gHudSpeedTexture = addTexture("data/textures/speed.bmp", textureList);
    gHudSpeedOverlayTexture = addTextureAlpha("data/textures/speed_o.bmp", textureList);
    gHudSpeedAlphaTexture = addTextureAlpha("data/textures/speed_a.bmp", textureList);
    gHudGaugeTexture = addTextureAlpha("data/textures/zzz.bmp", textureList);
    gHudGaugeOverlayTexture = addTextureAlpha("data/textures/zzz_o.bmp", textureList);
    setTextureWrapRepeat();
}
