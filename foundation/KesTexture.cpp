/*
 * Turns image files into OpenGL textures and keeps the global wrap, filter and mipmap settings
 * that createTexture reads when it makes each texture. load picks a reader by the file ending, and
 * every reader ends in createTexture. Textures live in a KesTextureList and are known by index.
 * addTexture loads a file only once per name, and reloadTexture swaps the file behind an index.
 * Helpers also copy the back buffer into a texture and set up an alpha-mask texture stage. A
 * texture that already exists keeps the parameters it was made with when the globals change later.
 */
#include "KesTexture.h"

#include "KesTextureAnimation.h"
#include "OwnedList.h"
#include "Platform.h"

#include <GL/glu.h>
#include <GL/freeglut.h>

#include <cctype>
#include <cstring>
#include <string>

// These defaults give repeating, unfiltered textures without mipmaps until a setter is called.
GLenum gTextureMagFilter = GL_NEAREST;
GLenum gTextureMinFilter = GL_NEAREST;
GLenum gTextureWrapS = GL_REPEAT;
GLenum gTextureWrapT = GL_REPEAT;
bool gTextureMipmaps = false;

void setTextureFilterNearest()
{
    gTextureMagFilter = GL_NEAREST;
    // Which minification filter is chosen depends on whether mipmaps are on, so this call changes
    // its meaning after enableMipmaps.
    gTextureMinFilter = gTextureMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
}

void setTextureFilterLinear()
{
    gTextureMagFilter = GL_LINEAR;
    gTextureMinFilter = gTextureMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}

