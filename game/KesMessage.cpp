/*
 * Builds a message from its start and end values. It splits the six colours into a start triple
 * and an end triple, and turns the duration from tenths of a second into microseconds.
 */
#include "KesMessage.h"

KesMessage::KesMessage() = default;

// Multiplying the tenths by 100000 gives microseconds, so 15 tenths becomes 1500000.
KesMessage::KesMessage(int startX, int endX, int startY, int endY, int startSize, int endSize,
                       const float colours[6], int64_t startTime, int64_t durationTenths, const std::string& text)
    : text(text), startX(startX), endX(endX), startY(startY), endY(endY), startSize(startSize), endSize(endSize),
      length(static_cast<int>(text.size())), duration(durationTenths * 100000), startTime(startTime)
{
    for (int i = 0; i < 3; ++i) {
        startColour[i] = colours[i];
        endColour[i] = colours[3 + i];
    }
}
