/*
 * Checks KesFont's text queue without drawing anything: each print or printButton call formats its
 * text and appends one item, in call order, holding its text, length, position, size and colour,
 * and clear empties the queue. printButton also reports hover from the mouse, whose y counts down
 * from the top of a 600-pixel screen while the text band counts up. A hovered item takes the
 * larger size and the light colour and is shifted to grow around its place.
 */
#include "KesFont.h"

#include <gtest/gtest.h>

namespace {

const float kBlue[3] = {0.0f, 0.0f, 1.0f};
const float kLight[3] = {0.7f, 0.7f, 1.0f};

void expectColour(const KesTextItem& item, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(item.colour[0], r);
    EXPECT_FLOAT_EQ(item.colour[1], g);
    EXPECT_FLOAT_EQ(item.colour[2], b);
}

}  // namespace

TEST(FontQueue, PrintVariantsQueueInOrderWithTheirDefaults)
{
    KesFont font;
    const float red[3] = {1.0f, 0.0f, 0.0f};
    font.print(1, 2, "fps: %d", 60);
    font.print(3, 4, 30, red, "%s!", "big");
    font.print(5, 6, red, "c");
    font.print(7, 8, 40, "s");
    ASSERT_EQ(font.queue.size(), 4u);

    // With no size or colour given, the item falls back to size 10 and white.
    const KesTextItem& debug = *font.queue[0];
    EXPECT_EQ(debug.text, "fps: 60");
    EXPECT_EQ(debug.length, 7);
    EXPECT_EQ(debug.x, 1);
    EXPECT_EQ(debug.y, 2);
    EXPECT_EQ(debug.size, 10);
    expectColour(debug, 1, 1, 1);

    EXPECT_EQ(font.queue[1]->text, "big!");
    EXPECT_EQ(font.queue[1]->size, 30);
    expectColour(*font.queue[1], 1, 0, 0);
    EXPECT_EQ(font.queue[2]->size, 10);
    expectColour(*font.queue[2], 1, 0, 0);
    EXPECT_EQ(font.queue[3]->size, 40);
    expectColour(*font.queue[3], 1, 1, 1);

    font.clear();
    EXPECT_TRUE(font.queue.empty());
    font.render();  // no GL objects: nothing to draw, nothing touched
    font.print(0, 0, "again");
    EXPECT_EQ(font.queue.size(), 1u);
}

TEST(FontQueue, LongTextIsCutAt255)
{
    KesFont font;
    std::string longText(300, 'x');
    font.print(0, 0, "%s", longText.c_str());
    font.printButton(0, 0, 0, 0, 50, 60, kBlue, kLight, "%s", longText.c_str());
    for (const auto& item : font.queue) {
        EXPECT_EQ(item->length, 255);
        EXPECT_EQ(item->text, std::string(255, 'x'));
    }
}

TEST(FontQueue, ControlCodesAndPercentSignsAreKeptAsText)
{
    KesFont font;
    // The string goes in as an argument, so its %s and %n reach the item unformatted, and the
    // length of 9 counts the newline.
    font.print(0, 0, "%s", "50% %s%n\n");
    EXPECT_EQ(font.queue[0]->text, "50% %s%n\n");
    EXPECT_EQ(font.queue[0]->length, 9);
}

TEST(FontButton, HoverNeedsTheMouseStrictlyInsideTheText)
{
    // "Quit\n" at (320, 100), size 50: 5 characters (the newline counts),
    // right edge 320 + 5 * 50 * 0.8 = 520; band 100..150 measured upwards.
    struct Case { int mouseX; int mouseY; bool over; };
    const Case cases[] = {
        {321, 475, true},  {320, 475, false}, {519, 475, true}, {520, 475, false},
        {400, 500, false}, {400, 499, true},  {400, 450, false}, {400, 451, true},
    };
    for (const Case& c : cases) {
        KesFont font;
        bool over = font.printButton(c.mouseX, c.mouseY, 320, 100, 50, 60, kBlue, kLight, "Quit\n");
        EXPECT_EQ(over, c.over) << c.mouseX << "," << c.mouseY;
        EXPECT_EQ(font.queue[0]->size, c.over ? 60 : 50);
    }
}

TEST(FontButton, RightEdgeKeepsItsFraction)
{
    // 3 characters at size 7: right edge 16.8 past x.
    KesFont font;
    // Mouse y 594 is 6 up from the bottom, inside 0..7. Mouse x 16 lies left of 16.8 but 17 does
    // not, so the edge is not rounded.
    EXPECT_TRUE(font.printButton(16, 594, 0, 0, 7, 9, kBlue, kLight, "abc"));
    EXPECT_FALSE(font.printButton(17, 594, 0, 0, 7, 9, kBlue, kLight, "abc"));
}

TEST(FontButton, HoveredTextGrowsAroundItsPlace)
{
    KesFont font;
    EXPECT_TRUE(font.printButton(250, 75, 200, 500, 50, 60, kBlue, kLight, "Single Game"));
    const KesTextItem& hovered = *font.queue[0];
    // The 11 characters, growing from size 50 to 60, move left by 11 * 2 * -10 / 10 = -22 and down
    // by -10 / 2 = -5.
    EXPECT_EQ(hovered.x, 178);
    EXPECT_EQ(hovered.y, 495);
    EXPECT_EQ(hovered.size, 60);
    expectColour(hovered, 0.7f, 0.7f, 1.0f);

    // Shifts truncate toward zero: 3 * -6 / 10 = -1, -3 / 2 = -1.
    EXPECT_TRUE(font.printButton(5, 590, 0, 0, 17, 20, kBlue, kLight, "abc"));
    EXPECT_EQ(font.queue[1]->x, -1);
    EXPECT_EQ(font.queue[1]->y, -1);

    EXPECT_FALSE(font.printButton(0, 0, 200, 500, 50, 60, kBlue, kLight, "Single Game"));
    EXPECT_EQ(font.queue[2]->x, 200);
    EXPECT_EQ(font.queue[2]->y, 500);
    expectColour(*font.queue[2], 0, 0, 1);
}
