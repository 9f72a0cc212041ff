/*
 * Implements the material record. Four tables of member pointers list the properties by kind, so
 * setting defaults, copying and comparing all walk the same lists, and a property entered in a
 * table takes part in all three. findOrAddMaterial looks for an equal material in the shared
 * library and appends a heap copy when none matches. Each copy takes the next id from nextId.
 * buildList compiles the first ambient, diffuse and specular colours and the shininess into a
 * display list, which deleteList frees, including on destruction.
 */
#include "KesMaterial.h"

#include "KesMesh.h"

#include <cstring>

// Only the copy constructor takes ids from this counter, so library entries are numbered 0, 1, 2 …
// in the order they were created.
int KesMaterial::nextId = 0;

namespace {

// Every property that takes part in copies and comparisons, by kind.
using Colour = float (KesMaterial::*)[3];
using Word = uint16_t KesMaterial::*;
using Real = float KesMaterial::*;
using Index = int KesMaterial::*;

const Colour kColours[] = {&KesMaterial::ambientcolor1,  &KesMaterial::ambientcolor2,
                           &KesMaterial::diffusecolor1,  &KesMaterial::diffusecolor2,
                           &KesMaterial::specularcolor1, &KesMaterial::specularcolor2};

const Word kWords[] = {&KesMaterial::shininess,       &KesMaterial::shininess_strength,
                       &KesMaterial::transparency,    &KesMaterial::transparency_falloff,
                       &KesMaterial::reflect_blur,    &KesMaterial::material_type,
                       &KesMaterial::self_illumination, &KesMaterial::tex1_ammount,
                       &KesMaterial::tex1_map_option, &KesMaterial::tex2_ammount,
                       &KesMaterial::tex2_map_option, &KesMaterial::bump_ammount,
                       &KesMaterial::ammount_of_bump, &KesMaterial::bump_map_option};

const Real kReals[] = {&KesMaterial::wire_thickness,
                       &KesMaterial::tex1_map_filtering_blur, &KesMaterial::tex1_scale_u,
                       &KesMaterial::tex1_scale_v, &KesMaterial::tex1_offset_u,
                       &KesMaterial::tex1_offset_v, &KesMaterial::tex1_map_rotation,
                       &KesMaterial::tex2_map_filtering_blur, &KesMaterial::tex2_scale_u,
                       &KesMaterial::tex2_scale_v, &KesMaterial::tex2_offset_u,
                       &KesMaterial::tex2_offset_v, &KesMaterial::tex2_map_rotation,
                       &KesMaterial::bump_map_filtering_blur, &KesMaterial::bump_scale_u,
                       &KesMaterial::bump_scale_v, &KesMaterial::bump_offset_u,
                       &KesMaterial::bump_offset_v, &KesMaterial::bump_map_rotation};

const Index kIndices[] = {&KesMaterial::tex1Batch, &KesMaterial::tex2Texture, &KesMaterial::bumpTexture};

void setColour(float out[3], float r, float g, float b)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
}

void setByteColour(float out[3], uint8_t r, uint8_t g, uint8_t b)
{
    // Example: 255 becomes 1.0 and 128 becomes about 0.502.
    setColour(out, r / 255.0f, g / 255.0f, b / 255.0f);
}

}  // namespace

KesMaterial::KesMaterial() : id(-1), maskTexture(0)
{
    setDefaults();
}

KesMaterial::KesMaterial(Fallback) : id(-1), maskTexture(0)
{
    setDefaults();
    name[0] = '#';
    buildList();
}

// setDefaults runs before the copy, so the display list is 0 and hasMask is false. batched is
// copied here because copyProperties leaves it out. meshes and ranges start empty.
KesMaterial::KesMaterial(const KesMaterial& other) : id(nextId++), maskTexture(0)
{
    setDefaults();
    copyProperties(other);
    batched = other.batched;
}

KesMaterial::~KesMaterial()
{
    deleteList();
}

void KesMaterial::copyProperties(const KesMaterial& other)
{
    // All 20 bytes are copied, terminator included.
    std::memcpy(name, other.name, sizeof name);
    for (Colour c : kColours)
        std::memcpy(this->*c, other.*c, sizeof(float[3]));
    for (Word w : kWords)
        this->*w = other.*w;
    for (Real r : kReals)
        this->*r = other.*r;
    for (Index i : kIndices)
        this->*i = other.*i;
}

