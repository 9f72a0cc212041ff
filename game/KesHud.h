#pragma once
// One player's head-up display: the energy gauge, the speed dial and, through
// the font's queue, the race clock (or the result), the speed and "km/h".
// The race rules feed it once per update; the race rendering draws it last
// in each view, in eye space of the view's perspective projection.

class KesFont;
class KesTextureList;

enum class HudState { Racing = 0, Won = 1, Lost = 2 };

class KesHud {
public:
    int secondsLeft;
    float gauge;     // energy, 100 when full
    float speed;
    float dial[4];   // rotation of the dial: (cos a, -sin a, sin a, cos a)
    HudState state;

    KesHud();
    ~KesHud();

    void init();
    void reset();

    // Stores the clock and the speed and adds the energy change. True when
    // the gauge fell below 0 (the player is knocked out); it is then set to
    // 0.1, so a later fall below 0 reports again.
    bool update(int secondsLeft, float gaugeChange, float speed);
    void setWon();
    void setLost();

    // The whole-window HUD, and that of one half of the split screen (upper:
    // player 2; lower: player 1). Both queue their texts on gHudFont.
    void draw();
    void drawSplit(bool upper);

    // The pure parts of drawing.
    static void dialFor(float speed, float out[4]);
    void gaugeColour(float out[3]) const;
    void queueTexts(KesFont& font) const;
    void queueSplitTexts(KesFont& font, bool upper) const;

private:
    void drawGraphics(float offsetX) const;
    struct TextLayout;
    void queueTextsAt(KesFont& font, const TextLayout& layout) const;
};

// Shared by all HUDs; set by loadHudTextures. An index of -1 draws untextured.
extern KesTextureList* gHudTextureList;
extern KesFont* gHudFont;
extern int gHudSpeedTexture;
extern int gHudSpeedOverlayTexture;
extern int gHudSpeedAlphaTexture;
extern int gHudGaugeTexture;
extern int gHudGaugeOverlayTexture;

// Keeps the list and the font and loads the five pictures of the dial and
// the gauge with clamp-to-edge wrapping (back to repeat afterwards).
void loadHudTextures(KesTextureList* textureList, KesFont* font);
