#include "KesOggStream.h"

#include "Platform.h"

namespace {
// A fill gives up after this many decode errors in a row, so a broken
// stream cannot hold up the frame.
const int kMaxDecodeErrors = 32;

void clearError() { alGetError(); }
}  // namespace

const char* KesOggStream::errorText(int code)
{
    switch (code) {
    case OV_EREAD: return "Read from media.";
    case OV_EFAULT: return "Internal logic fault (bug or heap/stack corruption.";
    case OV_ENOTVORBIS: return "Not Vorbis data.";
    case OV_EBADHEADER: return "Invalid Vorbis header.";
    case OV_EVERSION: return "Vorbis version mismatch.";
    default: return "Unknown Ogg error.";
    }
}

void KesOggStream::open(const std::string& path)
{
    close();
    volume = 1.0f;
    FILE* opened = openFile(path, "rb");
    if (!opened)
        throw std::string("Could not open Ogg file.");
    int result = ov_open(opened, &oggFile, nullptr, 0);
    if (result < 0) {
        std::fclose(opened);
        oggFile = OggVorbis_File{};
        throw std::string("Could not open Ogg stream. ") + errorText(result);
    }
    file = opened;  // owned by the decoder from here on: ov_clear closes it
    info = ov_info(&oggFile, -1);
    comment = ov_comment(&oggFile, -1);
    format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

    // Left 0 without an audio device: the stream then stays silent.
    alGenBuffers(2, buffers);
    clearError();
    alGenSources(1, &source);
    clearError();
    if (source == 0)
        return;
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
}

void KesOggStream::close()
{
    if (!isOpen())
        return;
    if (isAudible()) {
        alSourceStop(source);
        unqueueAll();
        alDeleteSources(1, &source);
        clearError();
    }
    for (ALuint& buffer : buffers) {
        if (buffer != 0) {
            alDeleteBuffers(1, &buffer);
            clearError();
        }
        buffer = 0;
    }
    source = 0;
    ov_clear(&oggFile);
    oggFile = OggVorbis_File{};
    file = nullptr;
    info = nullptr;
    comment = nullptr;
}

void KesOggStream::setVolume(float v)
{
    if (v < 0.0f)
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    volume = v;
    if (isAudible())
        alSourcef(source, AL_GAIN, v);
}

bool KesOggStream::isPlaying() const
{
    if (!isAudible())
        return false;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool KesOggStream::start()
{
    if (isPlaying())
        return true;
    if (!isAudible())
        return true;
    // After a stall the played buffers are still queued on the stopped
    // source; they must come off before they can be filled again.
    alSourceStop(source);
    unqueueAll();
    int queued = 0;
    for (ALuint buffer : buffers) {
        if (!fillBuffer(buffer))
            break;
        alSourceQueueBuffers(source, 1, &buffer);
        clearError();
        ++queued;
    }
    if (queued > 0)
        alSourcePlay(source);
    return true;
}

bool KesOggStream::update()
{
    if (!isAudible())
        return true;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        clearError();
        if (buffer != 0 && fillBuffer(buffer)) {
            alSourceQueueBuffers(source, 1, &buffer);
            clearError();
        }
    }
    return true;
}

void KesOggStream::unqueueAll()
{
    if (!isAudible())
        return;
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (; queued > 0; --queued) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        clearError();
    }
}

// The largest fill that holds whole frames both of the decoded stream and
// of the OpenAL format (a 6-channel stream is sent as stereo).
size_t KesOggStream::wholeFrameCapacity() const
{
    size_t decodedFrame = size_t(info->channels) * 2;
    size_t sentFrame = format == AL_FORMAT_MONO16 ? 2 : 4;
    size_t frame = decodedFrame;
    while (frame % sentFrame != 0)
        frame += decodedFrame;
    return kFillBytes - kFillBytes % frame;
}

// Decodes 16-bit signed little-endian PCM until the block is full, starting
// the music again from the beginning at its end. Stops early on a stream
// that yields nothing even from its start, or keeps failing.
size_t KesOggStream::decode(char* block, size_t capacity)
{
    size_t size = 0;
    int errorsInARow = 0;
    bool rewoundWithoutData = false;
    while (size < capacity) {
        int section = 0;
        long n = ov_read(&oggFile, block + size, int(capacity - size), 0, 2, 1, &section);
        if (n > 0) {
            size += size_t(n);
            errorsInARow = 0;
            rewoundWithoutData = false;
        } else if (n < 0) {
            std::printf(" ogg error: %s\n", errorText(int(n)));
            if (++errorsInARow >= kMaxDecodeErrors)
                break;
        } else {
            if (rewoundWithoutData || ov_raw_seek(&oggFile, 0) != 0)
                break;
            rewoundWithoutData = true;
        }
    }
    return size;
}

bool KesOggStream::fillBuffer(ALuint target)
{
    char block[kFillBytes];
    size_t size = decode(block, wholeFrameCapacity());
    size -= size % (format == AL_FORMAT_MONO16 ? 2 : 4);
    if (size == 0)
        return false;
    alBufferData(target, format, block, ALsizei(size), ALsizei(info->rate));
    clearError();
    return true;
}

void KesOggStream::printInfo() const
{
    if (!isOpen())
        return;
    std::printf("version         %d\n", info->version);
    std::printf("channels        %d\n", info->channels);
    std::printf("rate (hz)       %ld\n", info->rate);
    std::printf("bitrate upper   %ld\n", info->bitrate_upper);
    std::printf("bitrate nominal %ld\n", info->bitrate_nominal);
    std::printf("bitrate lower   %ld\n", info->bitrate_lower);
    std::printf("bitrate window  %ld\n", info->bitrate_window);
    std::printf("\n");
    std::printf("vendor %s\n", comment->vendor ? comment->vendor : "");
    for (int i = 0; i < comment->comments; ++i)
        std::printf("   %s\n", comment->user_comments[i]);
}
