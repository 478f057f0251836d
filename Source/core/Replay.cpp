#include "core/Replay.h"

#include <cstdio>
#include <string>

#include "core/TweakBar.h"

namespace Vantorin {

void Replay::Relabel(const char* button, const char* label) {
    TweakBar* bar = TweakBar::GetMainBar();
    if (bar == nullptr) return;
    bar->SetGroupDefinition("");
    // The buttons live on the engine's bar, so the definition names that bar,
    // whatever its title.
    const std::string definition = bar->GetName() + "/" + button + " label='" + label + "'";
    TwDefine(definition.c_str());
}

void Replay::StopRecording() {
    recording_ = false;
    Relabel("Record_Input", "Start New Input Recording");
}

void Replay::StopPlaying() {
    playing_ = false;
    Relabel("Pause_Replay", "Play");
}

void Replay::ToggleRecording() {
    if (playing_) StopPlaying();
    if (recording_) {
        StopRecording();
        return;
    }
    recording_ = true;
    // Left empty: a file that cannot be made is no reason to refuse.
    if (std::FILE* log = std::fopen("InputLog.txt", "w")) std::fclose(log);
    recordPosition_ = 0;
    Relabel("Record_Input", "Stop Input Recording");
}

void Replay::TogglePlayback() {
    if (recording_) StopRecording();
    if (playing_) {
        StopPlaying();
        return;
    }
    Relabel("Pause_Replay", "Pause Replay");
    playing_ = true;
    buffer_.clear();
}

void Replay::Restart() {
    if (recording_) StopRecording();
    if (playing_) StopPlaying();
    recordPosition_ = 0;
    playPosition_ = 0;
    playEnd_ = 0;
}

}  // namespace Vantorin
