/*
 * Wraps ALUT: initAudio and closeAudio open and close the audio device and context, and load asks
 * ALUT for a buffer made from a WAV file.
 */
#include "KesSoundBuffer.h"

#include "Platform.h"

#include <AL/alut.h>

bool KesSoundBuffer::initAudio()
{
    if (alutInit(nullptr, nullptr))
        return true;
    appendErrorLog("Error KesSoundBuffer::initAudio \n", "\tno audio device, playing without sound: %s\n",
                   alutGetErrorString(alutGetError()));
    return false;
}

void KesSoundBuffer::closeAudio()
{
    if (!alutExit())
        alutGetError();  // there was nothing open: forget the complaint
}

void KesSoundBuffer::load(const std::string& name)
{
    id = alutCreateBufferFromFile(nativePath(name).c_str());
}
