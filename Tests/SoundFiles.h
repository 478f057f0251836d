#pragma once

// Sound files and loopback measurements for the sound tests and benchmark.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../Tools/OggWriter.h"
#include "platform/AudioDevice.h"

namespace Vantorin {

constexpr int kTestRate = 44100;

// Encoded sine files: `channels` of a sine at `frequency` Hz for `seconds`.
inline std::string SineOgg(float frequency, float seconds, int channels, float amplitude = 0.5f) {
    const OggWriter::Bytes bytes = OggWriter::Encode(
        OggWriter::Sine(frequency, seconds, channels, kTestRate, amplitude), channels, kTestRate);
    return std::string(bytes.begin(), bytes.end());
}

// Silence of `frames` frames at `rate`: it encodes to a few bytes a second.
inline std::string SilenceOgg(int64_t frames, int channels, int rate) {
    const std::vector<float> samples(size_t(frames) * size_t(channels), 0.0f);
    const OggWriter::Bytes bytes = OggWriter::Encode(samples, channels, rate, 0.0f);
    return std::string(bytes.begin(), bytes.end());
}

// The file with one byte of an audio page in its middle changed, so that
// page fails its checksum and is lost to the decoder.
inline std::string CorruptMiddlePage(std::string bytes) {
    std::vector<size_t> pages;
    for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 4))
        pages.push_back(at);
    // The first pages hold the headers and the last ends the stream; take
    // one well inside the audio (the file needs five pages or more).
    const size_t page = pages[std::min(std::max<size_t>(3, pages.size() / 2), pages.size() - 2)];
    const size_t segments = static_cast<unsigned char>(bytes[page + 26]);
    bytes[page + 27 + segments + 10] ^= 0x5A;
    return bytes;
}

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection,
// starting at 0, over the page with its checksum field zeroed.
inline uint32_t OggPageCrc(const std::string& bytes, size_t page, size_t length) {
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        const bool inCrcField = i >= 22 && i < 26;
        const uint8_t byte = inCrcField ? 0 : static_cast<uint8_t>(bytes[page + i]);
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The length of the page starting at `page`: its header, segment table and
// segments.
inline size_t OggPageLength(const std::string& bytes, size_t page) {
    const size_t segments = static_cast<unsigned char>(bytes[page + 26]);
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        length += static_cast<unsigned char>(bytes[page + 27 + i]);
    return length;
}

// Makes the checksum of the page starting at `page` right again after an edit.
inline void StampOggPageCrc(std::string& bytes, size_t page) {
    const uint32_t crc = OggPageCrc(bytes, page, OggPageLength(bytes, page));
    for (int i = 0; i < 4; ++i) bytes[page + 22 + size_t(i)] = char((crc >> (8 * i)) & 0xFF);
}

// The file with its last page claiming `granule` as the stream's length in
// frames, its checksum made right again so the page still reads as whole.
inline std::string WithLastGranule(std::string bytes, uint64_t granule) {
    size_t last = 0;
    for (size_t at = 0; at + 27 <= bytes.size(); at += OggPageLength(bytes, at)) last = at;
    for (int i = 0; i < 8; ++i) bytes[last + 6 + size_t(i)] = char((granule >> (8 * i)) & 0xFF);
    StampOggPageCrc(bytes, last);
    return bytes;
}

// The file with its identification header (the whole first page) claiming
// `rate` frames a second, its checksum made right again.
inline std::string WithRate(std::string bytes, uint32_t rate) {
    const size_t segments = static_cast<unsigned char>(bytes[26]);
    // Packet type, "vorbis", version (4 bytes) and channels (1) come first.
    const size_t at = 27 + segments + 12;
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((rate >> (8 * i)) & 0xFF);
    StampOggPageCrc(bytes, 0);
    return bytes;
}

// The file with the first codebook of its setup header made impossible (its
// first three words each one bit long): the headers read, but the decoder
// cannot build the book when it starts decoding. Empty when the file is not
// laid out as the encoder writes it (the setup header's start within one
// page, a first book of plain lengths).
inline std::string WithImpossibleCodebook(std::string bytes) {
    size_t setup = 0, pageStart = 0, pageEnd = 0;
    size_t packet = 0;
    bool packetStarts = true;
    for (size_t at = 0; at + 27 <= bytes.size() && setup == 0;) {
        const size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        size_t data = at + 27 + segments;
        for (size_t i = 0; i < segments; ++i) {
            const size_t lacing = static_cast<unsigned char>(bytes[at + 27 + i]);
            if (packetStarts && packet == 2 && setup == 0) {
                setup = data;
                pageStart = at;
            }
            packetStarts = lacing < 255;
            if (packetStarts) ++packet;
            data += lacing;
        }
        pageEnd = data;
        at = data;
    }
    // Bits are packed from the least significant: the packet type and
    // "vorbis" (56 bits), the book count (8), then the first book's sync
    // (24), dimensions (16), entries (24), the ordered and sparse flags and
    // a 5-bit length (less one) for each entry.
    const auto bit = [&](size_t n) -> int { return (bytes[setup + n / 8] >> (n % 8)) & 1; };
    if (setup == 0 || setup + 32 > pageEnd || bit(120) != 0 || bit(121) != 0) return "";
    size_t entries = 0;
    for (size_t n = 0; n < 24; ++n) entries |= size_t(bit(96 + n)) << n;
    if (entries < 3) return "";
    for (size_t n = 122; n < 122 + 3 * 5; ++n) bytes[setup + n / 8] &= char(~(1 << (n % 8)));
    StampOggPageCrc(bytes, pageStart);
    return bytes;
}

// Root mean square of each ear over a stretch of rendered frames.
struct EarLevels {
    double left = 0.0;
    double right = 0.0;
    double Total() const { return std::sqrt(left * left + right * right); }
};

// Renders `frames` stereo frames through the loopback device, calling its
// Update every 1/60 s of audio as the game would.
inline std::vector<float> RenderFrames(AudioDevice& device, int frames, bool update = true) {
    std::vector<float> out(size_t(frames) * 2);
    const int step = kTestRate / 60;
    for (int done = 0; done < frames;) {
        const int count = std::min(step, frames - done);
        device.Render(out.data() + size_t(done) * 2, count);
        done += count;
        if (update) device.Update();
    }
    return out;
}

inline EarLevels Levels(const std::vector<float>& stereo) {
    EarLevels levels;
    const size_t frames = stereo.size() / 2;
    if (frames == 0) return levels;
    for (size_t i = 0; i < frames; ++i) {
        levels.left += double(stereo[2 * i]) * stereo[2 * i];
        levels.right += double(stereo[2 * i + 1]) * stereo[2 * i + 1];
    }
    levels.left = std::sqrt(levels.left / double(frames));
    levels.right = std::sqrt(levels.right / double(frames));
    return levels;
}

// Lets gain changes settle, then measures a tenth of a second.
inline EarLevels Measure(AudioDevice& device) {
    RenderFrames(device, 2048);
    return Levels(RenderFrames(device, kTestRate / 10));
}

}  // namespace Vantorin
