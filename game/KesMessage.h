#pragma once
// A short text that flies across the screen for a fixed time, changing
// position, size and colour linearly from its start to its end values.

#include <cstdint>
#include <string>

class KesMessage {
public:
    KesMessage();
    // colours: start red, green, blue, then end red, green, blue.
    KesMessage(int startX, int endX, int startY, int endY, int startSize, int endSize, const float colours[6],
               int64_t startTime, int64_t durationTenths, const std::string& text);

    std::string text;
    int startX = 0, endX = 0;
    int startY = 0, endY = 0;
    int startSize = 0, endSize = 0;
    int length = 0;
    float startColour[3] = {0.0f, 0.0f, 0.0f};
    float endColour[3] = {0.0f, 0.0f, 0.0f};
    int64_t duration = 0;   // microseconds
    int64_t startTime = 0;  // microTime when added
};
