/*
 * Keeps the flying messages and turns each live one into a text item on the font's queue. add
 * formats the text, stamps it with microTime and appends it. update runs once per frame: it
 * interpolates each unfinished message by the fraction of its duration that has passed and queues
 * the result. It then drops every message whose time is over, so messages are queued in the order
 * they were added.
 */
#include "KesMessageList.h"

#include "KesFont.h"
#include "Platform.h"

#include <algorithm>
#include <cstdarg>

namespace {

// Mixes with the weights m and t and truncates toward zero: from 100 to 200 at t 0.25 gives 25 +
// 50 = 125.
int lerpTruncated(int from, int to, float m, float t)
{
    return static_cast<int>(from * m + to * t);
}

}  // namespace

KesMessageList::KesMessageList() = default;
KesMessageList::~KesMessageList() = default;

void KesMessageList::add(int startX, int endX, int startY, int endY, int startSize, int endSize,
                         const float colours[6], int64_t durationTenths, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    messages.push_back(std::make_unique<KesMessage>(startX, endX, startY, endY, startSize, endSize, colours,
                                                    microTime(), durationTenths, text));
}

void KesMessageList::update(KesFont& font)
{
    int64_t now = microTime();
    auto finished = [now](const std::unique_ptr<KesMessage>& message) {
        // A message with duration 0 counts as finished once now reaches its start time, so the
        // division below never divides by zero.
        return now - message->startTime >= message->duration;
    };
    for (const auto& message : messages) {
        if (finished(message))
            continue;
        // t runs from 0 at the start to just under 1; a 1 s message that is 0.4 s old has t 0.4
        // and m 0.6.
        float t = static_cast<float>(now - message->startTime) / static_cast<float>(message->duration);
        float m = 1.0f - t;
        float colour[3];
        for (int i = 0; i < 3; ++i)
            colour[i] = m * message->startColour[i] + t * message->endColour[i];
        font.queue.push_back(std::make_unique<KesTextItem>(lerpTruncated(message->startX, message->endX, m, t),
                                                           lerpTruncated(message->startY, message->endY, m, t),
                                                           lerpTruncated(message->startSize, message->endSize, m, t),
                                                           colour, message->text));
    }
    // Removal uses the same now as the loop above, so in one update a message is either queued or
    // removed, never both.
    messages.erase(std::remove_if(messages.begin(), messages.end(), finished), messages.end());
}
