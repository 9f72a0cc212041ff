#pragma once
// The thin layer between the game and the operating system: built-in paths,
// the one clock, the "err.txt" log and progress lines on standard output.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Built-in paths were written for another platform and use "\" as well as
// "/" (".\\data\\sounds\\win.wav"). nativePath turns every "\" into "/" so
// the same strings open here; ".\\score.txt" becomes "./score.txt".
std::string nativePath(const std::string& path);

// fopen on the mapped path.
FILE* openFile(const std::string& path, const char* mode);

// Replaces the file at path (already mapped) through "<path>.tmp": write
// fills the temporary file, which is then flushed, synced to the disk,
// given the old file's mode and renamed over it, and the folder is synced,
// so a full disk, a failed write or a power cut leaves either the old file
// or the whole new one. A symbolic link is followed: the file it points to
// is replaced and the link stays. Where the folder refuses the temporary
// file but the file itself may be written, the file is rewritten in place.
// On failure the temporary file is removed and reason holds why (the
// system's error text); false.
bool replaceFile(const std::string& path, const std::function<bool(FILE*)>& write, std::string& reason);

// Keeps the graphics driver modules loaded until the process ends. The GL
// library unloads them at exit before LeakSanitizer looks, which leaves
// their allocations without a module name that a suppression could match.
void keepGraphicsDriversLoaded();

// Reads the next line of a text file into line (at most size - 1
// characters; a longer line comes in pieces) without its "\n" or "\r\n", so
// files written on either platform read alike. A last line without a newline
// keeps its last character. False at the end of the file.
bool readTextLine(FILE* file, char* line, int size);

// Appends one message to "err.txt" in the working directory: the header
// line exactly as given (e.g. "Error KesTexture::loadBMP \n"), then the
// detail line formatted from detailFormat (e.g. "\tfile not found: %s\n").
// Outside text (file names, names read from files) must only ever be passed
// as an argument, never as a format.
void appendErrorLog(const char* headerLine, const char* detailFormat, ...)
    __attribute__((format(printf, 2, 3)));

// Appends raw text to "err.txt" (for callers that write more than one line).
void appendErrorText(const char* text);

// The name of the error log; tests may point it elsewhere.
void setErrorLogPath(const std::string& path);
const std::string& errorLogPath();

// Prints a progress line to standard output and flushes it, so that a pipe
// sees loading progress as it happens.
void printProgress(const char* text);

// Microseconds as a signed 64-bit count. Read from a monotonic clock, so it
// never steps back when the wall clock is set.
int64_t microTime();

// seconds * 1000000 + milliseconds * 1000, in 64 bits.
int64_t microTimeFrom(int64_t seconds, int milliseconds);

// Whole seconds of the wall clock; seeds the random generator.
int currentSeconds();

// Test seam: replaces the clock behind microTime (nullptr restores it).
using MicroClock = int64_t (*)();
void setMicroClock(MicroClock clock);
