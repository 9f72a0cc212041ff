#pragma once
// A draw batch of one untextured material. Texture batches derive from it
// and leave the material null.

class KesMaterial;

class KesMaterialBatch {
public:
    KesMaterial* material;  // not owned; null = nothing to draw

    KesMaterialBatch();
    explicit KesMaterialBatch(KesMaterial* batchMaterial);

    void clear();
    void setMaterial(KesMaterial* batchMaterial);

    // The material's one-view draw; with a view, its split-screen draw.
    void draw();
    void draw(int view);
};
