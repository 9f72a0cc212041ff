#include "Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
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

namespace {

// The file a path names after following its symbolic links (also a
// dangling one: the file it would create), so that a save replaces the
// file a link points to and the link stays.
std::string followLinks(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path file = path;
    std::error_code error;
    for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(file, error)); ++depth) {
        const fs::path target = fs::read_symlink(file, error);
        if (error)
            break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file.string();
}

std::string folderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// The rename is only durable once the folder that holds the name is synced.
// A file system that cannot sync a folder (EINVAL) has nothing to sync.
bool syncFolder(const std::string& path)
{
    const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return false;
    const bool synced = fsync(folder) == 0 || errno == EINVAL;
    const int error = errno;
    close(folder);
    errno = error;
    return synced;
}

// Fills an open file, flushes it and syncs it to the disk; errno is kept
// from the first step that fails.
bool writeAndSync(FILE* file, const std::function<bool(FILE*)>& write)
{
    errno = 0;
    return write(file) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

// The old file's permission bits (and, where we may, its group), so that a
// shared, group-writable file stays so after the save.
bool takeOldMode(FILE* file, const struct stat& old)
{
    if (fchown(fileno(file), uid_t(-1), old.st_gid) != 0)
        errno = 0;  // not a member of that group: the mode alone still helps
    return fchmod(fileno(file), old.st_mode & 07777) == 0;
}

// Where the folder refuses the temporary file but the file itself may be
// written, the file is rewritten in place: over the old bytes, then cut to
// the new length.
bool rewriteInPlace(const std::string& path, const std::function<bool(FILE*)>& write, std::string& reason)
{
    FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    bool written = writeAndSync(file, write);
    if (written) {
        const long length = std::ftell(file);
        written = length >= 0 && ftruncate(fileno(file), off_t(length)) == 0 && fsync(fileno(file)) == 0;
    }
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        reason = std::strerror(error != 0 ? error : EIO);
    return written;
}

bool folderRefusesButFileIsWritable(int error, const std::string& path)
{
    struct stat status;
    return (error == EACCES || error == EPERM) && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), W_OK) == 0;
}

}  // namespace

bool replaceFile(const std::string& givenPath, const std::function<bool(FILE*)>& write, std::string& reason)
{
    const std::string path = followLinks(givenPath);
    struct stat old;
    const bool hadFile = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        const int error = errno;
        if (folderRefusesButFileIsWritable(error, path))
            return rewriteInPlace(path, write, reason);
        reason = std::strerror(error);
        return false;
    }
    // The mode first, so that the sync takes it to the disk with the bytes.
    bool written = (!hadFile || takeOldMode(file, old)) && writeAndSync(file, write);
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (written) {
        if (syncFolder(path))
            return true;
        reason = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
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
