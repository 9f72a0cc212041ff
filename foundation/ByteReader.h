#pragma once
// A bounds-checked cursor over the bytes of a file that was read whole.
// Every read past the end yields zeros and marks the reader as failed, so a
// decoder can read a header field by field and check once.

#include "Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// A big-endian 32-bit value at p, for tables that were taken whole.
inline uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

class ByteReader {
public:
    explicit ByteReader(const std::vector<uint8_t>& data) : bytes(data) {}

    bool failed() const { return broken; }
    size_t position() const { return pos; }
    size_t size() const { return bytes.size(); }
    size_t remaining() const { return bytes.size() - pos; }
    bool has(size_t n) const { return n <= remaining(); }

    // n bytes at the cursor, or null (and failed) when the file is shorter.
    const uint8_t* take(size_t n)
    {
        if (!has(n)) {
            broken = true;
            pos = bytes.size();
            return nullptr;
        }
        static const uint8_t nothing = 0;
        if (n == 0)
            return &nothing;  // an empty read succeeds even on an empty file
        const uint8_t* at = bytes.data() + pos;
        pos += n;
        return at;
    }
    bool skip(size_t n) { return take(n) != nullptr; }
    bool seek(size_t offset)
    {
        if (offset > bytes.size()) {
            broken = true;
            return false;
        }
        pos = offset;
        return true;
    }

    uint8_t u8()
    {
        const uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    uint16_t u16le()
    {
        const uint8_t* p = take(2);
        return p ? uint16_t(p[0] | p[1] << 8) : 0;
    }
    uint16_t u16be()
    {
        const uint8_t* p = take(2);
        return p ? uint16_t(p[0] << 8 | p[1]) : 0;
    }
    uint32_t u32le()
    {
        const uint8_t* p = take(4);
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
    }
    uint32_t u32be()
    {
        const uint8_t* p = take(4);
        return p ? bigEndian32(p) : 0;
    }

private:
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    bool broken = false;
};

// Reads a whole file opened through the platform layer; false when it
// cannot be opened or read.
inline bool readWholeFile(const char* path, std::vector<uint8_t>& out)
{
    FILE* file = openFile(path, "rb");
    if (!file)
        return false;
    out.clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}
