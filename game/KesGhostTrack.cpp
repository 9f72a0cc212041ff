#include "KesGhostTrack.h"

#include "KesTransform.h"
#include "Platform.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Lines are read in pieces of at most 199 characters; a recorder line is
// well below that for any position on a course.
constexpr int kPieceSize = 200;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File open(const std::string& path, const char* mode)
{
    if (path.empty())
        return nullptr;
    return File(openFile(path, mode));
}

// Appends value as "%f " writes it in the "C" locale. Numbers are formatted
// without the C library so that a locale set by anyone else in the process
// cannot turn the decimal point into a comma.
void appendNumber(std::string& line, float value)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, double(value), std::chars_format::fixed, 6);
    line.append(text, result.ec == std::errc() ? result.ptr : text);
    line += ' ';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One number as the C library's float scan would take it ("C" locale):
// an optional sign, then a decimal number, "inf", "infinity" or "nan".
// Values beyond float become infinities, as the scan makes them. False when
// there is no number, or one beyond even double (no real track has those).
bool scanNumber(const char*& at, const char* end, float& value)
{
    while (at < end && isBlank(*at))
        ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    if (at >= end || *at == '+' || *at == '-')
        return false;
    double number = 0.0;
    auto result = std::from_chars(at, end, number, std::chars_format::general);
    if (result.ptr == at || result.ec != std::errc())
        return false;
    at = result.ptr;
    if (negative)
        number = -number;
    if (std::isfinite(number) && std::fabs(number) > double(FLT_MAX))
        number = number > 0.0 ? HUGE_VAL : -HUGE_VAL;
    value = float(number);
    return true;
}

// The 17 numbers of one piece, or false when it does not hold that many.
bool scanRecord(const char* piece, float out[KesGhostTrack::kRecordSize])
{
    const char* at = piece;
    const char* end = piece + std::strlen(piece);
    for (int i = 0; i < KesGhostTrack::kRecordSize; ++i)
        if (!scanNumber(at, end, out[i]))
            return false;
    return true;
}

bool isBlankPiece(const char* piece)
{
    for (; *piece; ++piece)
        if (!isBlank(*piece))
            return false;
    return true;
}

// Copies every byte of source to target; false on a read or write error.
bool copyBytes(FILE* source, FILE* target)
{
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, source)) > 0)
        if (std::fwrite(buffer, 1, n, target) != n)
            return false;
    return !std::ferror(source);
}

// True when the file holds at least one line of 17 numbers; reads from
// where it stands and leaves it at the start again.
bool holdsARecord(FILE* file)
{
    char piece[kPieceSize];
    float values[KesGhostTrack::kRecordSize];
    bool found = false;
    while (!found && readTextLine(file, piece, kPieceSize))
        found = scanRecord(piece, values);
    std::rewind(file);
    return found;
}

void logSaveFailure(const char* reason, const std::string& file)
{
    appendErrorLog("Error KesGhostTrack::saveAsGhost \n", "\t%s: %s\n", reason, file.c_str());
}

}  // namespace

KesGhostTrack::KesGhostTrack()
{
    init();
}

KesGhostTrack::~KesGhostTrack()
{
    freeRecords();
}

void KesGhostTrack::init()
{
    clock = 0.0f;
    records.clear();
    current = 0;
    count = 0;
}

std::string KesGhostTrack::trackFileName(const char* mapPath)
{
    std::string path = mapPath ? mapPath : "";
    size_t slash = path.find_last_of('/');
    std::string name = "data/saves" + (slash == std::string::npos ? "/" + path : path.substr(slash));
    name.replace(name.size() - std::min<size_t>(3, name.size()), std::string::npos, "txt");
    return name;
}

std::string KesGhostTrack::formatLine(float dt, const float matrix[16])
{
    std::string line;
    line.reserve(kRecordSize * 16);
    appendNumber(line, dt);
    for (int i = 0; i < 16; ++i)
        appendNumber(line, matrix[i]);
    line += '\n';
    return line;
}

void KesGhostTrack::setFile(const char* mapPath)
{
    fileName = trackFileName(mapPath);
    clear();
}

