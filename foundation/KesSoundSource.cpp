/*
 * Wraps one OpenAL source that plays one sound buffer. init creates the source at the origin,
 * silent until play, and every other method does nothing to OpenAL while the source id is 0, so a
 * missing audio device just means no sound. The playing flag follows play, stop and pause calls,
 * not OpenAL's own state. release frees the source and the buffer it was given.
 */
#include "KesSoundSource.h"

#include <algorithm>

void KesSoundSource::init(const KesSoundBuffer& soundBuffer)
{
    playing = false;
    // Only the buffer id is kept, yet release deletes that buffer, so the source ends up owning
    // it.
    buffer = soundBuffer.getId();
    pitch = 1.0f;
    std::fill(position, position + 3, 0.0f);
    std::fill(velocity, velocity + 3, 0.0f);

    source = 0;  // stays 0 without an audio device: the source is then silent
    alGenSources(1, &source);
    if (source == 0)
        return;
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcefv(source, AL_POSITION, position);
    alSourcefv(source, AL_VELOCITY, velocity);
    alSourcei(source, AL_LOOPING, AL_FALSE);
}

void KesSoundSource::setLooping(bool looping)
{
    if (source != 0)
        alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void KesSoundSource::play()
{
    if (source != 0)
        alSourcePlay(source);
    // Set even when there is no source, so isPlaying reports the same sequence of calls with or
    // without a device.
    playing = true;
}

void KesSoundSource::stop()
{
    if (source != 0)
        alSourceStop(source);
    playing = false;
}

void KesSoundSource::pause()
{
    if (source != 0)
        alSourcePause(source);
    playing = false;
}

void KesSoundSource::setPitch(float p)
{
    if (!(p > 0.0f) || source == 0)  // NaN fails the test too
        return;
    alGetError();  // only this call's refusal may roll the pitch back
    float old = pitch;
    pitch = p;
    alSourcef(source, AL_PITCH, p);
    if (alGetError() != AL_NO_ERROR) {
        pitch = old;
        // OpenAL is given the old value again, so the source and getPitch still agree.
        alSourcef(source, AL_PITCH, old);
    }
}

void KesSoundSource::setGain(float g)
{
    if (source == 0)
        return;
    // For example, 1.5 is sent as 1.0 and -0.2 as 0.0.
    if (g < 0.0f)
        g = 0.0f;
    if (g > 1.0f)
        g = 1.0f;
    alSourcef(source, AL_GAIN, g);
}

void KesSoundSource::release()
{
    if (source != 0)
        alDeleteSources(1, &source);
    if (buffer != 0)
        alDeleteBuffers(1, &buffer);
    // Zeroing both ids makes a second release do nothing.
    source = 0;
    buffer = 0;
}
