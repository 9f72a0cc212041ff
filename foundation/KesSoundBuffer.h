#pragma once
// A sound effect loaded from a WAV file into one OpenAL buffer.

#include <AL/al.h>

#include <string>

class KesSoundBuffer {
public:
    // Opens the audio device through ALUT. Without a device (no sound card)
    // it writes one message to "err.txt" and returns false; the game then
    // runs silent, since every sound and music call does nothing without it.
    static bool initAudio();
    // Closes the context and the device that initAudio opened (nothing when
    // it opened none), so that the device is shut down properly at the end:
    // a capture to a file gets its finished header.
    static void closeAudio();

    // Loads a WAV file (built-in paths may use "\"). A file that cannot be
    // read leaves the id 0: a source bound to it plays nothing.
    void load(const std::string& name);
    ALuint getId() const { return id; }

    ALuint id = 0;
};
