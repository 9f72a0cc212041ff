#pragma once
// Byte assembly for the file writers: explicit little- and big-endian fields,
// never a struct written in one piece (padding would creep in).

#include <cstdint>
#include <string>
#include <vector>

class ByteBuffer {
public:
    void u8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
    void le16(uint32_t v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void le32(uint32_t v) { le16(v & 0xFFFF); le16(v >> 16); }
    void be16(uint32_t v) { u8((v >> 8) & 0xFF); u8(v & 0xFF); }
    void be32(uint32_t v) { be16(v >> 16); be16(v & 0xFFFF); }
    void text(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); }
    void bytes(const uint8_t* p, size_t n) { data.insert(data.end(), p, p + n); }
    void zeros(size_t n) { data.insert(data.end(), n, 0); }
    void patchBe32(size_t offset, uint32_t v)
    {
        data[offset] = static_cast<uint8_t>(v >> 24);
        data[offset + 1] = static_cast<uint8_t>(v >> 16);
        data[offset + 2] = static_cast<uint8_t>(v >> 8);
        data[offset + 3] = static_cast<uint8_t>(v);
    }
    size_t size() const { return data.size(); }

    std::vector<uint8_t> data;
};

// Writes the bytes to path, creating missing parent directories. Throws
// std::runtime_error when the file cannot be written.
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void writeFileText(const std::string& path, const std::string& text);
