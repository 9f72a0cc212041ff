#pragma once
// The start of a viewer program "<program> <game dir> <output dir>": its
// command line, its window and GL, and the game directory as the working
// directory.

#include <string>

// Checks the command line and takes the output directory as an absolute
// path (before the game directory is entered); opens a double-buffered RGBA
// window with depth and stencil, starts GLEW and enters the game directory
// (the data set names its files relative to it). 0 with outDir set, or the
// program's exit status after a line on stderr.
int startViewer(int& argc, char** argv, int width, int height, const char* title, std::string& outDir);
