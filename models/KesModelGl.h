#pragma once
// The GL work of loading a model, behind one seam: textures, material
// display lists and the vertex-buffer upload. The game uses the real GL
// forms; tests swap in forms that need no context, so reading and assembly
// run headless.

class KesMaterial;
class KesObject;
class KesTextureList;

struct KesModelGlOps {
    int (*addTexture)(const char* path, KesTextureList* list);
    int (*addTextureAlpha)(const char* path, KesTextureList* list);
    void (*buildList)(KesMaterial* material);
    // Sees the model's client arrays just before they are freed.
    void (*uploadBuffers)(KesObject* model);
};

const KesModelGlOps& modelGlOps();
// nullptr restores the GL forms.
void setModelGlOps(const KesModelGlOps* ops);
