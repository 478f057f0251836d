#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin {

// Decoder of one Ogg Vorbis stream, read from a file as it plays or from
// bytes held in memory. Samples come out as interleaved signed 16-bit frames
// at the file's own rate and channel count. Every failure is a value with a
// reason, never a crash: the files are outside input.
class OggReader {
public:
    OggReader();
    ~OggReader();
    OggReader(const OggReader&) = delete;
    OggReader& operator=(const OggReader&) = delete;

    // Opens the file and reads its headers. False, with `reason`, for a file
    // that is missing, empty, not Ogg Vorbis, holds no samples, claims more
    // than a day of them or a rate above kMostRate.
    bool Open(const std::string& path, std::string* reason);
    void Close();
    bool IsOpen() const;

    int GetChannels() const { return channels_; }
    int GetRate() const { return rate_; }
    // Frames in the whole stream, as the file's last page gives them.
    int64_t GetTotalFrames() const { return totalFrames_; }

    // Decodes up to `maxFrames` frames into `out` (room for maxFrames x
    // channels). Returns the frames decoded, 0 at the end of the stream, or
    // -1 when the stream breaks (a hole, a bad page), with `reason`; a broken
    // stream reads nothing more until rewound.
    int Read(int16_t* out, int maxFrames, std::string* reason);
    // Back to the first sample. A broken stream is opened afresh (false if
    // the file can no longer be opened as it was).
    bool Rewind();

    // The highest rate a file is opened with (192 kHz, the highest rate
    // sound is recorded at): a sound decoded whole takes a size that follows
    // from its length alone, and a stream's buffers stay small.
    static constexpr int kMostRate = 192000;

    // The whole file decoded, its channels averaged into one as they are
    // decoded when `mono`. False, with `reason`, for any failure on the way
    // (nothing is kept), for a rate above kMostRate and for a file that
    // lasts more than `maxSeconds`: the length its last page gives is
    // checked first and the frames are counted as they are decoded, so
    // nothing past that length is ever held.
    static bool DecodeFile(const std::string& path, bool mono, int maxSeconds,
                           std::vector<int16_t>* samples, int* channels, int* rate,
                           std::string* reason);

private:
    int Decode(int16_t* out, int maxFrames, std::string* reason);

    struct File;
    std::unique_ptr<File> file_;
    int channels_ = 0;
    int rate_ = 0;
    int64_t totalFrames_ = 0;
    std::string path_;
    bool atStart_ = false;
    bool broken_ = false;
    int64_t decoded_ = 0;
};

}  // namespace Vantorin
