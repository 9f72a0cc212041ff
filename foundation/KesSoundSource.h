#pragma once
// One sound effect: an OpenAL source at the listener playing one buffer.
// A default-made source owns nothing; release, play and the setters are then
// harmless, so the game may release sources that loading never made.

#include "KesSoundBuffer.h"

#include <AL/al.h>

class KesSoundSource {
public:
    void init(const KesSoundBuffer& soundBuffer);
    void setLooping(bool looping);
    void play();
    void stop();
    void pause();
    // The record of the last play, not OpenAL's state: a finished one-shot
    // still reports true, so a caller that plays only when this is false
    // starts a source once.
    bool isPlaying() const { return playing; }
    // Ignores p unless p > 0; keeps the old pitch when OpenAL refuses p.
    void setPitch(float p);
    float getPitch() const { return pitch; }
    // Clamped to 0 .. 1; not stored.
    void setGain(float g);
    // Deletes the source, then its buffer.
    void release();

    ALuint buffer = 0;
    ALuint source = 0;
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float pitch = 1.0f;
    bool playing = false;
};
