#pragma once

#include <cstdint>
#include <vector>

namespace Vantorin {

// The developer's input recorder, driven by three buttons of the tweak group
// "INPUT": it switches between idle, recording and playing, keeps the
// buttons' labels in step, and starting a recording leaves an empty
// "InputLog.txt" in the working directory. What a recording holds and how it
// plays back is not decided yet: the entries stay empty.
class Replay {
public:
    // One recorded entry (nothing writes them yet).
    struct Entry {
        uint32_t frame = 0;
    };

    // Button "Record_Input": stops playback; starts or stops a recording.
    void ToggleRecording();
    // Button "Pause_Replay": stops a recording; starts or pauses playback.
    void TogglePlayback();
    // Button "Restart_Replay": back to idle with every position at 0.
    void Restart();

    bool IsRecording() const { return recording_; }
    bool IsPlaying() const { return playing_; }
    const std::vector<Entry>& GetBuffer() const { return buffer_; }

private:
    void StopRecording();
    void StopPlaying();
    // Changes a button's label on the engine's tweak bar.
    static void Relabel(const char* button, const char* label);

    bool recording_ = false;
    bool playing_ = false;
    int32_t recordPosition_ = 0;
    int32_t playPosition_ = 0;
    int32_t playEnd_ = 0;
    std::vector<Entry> buffer_;
};

}  // namespace Vantorin
