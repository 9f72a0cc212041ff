#include "KesHighscore.h"

#include "Platform.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Like atoi (leading blanks, optional sign, digits up to the first other
// character, none gives 0), but clamped to the int range instead of
// overflowing.
int parseScore(const std::string& line)
{
    long value = std::strtol(line.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Files saved in text mode on Windows end their lines with "\r\n".
bool readLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

template <typename Iterator>
bool writeEntries(FILE* file, Iterator begin, Iterator end, int maxEntries)
{
    int written = 0;
    for (Iterator entry = begin; entry != end && written < maxEntries; ++entry, ++written) {
        if (std::fprintf(file, "%d\n", entry->first) < 0)
            return false;
        const std::string& name = entry->second;
        if (std::fwrite(name.data(), 1, name.size(), file) != name.size() || std::fputc('\n', file) == EOF)
            return false;
    }
    return true;
}

// A file we may not write, or one that nobody may write (which also stops
// a save running as root from replacing it).
bool isReadOnly(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

void logSaveFailure(const char* reason, const std::string& file)
{
    appendErrorLog("Error KesHighscore::save \n", "\t%s: %s\n", reason, file.c_str());
}

}  // namespace

KesHighscore::KesHighscore(const std::string& fileName, bool lowerIsBetter, int maxEntries)
    : maxEntries(maxEntries), fileName(fileName), lowerIsBetter(lowerIsBetter)
{
    read();
}

void KesHighscore::read()
{
    std::ifstream in(nativePath(fileName));
    if (!in)
        return;
    std::string scoreLine;
    std::string name;
    while (readLine(in, scoreLine)) {
        if (!readLine(in, name))
            name.clear();
        add(parseScore(scoreLine), name);
    }
    // A read error (not the end of the file) leaves the table unreliable.
    if (in.bad())
        table.clear();
}

int KesHighscore::placeOf(int score) const
{
    // Walk from the best down; equal entries stay in front of the new score.
    // With nothing lower the score would come last.
    int place = 1;
    for (auto entry = table.rbegin(); entry != table.rend() && entry->first >= score; ++entry)
        ++place;
    // A place that would be neither written nor shown is no place.
    return place <= maxEntries ? place : 0;
}

int KesHighscore::keptEntries() const
{
    return std::max(kMinKeptEntries, maxEntries);
}

void KesHighscore::add(int score, const std::string& name)
{
    table.insert({score, name});
    if (int(table.size()) <= keptEntries())
        return;
    // The worst entry is the one save writes last: the lowest score and,
    // among equal ones, the earliest inserted (lowerIsBetter mirrors it).
    table.erase(lowerIsBetter ? std::prev(table.end()) : table.begin());
}

bool KesHighscore::save() const
{
    std::printf("SAVING\n");
    std::fflush(stdout);

    const std::string path = nativePath(fileName);
    if (isReadOnly(path)) {
        logSaveFailure("the file is read-only, not saved", path);
        return false;
    }
    std::string reason;
    auto write = [this](FILE* file) {
        return lowerIsBetter ? writeEntries(file, table.begin(), table.end(), maxEntries)
                             : writeEntries(file, table.rbegin(), table.rend(), maxEntries);
    };
    if (replaceFile(path, write, reason))
        return true;
    logSaveFailure(reason.c_str(), path);
    return false;
}

std::multimap<int, std::string> KesHighscore::entries() const
{
    return table;
}

std::string KesHighscore::rowText(int place, int score, const std::string& name)
{
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%d %5d", place, score);
    return std::string(numbers) + "s " + name;
}
