/*
 * Owns a stdio file opened in the constructor and closed in the destructor; formatted and raw
 * writes go through only when the open succeeded, and raw writes skip counts below 1.
 */
#include "KesTextLog.h"

#include <cstdarg>

KesTextLog::KesTextLog(const char* path, const char* mode) : file(std::fopen(path, mode)) {}

KesTextLog::~KesTextLog()
{
    if (file)
        std::fclose(file);
}

void KesTextLog::write(const char* format, ...)
{
    if (!file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
}

void KesTextLog::writeBytes(const char* bytes, int count)
{
    if (file && count > 0)
        std::fwrite(bytes, 1, size_t(count), file);
}
