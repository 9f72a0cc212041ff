/*
 * Starts a viewer program by checking its two arguments, opening the GLUT window, starting GLEW
 * and changing into the game directory.
 */
#include "ViewerWindow.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

int startViewer(int& argc, char** argv, int width, int height, const char* title, std::string& outDir)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <game dir> <output dir>\n", argv[0]);
        return 2;
    }
    // Made absolute before the chdir below, so a relative output directory still names the place
    // it named at start-up.
    outDir = std::filesystem::absolute(argv[2]).string();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(width, height);
    glutCreateWindow(title);
    // glewInit needs the GL context that the window creation just made current.
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "glewInit failed\n");
        return 1;
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }
    return 0;
}
