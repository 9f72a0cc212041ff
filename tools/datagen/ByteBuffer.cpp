/*
 * Writes a byte buffer to disk, creating any missing parent directories first and throwing when
 * the stream reports a failure. writeFileText copies the string's characters into bytes and reuses
 * writeFileBytes.
 */
#include "ByteBuffer.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writeFileText(const std::string& path, const std::string& text)
{
    writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}
