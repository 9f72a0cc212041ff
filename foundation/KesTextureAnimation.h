#pragma once
// Textures of the texture list played as the frames of one animated
// texture, with optional texture-matrix steps.

#include <GL/glew.h>

#include <array>
#include <vector>

class KesTextureList;

class KesTextureAnimation {
public:
    std::vector<unsigned int> frames;  // texture-list indices, in frame order
    float framePos;                    // current frame = frames[(int)framePos]
    std::vector<std::array<float, 3>> translateSteps;
    std::vector<std::array<float, 4>> rotateSteps;  // angle in degrees, x, y, z
    std::vector<std::array<float, 3>> scaleSteps;
    std::vector<int> seqStart;
    std::vector<int> seqLength;
    std::vector<float> seqDuration;
    int currentSeq;
    int running;
    float elapsed;
    float stepPos;
    bool hasTransform;

    KesTextureAnimation();
    void clear();

    // Moves on by 0.1 frame and returns the GL name of the current frame.
    GLuint nextFrame();
    // GL name of the current frame without moving on.
    GLuint currentTexture() const;
    // Multiplies the steps up to stepPos onto the texture matrix.
    void applyTextureMatrix();
    void start(int sequence);
    void update(float dt);
};

// The list in which frame lists find and add their textures.
extern KesTextureList* gAnimationTextureList;
void setTextureList(KesTextureList* list);

// Reads a frame list (one texture file per line); the animation of the first
// line, or null when the file cannot be opened.
KesTextureAnimation* loadTextureAnimation(const char* fileName);
// Reads texture-matrix steps and sequences for the texture on the first line.
KesTextureAnimation* loadTextureTransforms(const char* fileName);
