/*
 * Builds sound files in memory and writes each with one call to writeFileBytes. writeWav emits a
 * fixed 44-byte RIFF header, then the samples clamped and rounded to 16-bit little-endian values.
 * writeOgg sets up the libvorbis encoder, flushes the three Vorbis header packets onto their own
 * Ogg pages, and feeds the stereo samples in chunks of 4096 frames. Each encoded block passes
 * through the bitrate manager, and every finished page is appended to the buffer. All encoder
 * state is cleared before the file is written.
 */
#include "AudioWriters.h"

#include "ByteBuffer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

void writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate)
{
    // Each mono sample takes two bytes. The RIFF size on the next lines adds 36 bytes: 4 for
    // "WAVE", 24 for the fmt chunk and 8 for the data chunk header.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    ByteBuffer out;
    out.text("RIFF");
    out.le32(36 + dataBytes);
    out.text("WAVE");
    out.text("fmt ");
    out.le32(16);
    out.le16(1);  // PCM
    out.le16(1);  // mono
    out.le32(sampleRate);
    // The byte rate and the block align below describe one channel of 2-byte samples.
    out.le32(sampleRate * 2);
    out.le16(2);
    out.le16(16);
    out.text("data");
    out.le32(dataBytes);
    for (float s : samples) {
        // Clamping first keeps the value within -32767..32767, so the int16 cast cannot wrap. For
        // example, 0.5f becomes lround(16383.5) = 16384, and -1.0f becomes -32767, which is stored
        // as 0x8001.
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        out.le16(static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF);
    }
    writeFileBytes(path, out.data);
}

namespace {

void appendPage(ByteBuffer& out, const ogg_page& page)
{
    out.bytes(page.header, static_cast<size_t>(page.header_len));
    out.bytes(page.body, static_cast<size_t>(page.body_len));
}

} // namespace

void writeOgg(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
              int sampleRate, float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis encoder setup failed for " + path);
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Kestrun");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4B657372);

    ByteBuffer out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing puts the headers on their own pages, so the audio packets start on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    // The count comes from left only, and right is read at the same positions, so right must hold
    // at least as many samples.
    const size_t total = left.size(), chunk = 4096;
    size_t pos = 0;
    bool done = false;
    while (!done) {
        size_t n = std::min(chunk, total - pos);
        if (n == 0) {
            // After the last chunk, writing 0 marks the end of input, and the loop below drains
            // the remaining blocks up to the end-of-stream packet. Empty input takes this branch
            // on the first pass.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::memcpy(buffer[0], left.data() + pos, n * sizeof(float));
            std::memcpy(buffer[1], right.data() + pos, n * sizeof(float));
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page))
                        done = true;
                }
            }
        }
        // If no page carrying the end-of-stream flag has come out yet, a flush emits whatever is
        // still buffered and ends the loop.
        if (n == 0 && !done) {
            while (ogg_stream_flush(&stream, &page) != 0)
                appendPage(out, page);
            done = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    writeFileBytes(path, out.data);
}
