/*
 * Builds each named material fresh on every call through make. make derives the ambient colour
 * from the diffuse one and sets a common white specular, so each material only picks colour,
 * texture and highlight. Most textured materials keep a white diffuse. Tunic and rock reuse the
 * cloth and stone textures under a coloured diffuse.
 */
#include "ModelMaterials.h"

#include "ModelTextures.h"

namespace {

// Ambient a little darker than diffuse, a faint white highlight.
ModelMaterial make(const char* name, Rgb diffuse, const char* texture = "", uint16_t shininess = 20,
                   uint16_t strength = 10)
{
    // Shininess 20 and strength 10 apply when a caller gives none, as for muzzle, cloth, tunic,
    // both mushroom parts and ghost.
    ModelMaterial m;
    m.name = name;
    m.diffuse = diffuse;
    // The channels are promoted to int, so nothing overflows and the result truncates: muzzle's
    // 232, 150, 160 gives 139, 90, 96.
    m.ambient = {static_cast<uint8_t>(diffuse.r * 3 / 5), static_cast<uint8_t>(diffuse.g * 3 / 5),
                 static_cast<uint8_t>(diffuse.b * 3 / 5)};
    m.specular = {230, 230, 230};
    m.shininess = shininess;
    m.shininessStrength = strength;
    // The default empty texture is what the plain-coloured materials such as muzzle, hoof and cap
    // pass.
    m.texture = texture;
    return m;
}

}  // namespace

ModelMaterial ModelMaterials::fur() { return make("fur", {255, 255, 255}, modeltex::kFur, 10, 5); }
ModelMaterial ModelMaterials::muzzle() { return make("muzzle", {232, 150, 160}); }
ModelMaterial ModelMaterials::hoof() { return make("hoof", {50, 38, 30}, "", 40, 30); }
ModelMaterial ModelMaterials::horn() { return make("horn", {255, 255, 255}, modeltex::kHorn, 50, 40); }
ModelMaterial ModelMaterials::skin() { return make("skin", {255, 255, 255}, modeltex::kSkin, 15, 10); }
ModelMaterial ModelMaterials::cloth() { return make("cloth", {255, 255, 255}, modeltex::kCloth); }
ModelMaterial ModelMaterials::tunic() { return make("tunic", {150, 220, 150}, modeltex::kCloth); }
ModelMaterial ModelMaterials::eye() { return make("eye", {255, 255, 255}, modeltex::kEye, 80, 60); }
ModelMaterial ModelMaterials::brass() { return make("brass", {220, 170, 60}, "", 80, 90); }
ModelMaterial ModelMaterials::glass() { return make("glass", {255, 255, 255}, modeltex::kGlass, 90, 90); }
ModelMaterial ModelMaterials::label() { return make("label", {255, 255, 255}, modeltex::kLabel, 30, 20); }
ModelMaterial ModelMaterials::cap() { return make("crown_cap", {200, 40, 30}, "", 70, 80); }
ModelMaterial ModelMaterials::bark() { return make("bark", {255, 255, 255}, modeltex::kBark, 5, 0); }
ModelMaterial ModelMaterials::leaves() { return make("leaves", {255, 255, 255}, modeltex::kLeaves, 5, 0); }
ModelMaterial ModelMaterials::stone() { return make("stone", {255, 255, 255}, modeltex::kStone, 10, 5); }
ModelMaterial ModelMaterials::rock() { return make("rock", {170, 165, 160}, modeltex::kStone, 10, 5); }
ModelMaterial ModelMaterials::mushroomCap() { return make("mushroom_cap", {255, 255, 255}, modeltex::kMushroom); }
ModelMaterial ModelMaterials::mushroomStem() { return make("mushroom_stem", {240, 232, 210}); }
ModelMaterial ModelMaterials::wood() { return make("wood", {255, 255, 255}, modeltex::kWood, 10, 5); }
ModelMaterial ModelMaterials::ghost() { return make("ghost", {200, 220, 255}); }
