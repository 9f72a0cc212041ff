/*
 * Plays several textures of the shared texture list as the frames of one animated texture, and can
 * move that texture's texture matrix through a list of steps. setTextureList must be called before
 * either loader, which return null without a list. Frame indices are turned into GL names only at
 * bind time, through the same list. nextFrame moves the frame on at each bind. start and update
 * drive stepPos through a sequence over time, and applyTextureMatrix multiplies the steps reached
 * so far onto the texture matrix.
 */
#include "KesTextureAnimation.h"

#include "KesTexture.h"
#include "Platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>

KesTextureList* gAnimationTextureList = nullptr;

void setTextureList(KesTextureList* list) { gAnimationTextureList = list; }

KesTextureAnimation::KesTextureAnimation() { clear(); }

void KesTextureAnimation::clear()
{
    framePos = 0;
    currentSeq = 0;
    running = 0;
    elapsed = 0;
    stepPos = 0;
    hasTransform = false;
}

static GLuint glNameOfListEntry(unsigned int index)
{
    // An index past the list, or no list at all, gives GL name 0, so binding it leaves the unit
    // with no texture.
    if (!gAnimationTextureList || index >= gAnimationTextureList->size())
        return 0;
    const KesTexture* texture = (*gAnimationTextureList)[index];
    return texture ? texture->getGLName() : 0;
}

GLuint KesTextureAnimation::nextFrame()
{
    // The sum is taken in double and stored as float: the exact bind on
    // which a frame changes depends on this rounding.
    framePos = float(double(framePos) + 0.1);
    // With two frames, frame 0 shows while framePos is below about 1.0 and frame 1 while it is
    // below 2.0. Then framePos returns to 0, so each frame lasts about ten binds.
    if (double(frames.size()) <= framePos)
        framePos = 0;
    return currentTexture();
}

GLuint KesTextureAnimation::currentTexture() const
{
    size_t frame = size_t(framePos);
    // An empty frame list always gives 0.
    if (frame >= frames.size())
        return 0;
    return glNameOfListEntry(frames[frame]);
}

void KesTextureAnimation::applyTextureMatrix()
{
    glMatrixMode(GL_TEXTURE);
    // The steps are multiplied onto whatever the texture matrix already holds, so the caller
    // decides what they build on. Step s is applied whole once stepPos is at least s, so at
    // stepPos 0 step 0 already applies in full.
    for (size_t s = 0; double(s) <= stepPos; ++s) {
        if (s < translateSteps.size())
            glTranslatef(translateSteps[s][0], translateSteps[s][1], translateSteps[s][2]);
        if (s < rotateSteps.size())
            glRotatef(rotateSteps[s][0], rotateSteps[s][1], rotateSteps[s][2], rotateSteps[s][3]);
        if (s < scaleSteps.size())
            glScalef(scaleSteps[s][0], scaleSteps[s][1], scaleSteps[s][2]);
        if (s >= translateSteps.size() && s >= rotateSteps.size() && s >= scaleSteps.size())
            break;  // nothing further to apply
    }
    // The whole part is truncated, so a position below 0 has no partial
    // step (and never turns into a negative index).
    float fraction = stepPos - std::trunc(stepPos);
    if (fraction > 0) {
        // At stepPos 2.5, steps 0 to 2 are applied whole and step 3 at half. A rotation keeps its
        // axis and only has its angle scaled. A scale has its factors multiplied, so half of (1,
        // 1, 1) is (0.5, 0.5, 0.5).
        size_t k = size_t(std::ceil(stepPos));
        if (k < translateSteps.size())
            glTranslatef(fraction * translateSteps[k][0], fraction * translateSteps[k][1],
                         fraction * translateSteps[k][2]);
        if (k < rotateSteps.size())
            glRotatef(fraction * rotateSteps[k][0], rotateSteps[k][1], rotateSteps[k][2],
                      rotateSteps[k][3]);
        if (k < scaleSteps.size())
            glScalef(fraction * scaleSteps[k][0], fraction * scaleSteps[k][1],
                     fraction * scaleSteps[k][2]);
    }
    glMatrixMode(GL_MODELVIEW);
}

void KesTextureAnimation::start(int sequence)
{
    // A sequence number that was not loaded is ignored, and the animation keeps its current state.
    if (sequence >= 0 && size_t(sequence) < seqStart.size()) {
        currentSeq = sequence;
        running = 1;
        // stepPos is not reset here. The first update moves it to the sequence start.
        elapsed = 0;
    }
}

