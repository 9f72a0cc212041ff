// What a huge score file costs (not a test): reading it, the memory the
// process then holds, and the highscore screen's work per frame, beside a
// file of five entries. Run by hand:
//   <dir>/bin/bench_highscore
// The huge file is 10 MB of 1.16 million valid entries, as an outside tool
// or a damaged disk might leave it.

#include "KesFont.h"
#include "KesHighscore.h"
#include "KesScreens.h"
#include "TestSupport.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Resident and peak resident memory of the process in MB.
void readMemory(double& resident, double& peak)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kilobytes = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kilobytes)
            resident = kilobytes / 1024.0;
        else if (key == "VmHWM:" && status >> kilobytes)
            peak = kilobytes / 1024.0;
    }
}

void writeScoreFile(const char* path, int entries)
{
    FILE* file = std::fopen(path, "w");
    for (int i = 0; i < entries; ++i)
        std::fprintf(file, "%d\n%c%c%c%c\n", (i * 7919) % 1000, 'a' + i % 26, 'a' + i / 26 % 26, 'a' + i / 676 % 26,
                     'a' + i / 17576 % 26);
    std::fclose(file);
}

void measure(const char* label, int entries)
{
    writeScoreFile("score.txt", entries);
    double residentBefore = 0, peakBefore = 0;
    readMemory(residentBefore, peakBefore);
    const auto readStart = Clock::now();
    KesHighscore highscores("score.txt", false, 5);
    const double readMs = millisecondsSince(readStart);
    double resident = 0, peak = 0;
    readMemory(resident, peak);

    KesFont font;
    const int frames = 2000;
    const auto frameStart = Clock::now();
    for (int i = 0; i < frames; ++i) {
        font.clear();
        KesScreens::queueHighscores(font, 400, 300, highscores);
    }
    const double frameUs = millisecondsSince(frameStart) * 1000.0 / frames;
    long fileBytes = long(std::ifstream("score.txt", std::ios::ate | std::ios::binary).tellg());
    std::printf("%-6s %8d entries, %9ld bytes: read %8.1f ms, kept %5zu entries, RSS %6.1f MB (+%5.1f MB), "
                "peak %6.1f MB, screen %6.2f us/frame, placeOf(999) %d, placeOf(0) %d\n",
                label, entries, fileBytes, readMs, highscores.entries().size(), resident, resident - residentBefore,
                peak, frameUs, highscores.placeOf(999), highscores.placeOf(0));
}

}  // namespace

int main()
{
    ScratchDir scratch;
    measure("small", 5);
    measure("huge", 1160000);
    return 0;
}
