#pragma once
// The best results of single races, kept in a small text file: two lines
// per entry (the score, then the name), best entry first.

#include <map>
#include <string>

class KesHighscore {
public:
    // Reads the file at once; a missing or unreadable file is an empty table.
    KesHighscore(const std::string& fileName, bool lowerIsBetter, int maxEntries);

    // The place (1 = best) a new score would take, ranking higher scores
    // first and below every equal entry; 0 when it would not be among the
    // maxEntries written to the file.
    int placeOf(int score) const;
    // Keeps at most keptEntries(): beyond them the worst entry goes, the
    // one a save would write last, so places and saved files stay the same.
    void add(int score, const std::string& name);
    // Rewrites the file with the best maxEntries entries. Written to a
    // temporary file first and renamed over the old one, so a failed write
    // never loses the table on disk. A score file that is read-only (for
    // us, or for everyone) is left as it is. False when nothing was saved;
    // the reason is then in "err.txt".
    bool save() const;
    // A copy of the table; the screen walks `table` itself.
    std::multimap<int, std::string> entries() const;
    // The most entries kept in memory: far above what is saved or shown,
    // so that a huge score file costs no more than a small one.
    int keptEntries() const;
    static constexpr int kMinKeptEntries = 1000;

    // One row of the highscore screen: place, blank, the score right-aligned
    // in 5 characters (wider if needed), "s ", the name.
    static std::string rowText(int place, int score, const std::string& name);

    std::multimap<int, std::string> table;  // every entry read or added, ascending
    int maxEntries;
    std::string fileName;
    bool lowerIsBetter;

private:
    void read();
};