void KesMaterial::setDefaults()
{
    batched = false;
    std::memset(name, 0, sizeof name);
    for (Colour c : kColours)
        setColour(this->*c, 0, 0, 0);
    // All colours were zeroed above, so only the first colour of each pair becomes white and the
    // second stays black.
    setColour(ambientcolor1, 1, 1, 1);
    setColour(diffusecolor1, 1, 1, 1);
    setColour(specularcolor1, 1, 1, 1);
    for (Word w : kWords)
        this->*w = 0;
    shininess = 20;
    for (Real r : kReals)
        this->*r = 0.0f;
    for (Index i : kIndices)
        this->*i = 0;
    hasMask = false;
    displayList = 0;
}

void KesMaterial::reset()
{
    setDefaults();
}

bool KesMaterial::equals(const KesMaterial& other) const
{
    // strcmp needs the terminator that setDefaults and setNameChar keep in place.
    if (std::strcmp(name, other.name) != 0)
        return false;
    for (Colour c : kColours)
        for (int i = 0; i < 3; ++i)
            if ((this->*c)[i] != (other.*c)[i])
                return false;
    for (Word w : kWords)
        if (this->*w != other.*w)
            return false;
    for (Real r : kReals)
        if (this->*r != other.*r)
            return false;
    for (Index i : kIndices)
        if (this->*i != other.*i)
            return false;
    return true;
}

void KesMaterial::deleteList()
{
    if (displayList != 0) {
        // 0 means no list is held. Resetting to 0 keeps a second deleteList, or the destructor,
        // from deleting the same list again.
        glDeleteLists(displayList, 1);
        displayList = 0;
    }
}

void KesMaterial::buildList()
{
    // Any old list is deleted first, so rebuilding does not leak a list name.
    deleteList();
    displayList = glGenLists(1);
    // An alpha of 1 is added because glMaterialfv reads four values for these colours.
    const float ambient[4] = {ambientcolor1[0], ambientcolor1[1], ambientcolor1[2], 1.0f};
    const float diffuse[4] = {diffusecolor1[0], diffusecolor1[1], diffusecolor1[2], 1.0f};
    const float specular[4] = {specularcolor1[0], specularcolor1[1], specularcolor1[2], 1.0f};
    glNewList(displayList, GL_COMPILE);
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMateriali(GL_FRONT, GL_SHININESS, GLint(shininess));
    glEndList();
}

void KesMaterial::addMeshRange(KesMesh* mesh, int range)
{
    meshes.push_back(mesh);
    ranges.push_back(range);
}

void KesMaterial::setMaskTexture(int index)
{
    // Meshes attached after this call do not receive the mask from here.
    maskTexture = index;
    hasMask = true;
    for (KesMesh* mesh : meshes)
        mesh->setMaskTexture(index);
}

void KesMaterial::setNameChar(char c, int position)
{
    if (position >= 0 && position < int(sizeof name) - 1)
        name[position] = c;
}

void KesMaterial::setAmbientColor1(uint8_t r, uint8_t g, uint8_t b) { setByteColour(ambientcolor1, r, g, b); }
void KesMaterial::setAmbientColor2(uint8_t r, uint8_t g, uint8_t b) { setByteColour(ambientcolor2, r, g, b); }
void KesMaterial::setDiffuseColor1(uint8_t r, uint8_t g, uint8_t b) { setByteColour(diffusecolor1, r, g, b); }
void KesMaterial::setDiffuseColor2(uint8_t r, uint8_t g, uint8_t b) { setByteColour(diffusecolor2, r, g, b); }
void KesMaterial::setSpecularColor1(uint8_t r, uint8_t g, uint8_t b) { setByteColour(specularcolor1, r, g, b); }
void KesMaterial::setSpecularColor2(uint8_t r, uint8_t g, uint8_t b) { setByteColour(specularcolor2, r, g, b); }

int findOrAddMaterial(const KesMaterial* material, std::vector<KesMaterial*>& library)
{
    // The search is linear and the first equal entry wins.
    for (size_t i = 0; i < library.size(); ++i)
        if (library[i]->equals(*material))
            return int(i);
    // The library holds the new heap copy as a raw pointer, and this function never frees it.
    // Example: with an empty library the copy lands at position 0 and 0 is returned.
    library.push_back(new KesMaterial(*material));
    return int(library.size()) - 1;
}
