/*
 * Checks KesMessageList against a fake microsecond clock installed with setMicroClock. add stores
 * a start and end position, size and six-value colour (start RGB then end RGB), plus a duration in
 * tenths of a second. update interpolates each message by elapsed time, queues it on the font and
 * drops finished ones. Each test drives update through updateAt, which moves the clock and empties
 * the font queue first.
 */
#include "KesFont.h"
#include "KesMessageList.h"
#include "Platform.h"

#include <gtest/gtest.h>

namespace {

// Current fake time in microseconds, returned by fakeClock.
int64_t gNow = 0;
int64_t fakeClock() { return gNow; }

const float kGreyToGrey[6] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};

class MessageListTest : public testing::Test {
protected:
    void SetUp() override
    {
        gNow = 1000000000;
        setMicroClock(fakeClock);
    }
    // nullptr restores the normal clock, so later tests don't see the fake one.
    void TearDown() override { setMicroClock(nullptr); }

    // One update on a fresh queue; the items it queued.
    const std::vector<std::unique_ptr<KesTextItem>>& updateAt(int64_t time)
    {
        gNow = time;
        // Clearing first leaves only this update's items in the returned queue.
        font.clear();
        messages.update(font);
        return font.queue;
    }

    KesFont font;
    KesMessageList messages;
};

}  // namespace

TEST_F(MessageListTest, StartsAtTheStartValuesAndInterpolatesHalfway)
{
    int64_t added = gNow;
    // Duration 10 means 1,000,000 µs. Halfway, x goes 350→225, y 300→450, size 20→40, and each
    // colour component reaches 0.5.
    messages.add(350, 100, 300, 600, 20, 60, kGreyToGrey, 10, "+%d", 5);
    EXPECT_EQ(messages.messages[0]->duration, 1000000);

    const auto& first = updateAt(added);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->text, "+5");
    EXPECT_EQ(first[0]->x, 350);
    EXPECT_EQ(first[0]->y, 300);
    EXPECT_EQ(first[0]->size, 20);
    EXPECT_FLOAT_EQ(first[0]->colour[2], 1.0f);

    const auto& half = updateAt(added + 500000);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(half[0]->x, 225);
    EXPECT_EQ(half[0]->y, 450);
    EXPECT_EQ(half[0]->size, 40);
    for (float component : half[0]->colour)
        EXPECT_FLOAT_EQ(component, 0.5f);
}

// The size shrinks from 80 to 60. Every integer in between must appear, and none may fall outside
// that range.
TEST_F(MessageListTest, ShrinkingSizeReachesEveryValueButNeverPassesTheEnd)
{
    int64_t added = gNow;
    messages.add(0, 0, 0, 0, 80, 60, kGreyToGrey, 10, "GO");
    std::vector<bool> seen(81, false);
    // Steps of 997 µs sample most of the second, then 1 µs steps cover the final millisecond right
    // up to the end.
    for (int64_t elapsed = 0; elapsed < 1000000; elapsed += elapsed < 999000 ? 997 : 1) {
        const auto& items = updateAt(added + elapsed);
        ASSERT_EQ(items.size(), 1u) << elapsed;
        int size = items[0]->size;
        ASSERT_GE(size, 60) << elapsed;
        ASSERT_LE(size, 80) << elapsed;
        seen[size] = true;
    }
    for (int size = 60; size <= 80; ++size)
        EXPECT_TRUE(seen[size]) << size;
}

// A duration of 0 is removed without being drawn. A message ends when the elapsed time equals its
// duration (5 gives 500,000 µs), and the survivors keep their order.
TEST_F(MessageListTest, FinishedMessagesAreRemovedUndrawnAndTheRestKeepTheirOrder)
{
    int64_t added = gNow;
    messages.add(0, 0, 0, 0, 10, 10, kGreyToGrey, 0, "zero");
    messages.add(0, 0, 0, 0, 10, 10, kGreyToGrey, 20, "long A");
    messages.add(0, 0, 0, 0, 10, 10, kGreyToGrey, 5, "short 1");
    messages.add(0, 0, 0, 0, 10, 10, kGreyToGrey, 30, "long B");
    messages.add(0, 0, 0, 0, 10, 10, kGreyToGrey, 5, "short 2");

    const auto& start = updateAt(added);
    ASSERT_EQ(start.size(), 4u);  // duration 0 is never drawn
    EXPECT_EQ(messages.messages.size(), 4u);

    const auto& justBefore = updateAt(added + 499999);
    EXPECT_EQ(justBefore.size(), 4u);

    const auto& atEnd = updateAt(added + 500000);  // elapsed == duration
    ASSERT_EQ(atEnd.size(), 2u);
    EXPECT_EQ(atEnd[0]->text, "long A");
    EXPECT_EQ(atEnd[1]->text, "long B");
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0]->text, "long A");
    EXPECT_EQ(messages.messages[1]->text, "long B");

    updateAt(added + 3000000);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MessageListTest, TextIsFormattedOnceAndCutAt255)
{
    // The text is formatted once at add. Percent signs in the result stay literal, and a %300d
    // output is cut to 255 characters, all spaces.
    messages.add(0, 0, 0, 0, 10, 10, kGreyToGrey, 10, "%s", "100%s %n");
    messages.add(0, 0, 0, 0, 10, 10, kGreyToGrey, 10, "%300d", 7);
    const auto& items = updateAt(gNow);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text, "100%s %n");
    EXPECT_EQ(items[1]->length, 255);
    EXPECT_EQ(items[1]->text, std::string(255, ' '));
}
