#pragma once
// The start of a viewer program: its window and GL, and the game directory
// as the working directory.

#include <string>

// A double-buffered RGBA window with depth and stencil, GLEW, and then the
// game directory entered (the data set names its files relative to it).
// 0, or the program's exit status after a line on stderr.
int openViewerWindow(int& argc, char** argv, int width, int height, const char* title, const char* gameDir);

// The path against the working directory as it is now: output paths are
// taken before the game directory is entered.
std::string absolutePath(const std::string& path);
