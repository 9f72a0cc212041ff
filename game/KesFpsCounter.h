#pragma once
#include <cstdint>

// Counts frames over windows of a little more than one second.
class KesFpsCounter {
public:
    KesFpsCounter();
    ~KesFpsCounter();

    void tick();             // counts one frame at microTime()
    void tick(int64_t now);  // the same at a given time
    int getFps() const { return fps; }

    int64_t lastTime;  // microTime at which the current window began
    int frames;        // frames counted in the current window
    int fps;           // frames of the last completed window
};
