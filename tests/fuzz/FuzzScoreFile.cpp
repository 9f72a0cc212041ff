// A score file: read, ranked, and saved back.
#include "FuzzSupport.h"
#include "KesHighscore.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFuzzScratchDir();
    writeFuzzInput("score.txt", data, size);
    KesHighscore highscores("score.txt", false, 5);
    for (int score : {INT_MIN, -1, 0, 42, INT_MAX})
        highscores.placeOf(score);
    highscores.add(42, "fuzz");
    if (std::freopen("/dev/null", "w", stdout))  // save prints "SAVING"
        highscores.save();
    return 0;
}
