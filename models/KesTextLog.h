#pragma once
// A diagnostic text file ("3ds.txt", "materials.txt"). Writing to a log that
// could not be opened does nothing: the logs never stop a load.

#include <cstdio>

class KesTextLog {
public:
    KesTextLog(const char* path, const char* mode);
    ~KesTextLog();
    KesTextLog(const KesTextLog&) = delete;
    KesTextLog& operator=(const KesTextLog&) = delete;

    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void writeBytes(const char* bytes, int count);  // raw, NUL bytes included

private:
    FILE* file;
};
