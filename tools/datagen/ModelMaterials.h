#pragma once
// The materials of the generated models. Models that use the same material
// take it from here, so the game's material library keeps one entry for it;
// names are the face-group names of the meshes.

#include "ModelScene.h"

class ModelMaterials {
public:
    // The cow.
    static ModelMaterial fur();
    static ModelMaterial muzzle();
    static ModelMaterial hoof();
    static ModelMaterial horn();  // also the orks' tusks
    // The riders.
    static ModelMaterial skin();
    static ModelMaterial cloth();   // rider 1
    static ModelMaterial tunic();   // rider 2: the same cloth texture, another tint
    static ModelMaterial eye();     // blinks: the first frame of the eye animation
    static ModelMaterial brass();
    // The beer.
    static ModelMaterial glass();
    static ModelMaterial label();
    static ModelMaterial cap();
    // Scenery.
    static ModelMaterial bark();    // tree trunk and roots
    static ModelMaterial leaves();  // masked in tree.mat
    static ModelMaterial stone();   // the column
    static ModelMaterial rock();    // the stone texture, darker
    static ModelMaterial mushroomCap();
    static ModelMaterial mushroomStem();
    static ModelMaterial wood();
    static ModelMaterial ghost();
};