void KesTextureAnimation::update(float dt)
{
    if (!running || currentSeq < 0 || size_t(currentSeq) >= seqStart.size())
        return;
    elapsed += dt;
    float duration = seqDuration[currentSeq];
    // For example, a sequence with start 2, length 4 and duration 2 gives stepPos 2 + 4 * 0.25 = 3
    // at elapsed 0.5. Once elapsed passes 2, stepPos stays at 6 and the sequence stops running.
    if (elapsed > duration) {
        running = 0;
        stepPos = float(seqStart[currentSeq] + seqLength[currentSeq]);
    } else {
        stepPos = seqStart[currentSeq] + seqLength[currentSeq] * (elapsed / duration);
    }
}

// The texture of that name in the animation list, found or added.
static KesTexture* frameTexture(const char* name, int& index)
{
    // addTexture returns the entry that already has that name, or loads and appends one, so every
    // frame list that names a file uses the same texture.
    index = addTexture(name, gAnimationTextureList);
    return (*gAnimationTextureList)[size_t(index)];
}

KesTextureAnimation* loadTextureAnimation(const char* fileName)
{
    if (!fileName || !gAnimationTextureList)
        return nullptr;
    FILE* file = openFile(fileName, "r");
    if (!file)
        return nullptr;
    KesTextureAnimation* result = nullptr;
    char line[200];
    while (readTextLine(file, line, sizeof line)) {
        if (line[0] == '\0')
            continue;  // an empty line names no texture
        int index;
        KesTexture* texture = frameTexture(line, index);
        // Every texture in the file shares the animation of the first line. A texture that already
        // has an animation of its own keeps it, and its frame index is added to that one instead.
        if (!texture->animation)
            texture->animation = result ? result : new KesTextureAnimation();
        if (!result)
            result = texture->animation;
        // A file name listed twice adds that frame twice, so it shows for twice as long.
        texture->animation->frames.push_back(unsigned(index));
    }
    std::fclose(file);
    // A file with no non-empty line gives null.
    return result;
}

KesTextureAnimation* loadTextureTransforms(const char* fileName)
{
    if (!fileName || !gAnimationTextureList)
        return nullptr;
    FILE* file = openFile(fileName, "r");
    if (!file)
        return nullptr;
    char line[200];
    KesTextureAnimation* animation = nullptr;
    // Only the first non-empty line is read as a texture name. A texture without an animation gets
    // one whose single frame is itself.
    while (!animation && readTextLine(file, line, sizeof line)) {
        if (line[0] == '\0')
            continue;
        int index;
        KesTexture* texture = frameTexture(line, index);
        if (!texture->animation) {
            texture->animation = new KesTextureAnimation();
            texture->animation->frames.push_back(unsigned(index));
        }
        animation = texture->animation;
        animation->hasTransform = true;
    }
    // The other lines are "rot angle x y z", "trans x y z", "scale x y z", or "start length
    // duration" for a sequence. A line that matches none of them, or has too few numbers, is
    // skipped.
    while (animation && readTextLine(file, line, sizeof line)) {
        float v[4];
        int start, length;
        if (std::strncmp(line, "rot ", 4) == 0) {
            if (std::sscanf(line, "rot %f %f %f %f", &v[0], &v[1], &v[2], &v[3]) == 4)
                animation->rotateSteps.push_back({v[0], v[1], v[2], v[3]});
        } else if (std::strncmp(line, "trans", 5) == 0) {
            if (std::sscanf(line, "trans %f %f %f", &v[0], &v[1], &v[2]) == 3)
                animation->translateSteps.push_back({v[0], v[1], v[2]});
        } else if (std::strncmp(line, "scale ", 6) == 0) {
            if (std::sscanf(line, "scale %f %f %f", &v[0], &v[1], &v[2]) == 3)
                animation->scaleSteps.push_back({v[0], v[1], v[2]});
        } else if (std::sscanf(line, "%d %d %f", &start, &length, &v[0]) == 3) {
            // The three sequence vectors grow together, so one index reaches all three values in
            // start and update.
            animation->seqStart.push_back(start);
            animation->seqLength.push_back(length);
            animation->seqDuration.push_back(v[0]);
        }
    }
    std::fclose(file);
    return animation;
}
