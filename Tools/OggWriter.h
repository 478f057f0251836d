#pragma once

// Encoder of Ogg Vorbis files for the sound generator and the tests that need
// sound files. The stream serial number is fixed and libvorbis encodes the
// same samples to the same bytes, so a file is the same on every run.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace OggWriter {

using Bytes = std::vector<uint8_t>;

constexpr int kSerial = 0x51756f72;

// `samples` holds `channels` interleaved floats per frame in -1..1.
// `quality` is libvorbis' variable bit-rate quality (-0.1 .. 1). Empty on
// failure (libvorbis refuses the rate or channel count).
inline Bytes Encode(const std::vector<float>& samples, int channels, int rate,
                    float quality = 0.4f) {
    Bytes out;
    if (channels < 1) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    auto append = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };

    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // The audio starts on a fresh page, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    const size_t frames = samples.size() / size_t(channels);
    const size_t chunk = 1024;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        const size_t count = std::min(chunk, frames - done);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        if (count == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// A sine of `frequency` Hz for `seconds`, at `amplitude`, in every channel.
inline std::vector<float> Sine(float frequency, float seconds, int channels, int rate,
                               float amplitude = 0.5f) {
    const size_t frames = size_t(std::lround(double(seconds) * rate));
    std::vector<float> samples(frames * size_t(channels));
    const double step = 2.0 * M_PI * double(frequency) / double(rate);
    for (size_t i = 0; i < frames; ++i) {
        const float value = float(amplitude * std::sin(step * double(i)));
        for (int c = 0; c < channels; ++c) samples[i * size_t(channels) + size_t(c)] = value;
    }
    return samples;
}

}  // namespace OggWriter
