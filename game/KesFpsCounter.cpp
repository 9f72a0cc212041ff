#include "KesFpsCounter.h"

#include "Platform.h"

KesFpsCounter::KesFpsCounter() : lastTime(microTime()), frames(0), fps(0) {}

KesFpsCounter::~KesFpsCounter() {}

void KesFpsCounter::tick() { tick(microTime()); }

void KesFpsCounter::tick(int64_t now)
{
    frames += 1;
    // The frame that closes a window is counted in it.
    if (now - lastTime > 1000000) {
        lastTime = now;
        fps = frames;
        frames = 0;
    }
}