void enableMipmaps()
{
    gTextureMipmaps = true;
    // GL_NEAREST becomes GL_NEAREST_MIPMAP_NEAREST, and any other current value becomes
    // GL_LINEAR_MIPMAP_LINEAR.
    gTextureMinFilter = gTextureMinFilter == GL_NEAREST ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

void disableMipmaps()
{
    gTextureMipmaps = false;
    // This is the reverse mapping. GL_NEAREST_MIPMAP_NEAREST goes back to GL_NEAREST, and anything
    // else becomes GL_LINEAR.
    gTextureMinFilter = gTextureMinFilter == GL_NEAREST_MIPMAP_NEAREST ? GL_NEAREST : GL_LINEAR;
}

static void setWrap(GLenum mode)
{
    gTextureWrapS = mode;
    gTextureWrapT = mode;
}

void setTextureWrapRepeat() { setWrap(GL_REPEAT); }
void setTextureWrapMirroredRepeat() { setWrap(GL_MIRRORED_REPEAT); }
void setTextureWrapClampToEdge() { setWrap(GL_CLAMP_TO_EDGE); }
void setTextureWrapClamp() { setWrap(GL_CLAMP); }

KesTexture::KesTexture() = default;

KesTexture::KesTexture(const char* fileName) { load(fileName); }

KesTexture::KesTexture(const KesImage& image) { createTexture(image); }

KesTexture::~KesTexture() { release(); }

static char* lowerCaseCopy(const char* text)
{
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    // The loop runs through the terminating zero, so the copy is terminated too. Bytes are cast to
    // unsigned char because tolower is undefined for negative values.
    for (size_t i = 0; i <= length; ++i)
        copy[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
    return copy;
}

int KesTexture::load(const char* fileName)
{
    if (!fileName) {
        appendErrorLog("Error KesTexture::load \n", "\tno filename\n");
        // Nothing has been released yet, so a texture already loaded stays as it was.
        return 1;
    }
    release();
    // release has just freed the previous name, and the new lower-cased copy is owned until the
    // next release.
    name = lowerCaseCopy(fileName);

    size_t length = std::strlen(fileName);
    // An ending needs three characters, so a name like "ab" is refused. The lower-cased name is
    // already stored at this point.
    if (length < 3) {
        appendErrorLog("Error KesTexture::load \n", "\tfile name too short: %s\n", fileName);
        return 1;
    }
    // The ending comes from the lower-cased copy, so "WALL.BMP" selects loadBMP, but the reader
    // still opens the name exactly as given.
    std::string ending(name + length - 3);
    sourceFile = fileName;
    if (ending == "bmp")
        return loadBMP(fileName);
    if (ending == "gif")
        return loadGIF(fileName);
    if (ending == "tga")
        return loadTGA(fileName);
    if (ending == "rgb" || ending == "sgi")
        return loadRGB(fileName);
    // Any other picture is expected as a TGA file of the same base name.
    std::string tgaName(fileName, length - 3);
    tgaName += "tga";
    sourceFile = tgaName;
    return loadTGA(tgaName.c_str());
}

int KesTexture::createTexture(const KesImage& image)
{
    // Any GL texture held before is replaced here without being deleted. load (through release)
    // and loadBMPMasked delete it first.
    glGenTextures(1, &glName);
    glBindTexture(GL_TEXTURE_2D, glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(gTextureWrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(gTextureWrapT));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(gTextureMagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(gTextureMinFilter));
    // Rows are packed: odd-width RGB and grey images would be read skewed
    // (and past the end of the pixels) with the default 4-byte alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // When mipmaps are on, GLU builds the whole chain from the image. Otherwise only level 0 is
    // uploaded, and the min filter must then be one that does not need mipmaps.
    if (gTextureMipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, image.components, image.width, image.height, image.format,
                          image.type, image.pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, image.components, image.width, image.height, 0, image.format,
                     image.type, image.pixels);
    // GL errors are not queried, so success is reported whenever a reader gets this far.
    return 0;
}

void KesTexture::bind()
{
    // An animated texture moves its animation on by one step at every bind, so the animation speed
    // follows the number of binds, not the time passed.
    if (animation)
        glBindTexture(GL_TEXTURE_2D, animation->nextFrame());
    else
        glBindTexture(GL_TEXTURE_2D, glName);
}

void KesTexture::resetTextureMatrix()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // The matrix mode is left at GL_MODELVIEW whatever it was before the call.
    glMatrixMode(GL_MODELVIEW);
}

GLuint KesTexture::getGLName() const { return glName; }

void KesTexture::release()
{
    // sourceFile and animation are left alone. The animation is shared and not owned.
    if (glName != 0) {
        glDeleteTextures(1, &glName);
        glName = 0;
    }
    delete[] name;
    name = nullptr;
}

int KesTexture::loadBMPMasked(const char* colourFile, const char* maskFile)
{
    // The GL texture is deleted, but name is kept, so the entry can still be found under its old
    // name.
    if (glName != 0) {
        glDeleteTextures(1, &glName);
        glName = 0;
    }
    GLenum wrapS = gTextureWrapS;
    GLenum wrapT = gTextureWrapT;
    // The masked pair is always built with repeat wrap and nearest filtering. The wrap globals are
    // then restored, but the filter globals are left at linear whatever they were before.
    setTextureWrapRepeat();
    setTextureFilterNearest();
    int result = loadBMP(colourFile, maskFile);
    setTextureFilterLinear();
    gTextureWrapS = wrapS;
    gTextureWrapT = wrapT;
    // This flag is set even when loading failed.
    masked = true;
    return result;
}

KesTextureList::~KesTextureList()
{
    deleteAll(*this);
}

int addTexture(const char* fileName, KesTextureList* list)
{
    // This is a linear search over every entry. Stored names are lower-case, so only a lower-case
    // fileName can match, and a mixed-case one loads a second copy.
    for (size_t i = 0; i < list->size(); ++i) {
        const KesTexture* texture = (*list)[i];
        if (texture && texture->name && fileName && std::strcmp(texture->name, fileName) == 0)
            return int(i);
    }
    int index = int(list->size());
    // The index is the size before the push, so it is the new entry's position. A failed load
    // still takes its slot.
    list->push_back(new KesTexture(fileName));
    return index;
}

int addTextureAlpha(const char* fileName, KesTextureList* list)
{
    int index = int(list->size());
    KesTexture* texture = new KesTexture();
    list->push_back(texture);
    bool mipmapsWereOn = gTextureMipmaps;
    // Mipmaps are turned off only for this load and then turned back on. enableMipmaps rebuilds
    // the min filter from the plain one, so GL_LINEAR_MIPMAP_LINEAR comes back as it was.
    if (mipmapsWereOn)
        disableMipmaps();
    texture->loadBMPAlpha(fileName);
    if (mipmapsWereOn)
        enableMipmaps();
    return index;
}

int reloadTexture(const char* name, const char* newFileName, KesTextureList* list)
{
    for (KesTexture* texture : *list)
        if (texture && texture->name && name && std::strcmp(texture->name, name) == 0)
            return texture->load(newFileName);
    return 0;
}

GLuint copyScreenToTexture(int x, int y, int width, int height)
{
    // Copy the picture just rendered while it is still in the back buffer:
    // after the swap its content is undefined.
    GLint readBuffer = GL_BACK;
    // The current read buffer is saved so it can be restored after the copy.
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    // createClampedLinearTexture leaves the new texture bound, which makes it the target of the
    // copy below.
    const GLuint texture = createClampedLinearTexture();
    // The copy is stored as RGB with no alpha. Width and height are passed straight to GL.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, x, y, width, height, 0);
    glReadBuffer(GLenum(readBuffer));
    // The swap comes after the copy, so the caller must not swap again for this frame.
    glutSwapBuffers();
    return texture;
}

GLuint createClampedLinearTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Only the name and its parameters exist so far. There is no image until the caller uploads or
    // copies one.
    return texture;
}

void beginAlphaMask(KesTexture& mask)
{
    glEnable(GL_TEXTURE_2D);
    mask.bind();
    // The combine mode takes the colour from the previous stage unchanged and the alpha only from
    // the mask texture. The alpha test then drops fragments by the mask's alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    // Texturing and the alpha test stay enabled after this call.
    glEnable(GL_ALPHA_TEST);
}
