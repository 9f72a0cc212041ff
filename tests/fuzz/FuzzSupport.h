#pragma once
// Shared by the libFuzzer targets: each input is written to a file in a
// scratch working directory of the process, where the reader under test
// also leaves its "err.txt"; the log is emptied before every input so it
// never grows over a long campaign. The directory goes when the run ends.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline void enterFuzzScratchDir()
{
    static bool entered = false;
    if (entered)
        return;
    static std::string scratch = (std::filesystem::temp_directory_path() / "kestrun-fuzz-XXXXXX").string();
    if (!mkdtemp(scratch.data()) || chdir(scratch.c_str()) != 0)
        std::abort();
    // Gone when the run ends normally; a crash leaves it for a look.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
    std::filesystem::create_directories("data/maps");
    std::filesystem::create_directories("data/saves");
    entered = true;
}

inline void writeFuzzInput(const char* path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::remove("err.txt");
}
