#pragma once
// The animated on-screen messages of the races; each live message is queued
// on the font once per update and removed when its time is over.

#include "KesMessage.h"

#include <cstdint>
#include <memory>
#include <vector>

class KesFont;

class KesMessageList {
public:
    KesMessageList();
    ~KesMessageList();

    // Durations are in tenths of a second; the text is cut at 255 characters.
    void add(int startX, int endX, int startY, int endY, int startSize, int endSize, const float colours[6],
             int64_t durationTenths, const char* format, ...) __attribute__((format(printf, 10, 11)));
    void update(KesFont& font);

    std::vector<std::unique_ptr<KesMessage>> messages;  // in order of adding
};
