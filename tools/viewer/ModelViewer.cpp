// kes_model_viewer <game dir> <output dir>
// Renders every model of the game's data set, and the mount with its two
// riders, through the game's model drawing and writes one PNG per picture.

#include "ModelGallery.h"
#include "PngWriter.h"
#include "ViewerWindow.h"

#include <cstdio>
#include <string>

namespace {

const int kSize = 256;

bool writePicture(const std::string& path, const GalleryPicture& picture)
{
    return writePng(path, picture.width, picture.height, picture.rgb);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string outDir;
    if (const int exitStatus = startViewer(argc, argv, kSize, kSize, "Kestrun models", outDir)) {
        return exitStatus;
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
            if (!writePicture(path, gallery.render(ModelGallery::Pass::All, kSize))) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                status = 1;
            }
        }
        gallery.clearCopies();
        gallery.addFigure();
        if (!writePicture(outDir + "/model_figure.png", gallery.render(ModelGallery::Pass::All, kSize))) {
            status = 1;
        }
    }
    return status;
}