void KesGhostTrack::appendFrame(float dt, const KesTransform& transform)
{
    File file = open(fileName, "a");
    if (!file) {
        recordingFailed = true;
        return;
    }
    const std::string line = formatLine(dt, transform.glMatrix());
    // A full disk shows as a short write or, with the line still buffered,
    // only when the file is closed.
    bool written = std::fwrite(line.data(), 1, line.size(), file.get()) == line.size();
    written = std::fclose(file.release()) == 0 && written;
    if (!written)
        recordingFailed = true;
}

void KesGhostTrack::clear()
{
    File file = open(fileName, "w");
    recordingFailed = !file || std::fclose(file.release()) != 0;
}

bool KesGhostTrack::saveAsGhost()
{
    // A run with lost frames, or none at all, would replace a good ghost
    // with one that ends too early or never moves.
    if (fileName.empty())
        return false;  // never bound to a recording: nothing to save
    if (recordingFailed) {
        logSaveFailure("the run could not be recorded whole, the old ghost is kept", fileName);
        return false;
    }
    File source = open(fileName, "rb");
    if (!source) {
        logSaveFailure(std::strerror(errno), fileName);
        return false;
    }
    if (!holdsARecord(source.get())) {
        logSaveFailure("the run holds no complete frame, the old ghost is kept", fileName);
        return false;
    }
    const std::string target = nativePath(kGhostFile);
    std::string reason;
    if (replaceFile(target, [&](FILE* copy) { return copyBytes(source.get(), copy); }, reason))
        return true;
    logSaveFailure(reason.c_str(), target);
    return false;
}

void KesGhostTrack::close() {}

void KesGhostTrack::load(const char* mapPath)
{
    loadFile(trackFileName(mapPath));
}

void KesGhostTrack::loadFile(const std::string& path)
{
    File file = open(path, "r");
    if (!file) {
        // Keep the records, but start their playback again: a finished
        // ghost must not end the next race on its first frame.
        current = 0;
        clock = 0.0f;
        return;
    }

    std::vector<float> read;
    char piece[kPieceSize];
    int damaged = 0;
    bool cut = false;
    while (readTextLine(file.get(), piece, kPieceSize)) {
        float values[kRecordSize];
        if (!scanRecord(piece, values)) {
            if (!isBlankPiece(piece))
                ++damaged;
            continue;
        }
        if (read.size() >= size_t(kMaxRecords) * kRecordSize) {
            cut = true;
            break;
        }
        read.insert(read.end(), values, values + kRecordSize);
    }
    file.reset();
    if (damaged > 0)
        appendErrorLog("Error KesGhostTrack::load \n", "\tskipped %d lines without 17 numbers: %s\n", damaged,
                       path.c_str());
    if (cut)
        appendErrorLog("Error KesGhostTrack::load \n", "\tmore than %d frames, kept the first ones: %s\n",
                       kMaxRecords, path.c_str());

    freeRecords();
    count = int(read.size() / kRecordSize);
    // The file holds frame steps; a record holds the time since the start.
    float time = 0.0f;
    for (int i = 0; i < count; ++i) {
        time += read[size_t(i) * kRecordSize];
        read[size_t(i) * kRecordSize] = time;
    }
    records = std::move(read);
    current = 0;
    clock = 0.0f;
}

bool KesGhostTrack::advance(float dt)
{
    clock += dt;
    if (count == 0)
        return false;
    while (current < count - 1 && clock > records[size_t(current) * kRecordSize])
        ++current;
    return current == count - 1;
}

const float* KesGhostTrack::currentMatrix() const
{
    if (count <= 0 || current < 0 || current >= count)
        return nullptr;
    return &records[size_t(current) * kRecordSize + 1];
}

void KesGhostTrack::applyTransform() const
{
    if (const float* matrix = currentMatrix())
        glMultMatrixf(matrix);
}

void KesGhostTrack::freeRecords()
{
    records.clear();
    records.shrink_to_fit();
    count = 0;
}

void KesGhostTrack::clearDefault()
{
    open(kDefaultTrackFile, "w");
}

void KesGhostTrack::loadDefault()
{
    loadFile(kDefaultTrackFile);
}
