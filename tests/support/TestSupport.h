#pragma once
// Helpers shared by the test programs.

#include "PngWriter.h"  // writePng: RGB rows, top row first, as PNG

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

// A fresh temporary directory that becomes the working directory for the
// lifetime of the object (files such as "err.txt" land there); the previous
// working directory is restored and the directory removed afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
    std::string previous;
};

std::string readTextFile(const std::string& path);  // "" when missing
// The file's inode number (0 when missing): a file replaced by a rename gets
// a new one, one read or written in place keeps its own.
ino_t inodeOf(const std::string& path);
std::vector<uint8_t> readBinaryFile(const std::string& path);
void writeBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeTextFile(const std::string& path, const std::string& text);

// The generated default data set (the game's working directory).
std::string gameDataDir();

// Where tests leave pictures and logs for people to look at; created on demand.
std::string testOutputDir();

// Opens a hidden 800x600 GLUT window with GLEW initialised, once per
// process. Needs an X display (the test command runs under Xvfb).
void ensureGlContext();

// Reads the back buffer (or front, when front is true) and writes it as PNG.
bool saveFramebufferPng(const std::string& path, int width, int height, bool front = false);
