#include "platform/OggReader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace Vantorin {

struct OggReader::File {
    OggVorbis_File vorbis;
    bool open = false;
};

namespace {

const char* VorbisError(int code) {
    switch (code) {
        case OV_EREAD:
            return "it could not be read";
        case OV_ENOTVORBIS:
            return "it is not an Ogg Vorbis file";
        case OV_EVERSION:
            return "its Vorbis version is not supported";
        case OV_EBADHEADER:
            return "its Vorbis headers are broken";
        case OV_EFAULT:
            return "the decoder failed";
        case OV_HOLE:
            return "a page is missing or corrupt";
        case OV_EBADLINK:
            return "a link of the stream is broken";
        case OV_EINVAL:
            return "its headers cannot be read";
        default:
            return "it could not be decoded";
    }
}

// The stream's length comes from the granule position of its last page, which
// a damaged or forged file can set to anything. No sound of ours lasts a
// day; a stream claiming more is refused.
constexpr int64_t kMostSeconds = 24 * 60 * 60;

// What DecodeFile reserves at most before decoding (about 24 s of mono at
// 44.1 kHz): beyond it the buffer grows with what the file really holds.
constexpr int64_t kMostReservedFrames = int64_t(1) << 20;

// Whether the file ends with a whole Ogg page that closes the stream: a file
// cut short ends inside a page, or after a page that does not end it.
bool EndsWithLastPage(std::FILE* file, std::string* reason) {
    // A page is at most 27 + 255 + 255 x 255 bytes.
    const long maxPage = 27 + 255 + 255 * 255;
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file);
    if (size <= 0) {
        *reason = "it is empty";
        return false;
    }
    const long start = size > maxPage ? size - maxPage : 0;
    std::vector<unsigned char> tail(size_t(size - start));
    if (std::fseek(file, start, SEEK_SET) != 0 ||
        std::fread(tail.data(), 1, tail.size(), file) != tail.size()) {
        *reason = "it could not be read";
        return false;
    }
    for (size_t at = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; at-- > 0;) {
        if (std::memcmp(&tail[at], "OggS", 4) != 0) continue;
        const size_t segments = tail[at + 26];
        if (at + 27 + segments > tail.size()) continue;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += tail[at + 27 + i];
        if (at + length != tail.size()) continue;
        if ((tail[at + 5] & 0x04) == 0) break;
        std::rewind(file);
        return true;
    }
    *reason = "it is cut short (it does not end with the stream's last page)";
    return false;
}

}  // namespace

OggReader::OggReader() : file_(std::make_unique<File>()) {}

OggReader::~OggReader() {
    Close();
}

bool OggReader::IsOpen() const {
    return file_->open;
}

void OggReader::Close() {
    if (file_->open) ov_clear(&file_->vorbis);
    file_->open = false;
    channels_ = rate_ = 0;
    totalFrames_ = 0;
}

bool OggReader::Open(const std::string& path, std::string* reason) {
    Close();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *reason = "it cannot be opened";
        return false;
    }
    if (!EndsWithLastPage(file, reason)) {
        std::fclose(file);
        return false;
    }
    // On success the decoder owns the file and closes it.
    const int result = ov_open_callbacks(file, &file_->vorbis, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (result != 0) {
        std::fclose(file);
        *reason = VorbisError(result);
        return false;
    }
    file_->open = true;
    const vorbis_info* info = ov_info(&file_->vorbis, -1);
    const ogg_int64_t total = ov_pcm_total(&file_->vorbis, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2) {
        *reason = "it has neither one nor two channels";
        Close();
        return false;
    }
    if (info->rate < 1) {
        *reason = "its sample rate is out of range";
        Close();
        return false;
    }
    // Only a forged header gives more: a sound decoded whole would take its
    // size from it, a stream's buffers of a quarter second too.
    if (info->rate > kMostRate) {
        *reason = "its rate of " + std::to_string(info->rate) + " Hz is above the " +
                  std::to_string(kMostRate) + " Hz of any recorded sound";
        Close();
        return false;
    }
    if (total <= 0) {
        *reason = "it holds no samples";
        Close();
        return false;
    }
    if (total > kMostSeconds * info->rate) {
        *reason = "it claims more samples than it can hold";
        Close();
        return false;
    }
    channels_ = info->channels;
    rate_ = int(info->rate);
    path_ = path;
    atStart_ = true;
    broken_ = false;
    decoded_ = 0;
    totalFrames_ = total;
    return true;
}

