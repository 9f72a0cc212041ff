#include "Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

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

bool replaceFile(const std::string& path, const std::function<bool(FILE*)>& write, std::string& reason)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    // errno is kept from the first step that fails.
    errno = 0;
    bool written = write(file) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (written)
        return true;
    reason = std::strerror(error != 0 ? error : EIO);
    std::remove(temporary.c_str());
    return false;
}

namespace {
int pinDriverModule(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") || std::strstr(name, "libLLVM")))
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
}  // namespace

void keepGraphicsDriversLoaded()
{
    dl_iterate_phdr(pinDriverModule, nullptr);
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
