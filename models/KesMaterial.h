#pragma once
// One material of a 3DS file, as kept in the game's shared material library:
// colours, percentages, type, wire thickness, three map slots, plus what the
// drawing needs (display list, attached mesh ranges, batch flag, mask).
// Colours are 0..1 floats; 16-bit values are unsigned.

#include <GL/glew.h>

#include <cstdint>
#include <vector>

class KesMesh;

class KesMaterial {
public:
    std::vector<KesMesh*> meshes;  // mesh of each attached range, not owned
    std::vector<int> ranges;       // range index within that mesh
    int id;                        // library entries only; -1 otherwise
    char name[20];
    float ambientcolor1[3];
    float ambientcolor2[3];
    float diffusecolor1[3];
    float diffusecolor2[3];
    float specularcolor1[3];
    float specularcolor2[3];
    uint16_t shininess;
    uint16_t shininess_strength;
    uint16_t transparency;
    uint16_t transparency_falloff;
    uint16_t reflect_blur;
    uint16_t material_type;
    uint16_t self_illumination;
    float wire_thickness;
    int tex1Batch;  // 1-based texture batch position; 0 = untextured
    uint16_t tex1_ammount;
    uint16_t tex1_map_option;
    float tex1_map_filtering_blur, tex1_scale_u, tex1_scale_v, tex1_offset_u, tex1_offset_v, tex1_map_rotation;
    int tex2Texture;
    uint16_t tex2_ammount;
    uint16_t tex2_map_option;
    float tex2_map_filtering_blur, tex2_scale_u, tex2_scale_v, tex2_offset_u, tex2_offset_v, tex2_map_rotation;
    int bumpTexture;
    uint16_t bump_ammount;
    uint16_t ammount_of_bump;
    uint16_t bump_map_option;
    float bump_map_filtering_blur, bump_scale_u, bump_scale_v, bump_offset_u, bump_offset_v, bump_map_rotation;
    GLuint displayList;
    bool batched;
    int maskTexture;
    bool hasMask;

    struct Fallback {};

    KesMaterial();                    // the reader's working material
    explicit KesMaterial(Fallback);   // "#" with defaults and a display list
    KesMaterial(const KesMaterial& other);  // a library entry: new id, no list, no mask
    KesMaterial& operator=(const KesMaterial&) = delete;
    ~KesMaterial();

    void setDefaults();
    void reset();
    void deleteList();
    void buildList();

    // Same name and every property exactly; ids, lists, display list, batch
    // flag and mask are not compared.
    bool equals(const KesMaterial& other) const;
    const char* getName() const { return name; }
    int getTex1Batch() const { return tex1Batch; }
    void addMeshRange(KesMesh* mesh, int range);
    // Also hands the mask to every mesh already attached.
    void setMaskTexture(int index);

    // Drawing (with the mesh range draws): the material's colours, then every
    // attached range for the copies of its model. One view, or a view of the
    // split screen.
    void draw();
    void draw(int view);
    // Cut-out draw for the texture batch: binds the model's buffers on both
    // texture units and draws only the placed copies of the view.
    void drawMasked(int view);

    void setNameChar(char c, int position);  // positions past 18 are ignored
    void setAmbientColor1(uint8_t r, uint8_t g, uint8_t b);
    void setAmbientColor2(uint8_t r, uint8_t g, uint8_t b);
    void setDiffuseColor1(uint8_t r, uint8_t g, uint8_t b);
    void setDiffuseColor2(uint8_t r, uint8_t g, uint8_t b);
    void setSpecularColor1(uint8_t r, uint8_t g, uint8_t b);
    void setSpecularColor2(uint8_t r, uint8_t g, uint8_t b);
    void setShininess(uint16_t v) { shininess = v; }
    void setShininessStrength(uint16_t v) { shininess_strength = v; }
    void setTransparency(uint16_t v) { transparency = v; }
    void setTransparencyFalloff(uint16_t v) { transparency_falloff = v; }
    void setReflectBlur(uint16_t v) { reflect_blur = v; }
    void setSelfIllumination(uint16_t v) { self_illumination = v; }
    void setMaterialType(uint16_t v) { material_type = v; }
    void setWireThickness(float v) { wire_thickness = v; }
    void setTex1Batch(int v) { tex1Batch = v; }
    void setTex2Texture(int v) { tex2Texture = v; }
    void setBumpTexture(int v) { bumpTexture = v; }
    void setTex1Amount(uint16_t v) { tex1_ammount = v; }
    void setTex2Amount(uint16_t v) { tex2_ammount = v; }
    void setBumpAmount(uint16_t v) { bump_ammount = v; }
    void setAmountOfBump(uint16_t v) { ammount_of_bump = v; }
    void setTex1MapOption(uint16_t v) { tex1_map_option = v; }
    void setTex2MapOption(uint16_t v) { tex2_map_option = v; }
    void setBumpMapOption(uint16_t v) { bump_map_option = v; }
    void setTex1FilteringBlur(float v) { tex1_map_filtering_blur = v; }
    void setTex1ScaleU(float v) { tex1_scale_u = v; }
    void setTex1ScaleV(float v) { tex1_scale_v = v; }
    void setTex1OffsetU(float v) { tex1_offset_u = v; }
    void setTex1OffsetV(float v) { tex1_offset_v = v; }
    void setTex1Rotation(float v) { tex1_map_rotation = v; }
    void setTex2FilteringBlur(float v) { tex2_map_filtering_blur = v; }
    void setTex2ScaleU(float v) { tex2_scale_u = v; }
    void setTex2ScaleV(float v) { tex2_scale_v = v; }
    void setTex2OffsetU(float v) { tex2_offset_u = v; }
    void setTex2OffsetV(float v) { tex2_offset_v = v; }
    void setTex2Rotation(float v) { tex2_map_rotation = v; }
    void setBumpFilteringBlur(float v) { bump_map_filtering_blur = v; }
    void setBumpScaleU(float v) { bump_scale_u = v; }
    void setBumpScaleV(float v) { bump_scale_v = v; }
    void setBumpOffsetU(float v) { bump_offset_u = v; }
    void setBumpOffsetV(float v) { bump_offset_v = v; }
    void setBumpRotation(float v) { bump_map_rotation = v; }

private:
    static int nextId;
    void copyProperties(const KesMaterial& other);
};

// Position of the first library entry equal to the material; otherwise a
// copy is appended and its position returned. The caller keeps its material.
int findOrAddMaterial(const KesMaterial* material, std::vector<KesMaterial*>& library);
