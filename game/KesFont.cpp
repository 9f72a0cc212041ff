/*
 * Builds display lists over a 16 by 16 grid of glyph cells and draws queued text with them in two
 * blended passes. The constructors that take picture files load the textures and compile the lists
 * at once. The print forms and printButton only format text and append items to the queue, so they
 * need no GL state. render then draws the whole queue twice: the mask picture darkens the
 * background, and the glyph picture is added on top in each item's colour.
 */
#include "KesFont.h"

#include "KesTexture.h"

#include <GL/glew.h>

namespace {

const float kWhite[3] = {1.0f, 1.0f, 1.0f};

constexpr int kGridCells = 16;
constexpr int kGlyphCount = 256;
// Codes below 32 have no glyph. Empty lists are reserved in front of the
// glyphs so that such a code calls an empty list of our own instead of a
// list that someone else compiled just below the font.
constexpr int kFirstGlyphCode = 32;

// Mouse y grows downwards on a 600-high screen and is flipped to the bottom-left origin here. With
// x 100, size 10 and 5 characters, the right edge is 100 + 5*10*0.8 = 140. The comparisons are
// strict, so a mouse exactly on an edge is not over.
bool mouseOver(int mouseX, int mouseY, int x, int y, int size, int length)
{
    int mouseUp = 600 - mouseY;
    float rightEdge = x + length * size * KesFont::kAdvance;
    return mouseX > x && rightEdge > mouseX && mouseUp > y && mouseUp < y + size;
}

// Row 0 is the top row of the picture: row 0, column 1 spans s 1/16 to 2/16 and t 15/16 to 1. The
// translate is compiled into the list, so the next glyph of one glCallLists call starts kAdvance
// further right.
void compileGlyph(GLuint list, int row, int column)
{
    float left = column / 16.0f;
    float right = (column + 1) / 16.0f;
    float bottom = (15 - row) / 16.0f;
    float top = (16 - row) / 16.0f;
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(left, bottom);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(right, bottom);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(right, top);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(left, top);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();
    glTranslatef(KesFont::kAdvance, 0.0f, 0.0f);
    glEndList();
}

}  // namespace

// listBase stays 0, so render skips both passes and the destructor deletes nothing.
KesFont::KesFont() = default;

KesFont::KesFont(const char* glyphFile, const char* maskFile)
    : glyphTexture(std::make_unique<KesTexture>(glyphFile)), maskTexture(std::make_unique<KesTexture>(maskFile))
{
    buildGlyphs();
}

KesFont::KesFont(const char* glyphFile) : glyphTexture(std::make_unique<KesTexture>(glyphFile))
{
    buildGlyphs();
}

KesFont::~KesFont()
{
    // Frees the 32 reserved empty lists together with the 256 glyph lists, 288 in all.
    if (listBase != 0)
        glDeleteLists(listBase - kFirstGlyphCode, kFirstGlyphCode + kGlyphCount);
}

void KesFont::buildGlyphs()
{
    if (listBase != 0)
        glDeleteLists(listBase - kFirstGlyphCode, kFirstGlyphCode + kGlyphCount);
    listBase = 0;
    GLuint first = glGenLists(kFirstGlyphCode + kGlyphCount);
    // glGenLists returns 0 when it fails; listBase then stays 0 and nothing is drawn.
    if (first == 0)
        return;
    for (int code = 0; code < kFirstGlyphCode; ++code) {
        glNewList(first + code, GL_COMPILE);
        glEndList();
    }
    // Combined with glListBase(listBase - 32) in drawQueue, code c calls cell c - 32. For example,
    // code 65 calls cell 33, which is row 2, column 1.
    listBase = first + kFirstGlyphCode;
    for (int row = 0; row < kGridCells; ++row)
        for (int column = 0; column < kGridCells; ++column)
            compileGlyph(listBase + kGridCells * row + column, row, column);
}

void KesFont::clear()
{
    queue.clear();
}

void KesFont::queueText(int x, int y, int size, const float colour[3], const char* format, va_list args)
{
    // The text is formatted now, so the va_list is consumed before the caller's va_end.
    queue.push_back(std::make_unique<KesTextItem>(x, y, size, colour, formatText(format, args)));
}

void KesFont::print(int x, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    queueText(x, y, kDefaultSize, kWhite, format, args);
    va_end(args);
}

void KesFont::print(int x, int y, int size, const float colour[3], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    queueText(x, y, size, colour, format, args);
    va_end(args);
}

void KesFont::print(int x, int y, const float colour[3], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    queueText(x, y, kDefaultSize, colour, format, args);
    va_end(args);
}

void KesFont::print(int x, int y, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    queueText(x, y, size, kWhite, format, args);
    va_end(args);
}

bool KesFont::printButton(int mouseX, int mouseY, int x, int y, int size, int hoverSize, const float colour[3],
                          const float hoverColour[3], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);

    // The formatted length drives both the hit test and the hover offset.
    int length = static_cast<int>(text.size());
    bool over = mouseOver(mouseX, mouseY, x, y, size, length);
    if (over) {
        // A quarter of the width difference to the left, half the height
        // difference down, so the grown label stays roughly in place.
        int hoverX = x + (length * ((size - hoverSize) * 2)) / 10;
        int hoverY = y + (size - hoverSize) / 2;
        queue.push_back(std::make_unique<KesTextItem>(hoverX, hoverY, hoverSize, hoverColour, text));
    } else {
        queue.push_back(std::make_unique<KesTextItem>(x, y, size, colour, text));
    }
    return over;
}

void KesFont::drawQueue(bool withColour)
{
    // Each byte of the text becomes an offset from this base.
    glListBase(listBase - kFirstGlyphCode);
    for (const auto& item : queue) {
        if (withColour)
            glColor3fv(item->colour);
        // Every item starts from identity. A z of -12 lies within the orthographic depth range of
        // 0.1 to 100.
        glLoadIdentity();
        glTranslatef(static_cast<float>(item->x), static_cast<float>(item->y), -12.0f);
        glScalef(static_cast<float>(item->size), static_cast<float>(item->size), static_cast<float>(item->size));
        // The glyph lists advance 0.8 units each in the scaled frame, which is 0.8*size pixels.
        glCallLists(item->length, GL_UNSIGNED_BYTE, item->text.data());
    }
}

void KesFont::render()
{
    // Attributes and both matrices are restored at the end, so callers keep their own 3D state.
    glPushAttrib(GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 800.0, 0.0, 600.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);

    // All masks first, so no mask darkens a glyph of the same frame. A font
    // made without a mask picture has no mask pass.
    if (listBase != 0 && maskTexture) {
        // Multiplies the destination by the mask. GL_REPLACE and drawQueue(false) leave vertex
        // colour out of this pass.
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        maskTexture->bind();
        drawQueue(false);
    }
    if (listBase != 0 && glyphTexture) {
        glBlendFunc(GL_ONE, GL_ONE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glyphTexture->bind();
        drawQueue(true);
    }

    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
