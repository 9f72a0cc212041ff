#pragma once
// The 512-byte header of an SGI image, read the same way by the texture
// reader and the course's height-map reader: the fields they use, and the
// first reason (in the order they are checked) why neither reads the file.

#include "ByteReader.h"

#include <cstdint>

struct KesSgiHeader {
    int magic = 0;
    int storage = 0;  // 0 verbatim, 1 run-length
    int bytesPerChannel = 0;
    int width = 0;
    int height = 0;
    int channels = 0;
    uint32_t colourMap = 0;

    // Leaves the reader after the header, failed when the file is shorter.
    void read(ByteReader& in)
    {
        magic = in.u16be();
        storage = in.u8();
        bytesPerChannel = in.u8();
        in.u16be();  // dimension
        width = in.u16be();
        height = in.u16be();
        channels = in.u16be();
        in.skip(4 + 4 + 84);  // pixel minimum and maximum, dummy word and name
        colourMap = in.u32be();
        in.skip(404);
    }

    // Reads the header; false, after the error header and the detail line
    // in "err.txt", when the readers cannot take it.
    bool readOrReport(ByteReader& in, const char* errorHeader)
    {
        read(in);
        if (const char* detail = problem()) {
            appendErrorLog(errorHeader, "%s", detail);
            return false;
        }
        return true;
    }

    // The detail line for "err.txt", or null for a header the readers take.
    const char* problem() const
    {
        if (magic != 474)
            return "\tmagic!=474\n";
        if (storage > 1)
            return "\tformat>1\n";
        if (bytesPerChannel == 2)
            return "\tbpc==2 not supported\n";
        if (channels > 4)
            return "\tzsize>4\n";
        if (colourMap != 0)
            return "\tcolormap!=0\n";
        return nullptr;
    }
};
