#pragma once

// Sound files and loopback measurements for the sound tests and benchmark.

#include <algorithm>
#include <cmath>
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