int OggReader::Read(int16_t* out, int maxFrames, std::string* reason) {
    const int frames = Decode(out, maxFrames, reason);
    if (frames < 0) broken_ = true;
    return frames;
}

int OggReader::Decode(int16_t* out, int maxFrames, std::string* reason) {
    if (!file_->open) {
        *reason = "the stream is not open";
        return -1;
    }
    if (broken_) {
        *reason = "the stream broke and has not been rewound";
        return -1;
    }
    int frames = 0;
    while (frames < maxFrames) {
        int link = 0;
        const int bytes = int(sizeof(int16_t)) * channels_ * (maxFrames - frames);
        const long got = ov_read(&file_->vorbis, reinterpret_cast<char*>(out + frames * channels_),
                                 bytes, 0, 2, 1, &link);
        if (got == 0) {
            // The decoder can skip damaged pages without a word: a stream
            // that ends short of the length its last page gives broke.
            if (decoded_ < totalFrames_) {
                *reason = "a page is missing or corrupt";
                return -1;
            }
            break;
        }
        if (got < 0) {
            *reason = VorbisError(int(got));
            return -1;
        }
        const vorbis_info* info = ov_info(&file_->vorbis, link);
        if (info == nullptr || info->channels != channels_) {
            *reason = "its channel count changes within the stream";
            return -1;
        }
        const int gotFrames = int(got / (long(sizeof(int16_t)) * channels_));
        frames += gotFrames;
        decoded_ += gotFrames;
        atStart_ = false;
    }
    return frames;
}

bool OggReader::Rewind() {
    if (!file_->open) return false;
    // After the decoder has refused the stream its state is not to be
    // trusted: libvorbis keeps the codebooks it half built for a start that
    // failed, and decodes with them on the next try (a division by zero).
    // The file is read afresh instead.
    if (broken_) {
        const std::string path = path_;
        const int channels = channels_, rate = rate_;
        std::string reason;
        if (!Open(path, &reason)) return false;
        if (channels_ != channels || rate_ != rate) Close();
        return IsOpen();
    }
    // A stream not yet read needs no seek (which reads pages of the file).
    if (atStart_) return true;
    atStart_ = ov_pcm_seek(&file_->vorbis, 0) == 0;
    if (atStart_) decoded_ = 0;
    broken_ = !atStart_;
    return atStart_;
}

bool OggReader::DecodeFile(const std::string& path, bool mono, int maxSeconds,
                           std::vector<int16_t>* samples, int* channels, int* rate,
                           std::string* reason) {
    OggReader reader;
    if (!reader.Open(path, reason)) return false;
    const int source = reader.GetChannels();
    const int64_t mostFrames = int64_t(std::max(maxSeconds, 0)) * reader.GetRate();
    const std::string longest = std::to_string(maxSeconds) + " s a sound decoded whole may last";
    if (reader.GetTotalFrames() > mostFrames) {
        char length[32];
        std::snprintf(length, sizeof(length), "%.6g",
                      double(reader.GetTotalFrames()) / double(reader.GetRate()));
        *reason = std::string("it lasts ") + length + " s, longer than the " + longest;
        return false;
    }
    const int kept = mono ? 1 : source;
    std::vector<int16_t> decoded;
    decoded.reserve(size_t(std::min(reader.GetTotalFrames(), kMostReservedFrames)) * size_t(kept));
    constexpr int kChunkFrames = 4096;
    int16_t chunk[kChunkFrames * 2];
    int64_t frames = 0;
    for (;;) {
        const int got = reader.Read(chunk, kChunkFrames, reason);
        if (got < 0) return false;
        if (got == 0) break;
        // The last page can understate the length: what is decoded counts.
        frames += got;
        if (frames > mostFrames) {
            *reason = "it lasts longer than the " + longest;
            return false;
        }
        if (kept == source) {
            decoded.insert(decoded.end(), chunk, chunk + got * source);
            continue;
        }
        for (int i = 0; i < got; ++i) {
            int sum = 0;
            for (int c = 0; c < source; ++c) sum += chunk[i * source + c];
            decoded.push_back(int16_t(sum / source));
        }
    }
    if (decoded.empty()) {
        *reason = "it holds no samples";
        return false;
    }
    *samples = std::move(decoded);
    *channels = kept;
    *rate = reader.GetRate();
    return true;
}

}  // namespace Vantorin
