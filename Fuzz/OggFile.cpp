// Sound files come from outside: no input may make the Ogg Vorbis reader
// crash, read outside its buffers or allocate what the file cannot hold,
// whether it is streamed (opened, read, rewound and read again) or decoded
// whole as an effect is.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/OggReader.h"

namespace {

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection,
// starting at 0, over the page with its checksum field zeroed.
uint32_t PageCrc(const uint8_t* page, size_t length) {
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t(i >= 22 && i < 26 ? 0 : page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Makes the checksum of every whole page right. A mutated page otherwise
// fails its checksum and is dropped before the decoder sees it, so changed
// lengths, flags and packets would never reach the reader.
void MendChecksums(std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at + 27 <= bytes.size();) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t segments = bytes[at + 26];
        size_t length = 27 + segments;
        if (at + length > bytes.size()) break;
        for (size_t i = 0; i < segments; ++i) length += bytes[at + 27 + i];
        if (at + length > bytes.size()) break;
        const uint32_t crc = PageCrc(&bytes[at], length);
        for (int i = 0; i < 4; ++i) bytes[at + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
        at += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Vantorin;
    // The reader takes a path: one file per process, written anew each run
    // and removed when the process ends.
    static const std::string path = [] {
        static std::string name = (std::filesystem::temp_directory_path() /
                                   ("vantorin-fuzz-ogg-" + std::to_string(::getpid()) + ".ogg"))
                                      .string();
        std::atexit([] { std::remove(name.c_str()); });
        return name;
    }();
    std::vector<uint8_t> bytes(data, data + size);
    // Half the inputs keep their checksums as they are, so damaged pages
    // are fuzzed too.
    if (size % 2 == 0) MendChecksums(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    std::string reason;
    OggReader reader;
    if (reader.Open(path, &reason)) {
        std::vector<int16_t> out(size_t(1024) * size_t(reader.GetChannels()));
        // Twice through, the second after a rewind, as a looping stream plays.
        for (int pass = 0; pass < 2; ++pass) {
            while (reader.Read(out.data(), 1024, &reason) > 0) {
            }
            if (!reader.Rewind()) break;
        }
    }
    std::vector<int16_t> samples;
    int channels = 0, rate = 0;
    OggReader::DecodeFile(path, true, AudioDevice::kMostEffectSeconds, &samples, &channels, &rate,
                          &reason);
    OggReader::DecodeFile(path, false, AudioDevice::kMostEffectSeconds, &samples, &channels, &rate,
                          &reason);
    return 0;
}
