#include "Platform.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>

namespace {
std::string gErrorLogPath = "err.txt";
MicroClock gMicroClock = nullptr;

int64_t monotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
}  // namespace

std::string nativePath(const std::string& path)
{
    std::string mapped = path;
    std::replace(mapped.begin(), mapped.end(), '\\', '/');
    return mapped;
}

FILE* openFile(const std::string& path, const char* mode)
{
    return std::fopen(nativePath(path).c_str(), mode);
}

bool readTextLine(FILE* file, char* line, int size)
{
    if (!std::fgets(line, size, file))
        return false;
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n')
        line[--length] = '\0';
    if (length > 0 && line[length - 1] == '\r')
        line[--length] = '\0';
    return true;
}

void setErrorLogPath(const std::string& path) { gErrorLogPath = path; }

const std::string& errorLogPath() { return gErrorLogPath; }

void appendErrorText(const char* text)
{
    FILE* log = std::fopen(gErrorLogPath.c_str(), "a");
    if (!log)
        return;
    std::fputs(text, log);
    std::fclose(log);
}

void appendErrorLog(const char* headerLine, const char* detailFormat, ...)
{
    FILE* log = std::fopen(gErrorLogPath.c_str(), "a");
    if (!log)
        return;
    std::fputs(headerLine, log);
    va_list args;
    va_start(args, detailFormat);
    std::vfprintf(log, detailFormat, args);
    va_end(args);
    std::fclose(log);
}

void printProgress(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

int64_t microTimeFrom(int64_t seconds, int milliseconds)
{
    return seconds * 1000000 + int64_t(milliseconds) * 1000;
}

int64_t microTime()
{
    return gMicroClock ? gMicroClock() : monotonicMicros();
}

int currentSeconds()
{
    return int(std::time(nullptr));
}

void setMicroClock(MicroClock clock) { gMicroClock = clock; }
