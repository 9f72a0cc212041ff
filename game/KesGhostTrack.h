#pragma once
// One recorded run of the course. As a recorder it appends one text line per
// race frame to its track file: the frame step, then the player's placement
// matrix. As a ghost it reads such a file and plays it back in step with the
// race clock; the model drawing places the ghost figure with applyTransform.
//
// Track file: one line per frame of 17 numbers, each written as "%f " would
// write it in the "C" locale (six decimals and one blank), then "\n". The
// first number is the frame step in tenths of a second; the other 16 are the
// matrix in OpenGL column order. Running times are formed when it is read.

#include <string>
#include <vector>

class KesTransform;

// The ghost's highlight (KesObject::drawHighlight) clears and tints only the
// window rectangle the ghost can cover: the same picture for fewer pixels.
// Cleared, it works over the whole view (tests compare the two).
extern bool gScissorGhostHighlight;

class KesGhostTrack {
public:
    static constexpr int kRecordSize = 17;  // time, then the 4x4 matrix
    // The fixed file a won ghost race is copied to, and the one the
    // default-track helpers use.
    static constexpr const char* kGhostFile = "data/saves/twin_paths1.txt";
    static constexpr const char* kDefaultTrackFile = "data/saves/track01.txt";
    // Far beyond any real run (hours of frames); a longer file is cut there.
    static constexpr int kMaxRecords = 1 << 20;

    std::string fileName;       // written by appendFrame, clear, saveAsGhost; "" until setFile
    float clock;                // playback time in tenths of a second
    std::vector<float> records; // count records of kRecordSize floats: running time, matrix
    int current;                // record that applyTransform uses
    int count;
    // Set when a recorder line could not be written whole (a full disk, a
    // missing folder) since the file was last emptied; such a run is never
    // made the next ghost.
    bool recordingFailed = false;

    KesGhostTrack();
    ~KesGhostTrack();
    KesGhostTrack(const KesGhostTrack&) = delete;
    KesGhostTrack& operator=(const KesGhostTrack&) = delete;

    // No records, playback at the start; the file name stays.
    void init();

    // "data/saves" + the map path from its last "/" on, with the last three
    // characters replaced by "txt": "data/maps/twin_paths.rgb" gives
    // "data/saves/twin_paths.txt".
    static std::string trackFileName(const char* mapPath);
    // One recorder line for that step and matrix, "\n" included.
    static std::string formatLine(float dt, const float matrix[16]);

    // Recorder. Each opens and closes the file itself; a file that cannot be
    // opened (or no file name yet) is simply not written.
    void setFile(const char* mapPath);  // takes the track file of the map and empties it
    void appendFrame(float dt, const KesTransform& transform);
    void clear();
    // Makes the recorded run the next ghost: copies the track file exactly
    // over kGhostFile, through a temporary file synced and renamed over the
    // old ghost, so a failed copy leaves the previous ghost as it was. A run
    // that failed to record, or holds no complete frame, is not copied.
    // Every refusal or failure leaves its reason in "err.txt"; false then.
    bool saveAsGhost();
    void close();

    // Ghost. Reads the track file of the map; lines that do not hold 17
    // numbers are skipped. When the file cannot be opened the records stay
    // and playback starts again from the first record.
    void load(const char* mapPath);
    // Advances the playback clock by dt; true once the ghost has reached its
    // last record (never without records).
    bool advance(float dt);
    // glMultMatrixf with the current record's matrix (nothing without records).
    void applyTransform() const;
    const float* currentMatrix() const;  // nullptr without records

    void freeRecords();

    // Helpers on the fixed default track.
    void clearDefault();
    void loadDefault();

private:
    void loadFile(const std::string& path);
};
