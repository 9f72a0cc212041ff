// kes_model_viewer <game dir> <output dir>
// Renders every model of the game's data set, and the mount with its two
// riders, through the game's model drawing and writes one PNG per picture.

#include "ModelGallery.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

const int kSize = 256;

bool writePng(const std::string& path, const GalleryPicture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, const_cast<png_bytep>(&picture.rgb[static_cast<size_t>(y) * picture.width * 3]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

std::string absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    char here[4096];
    return getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + path : path;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <game dir> <output dir>\n", argv[0]);
        return 2;
    }
    std::string outDir = absolute(argv[2]);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(kSize, kSize);
    glutCreateWindow("Kestrun models");
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "glewInit failed\n");
        return 1;
    }
    // The models name their files relative to the game directory.
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }

    int status = 0;
    {
        ModelGallery gallery;
        if (gallery.loadGameModels() != 0) {
            std::fprintf(stderr, "some models did not load; see err.txt\n");
            status = 1;
        }
        for (int m = 0; m < ModelGallery::ModelCount; ++m) {
            gallery.clearCopies();
            gallery.addCopy(m);
            std::string path = outDir + "/model_" + ModelGallery::kModelNames[m] + ".png";
            if (!writePng(path, gallery.render(ModelGallery::Pass::All, kSize))) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                status = 1;
            }
        }
        gallery.clearCopies();
        gallery.addFigure();
        if (!writePng(outDir + "/model_figure.png", gallery.render(ModelGallery::Pass::All, kSize))) {
            status = 1;
        }
    }
    return status;
}
