#pragma once
// Endless background music: one OGG Vorbis file decoded into two OpenAL
// buffers that take turns on one source. Nothing runs in the background; the
// screens poll once per frame: if (!isPlaying()) start(); update();
// A default-made stream is closed: every call on it is harmless.

#include <AL/al.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <string>

class KesOggStream {
public:
    // Bytes of PCM decoded into a buffer per fill.
    static constexpr int kFillBytes = 65536;

    KesOggStream() = default;
    ~KesOggStream() { close(); }
    // One stream owns its file and OpenAL names.
    KesOggStream(const KesOggStream&) = delete;
    KesOggStream& operator=(const KesOggStream&) = delete;

    // Throws the message text as a std::string when the file is missing
    // ("Could not open Ogg file.") or not an OGG Vorbis stream
    // ("Could not open Ogg stream. " and the reason); the stream stays closed.
    void open(const std::string& path);
    void close();
    void setVolume(float v);
    float getVolume() const { return volume; }
    bool isPlaying() const;
    bool start();
    bool update();
    void unqueueAll();
    void printInfo() const;

    // The text for a libvorbisfile error code.
    static const char* errorText(int code);

    float volume = 1.0f;
    FILE* file = nullptr;
    OggVorbis_File oggFile{};
    vorbis_info* info = nullptr;
    vorbis_comment* comment = nullptr;
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
    ALenum format = 0;

private:
    bool fillBuffer(ALuint target);
    size_t decode(char* block, size_t capacity);
    size_t wholeFrameCapacity() const;
    bool isOpen() const { return file != nullptr; }
    bool isAudible() const { return source != 0; }
};
