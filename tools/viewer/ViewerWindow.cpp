#include "ViewerWindow.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

int openViewerWindow(int& argc, char** argv, int width, int height, const char* title, const char* gameDir)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(width, height);
    glutCreateWindow(title);
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "glewInit failed\n");
        return 1;
    }
    if (chdir(gameDir) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", gameDir);
        return 1;
    }
    return 0;
}

std::string absolutePath(const std::string& path)
{
    return std::filesystem::absolute(path).string();
}
