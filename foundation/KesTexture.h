#pragma once
// OpenGL textures made from image files, the texture list every loader
// shares, and the global settings under which new textures are created.

#include "KesImage.h"

#include <cstdint>
#include <string>
#include <vector>

class KesTextureAnimation;

class KesTexture {
public:
    KesTextureAnimation* animation = nullptr;  // shared frame animation, not owned
    bool masked = false;
    GLuint glName = 0;                         // 0 while there is no GL texture
    char* name = nullptr;                      // lower-cased file name, owned
    std::string sourceFile;                    // the file load or loadBMPAlpha read, as named

    KesTexture();
    explicit KesTexture(const char* fileName);  // loads it; the result is dropped
    explicit KesTexture(const KesImage& image); // creates the GL texture, no name
    virtual ~KesTexture();
    KesTexture(const KesTexture&) = delete;
    KesTexture& operator=(const KesTexture&) = delete;

    // Chooses the reader by the last three characters of the name; 0 or 1.
    int load(const char* fileName);
    // Creates the GL texture from the image under the global settings and
    // leaves it bound. Every reader ends here; returns 0.
    virtual int createTexture(const KesImage& image);

    void bind();
    void resetTextureMatrix();
    GLuint getGLName() const;
    void release();

    // Readers: 0 when the texture was created, 1 (with "err.txt" lines) on
    // a failure. A TGA of an image type other than 1, 2, 9, 10 ends the
    // process with exit code 1.
    int loadBMP(const char* fileName);                           // 1/4/8/24 bit -> RGB
    int loadBMP(const char* colourFile, const char* maskFile);   // RGBA, alpha = mask red
    int loadBMPAlpha(const char* fileName);                      // 24 bit -> RGBA, A = R
    int loadTGA(const char* fileName);                           // types 1, 2, 9, 10
    int loadRGB(const char* fileName);                           // SGI
    int loadGIF(const char* fileName);                           // GIF87a, first image
    int loadJPG(const char* fileName);                           // marker report in "rep.txt"
    int loadBMPMasked(const char* colourFile, const char* maskFile);

    // Writes the pixels of one LZW string code (GIF decoding).
    static void emitGIFString(KesImage& image, int clearBits, int& nextCode, int& pixelCount,
                              uint16_t* prefix, uint16_t* suffix, int code,
                              const unsigned char* colourTable);
};

// The game's growable array of textures; a texture is known by its index.
// Entries are never removed; the list deletes them when it is destroyed.
class KesTextureList : public std::vector<KesTexture*> {
public:
    KesTextureList() = default;
    ~KesTextureList();
    KesTextureList(const KesTextureList&) = delete;
    KesTextureList& operator=(const KesTextureList&) = delete;
};

// Index of the texture loaded under that (lower-case) name, loading and
// appending it when there is none. Failed loads are appended too.
int addTexture(const char* fileName, KesTextureList* list);
// Always appends a texture read by loadBMPAlpha (no mipmaps); its index.
int addTextureAlpha(const char* fileName, KesTextureList* list);
// Loads another file into the first entry of that name; 0 when none.
int reloadTexture(const char* name, const char* newFileName, KesTextureList* list);
// A new clamp-to-edge, linear texture holding that area of the picture just
// rendered (the back buffer), then shows the picture. Not in any list.
GLuint copyScreenToTexture(int x, int y, int width, int height);
// A new GL texture, left bound, that clamps to its edge and filters
// linearly whatever the global settings: the form of screen copies and of
// the baked shadow textures. Its picture is for the caller to give.
GLuint createClampedLinearTexture();
// Binds the mask on the active unit so that the fragment keeps its colour
// and takes the mask's alpha, and switches the alpha test on: with the
// game's alpha function (equal to 0) only the pixels where the mask is
// black stay.
void beginAlphaMask(KesTexture& mask);

extern GLenum gTextureMagFilter;
extern GLenum gTextureMinFilter;
extern GLenum gTextureWrapS;
extern GLenum gTextureWrapT;
extern bool gTextureMipmaps;

void setTextureFilterNearest();
void setTextureFilterLinear();
void enableMipmaps();
void disableMipmaps();
void setTextureWrapRepeat();
void setTextureWrapMirroredRepeat();
void setTextureWrapClampToEdge();
void setTextureWrapClamp();
