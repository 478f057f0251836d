#pragma once

#include <cstdint>
#include <string>

#include "core/Handle.h"
#include "flow/PauseMenuState/Base.h"

namespace Vantorin {

class GameObject;
class Slider;
struct DisplayMode;

namespace PauseMenuState {

// State 2 of the pause menu: four sliders (Sound, Music, Resolutions, Full
// Screen) over a grass panel beside the camera, each a knob on a track with
// its caption and its value, and two buttons on clouds, "Apply Settings" and
// "Return to Menu", with the train picture beside the one last touched.
// Holding the select control on a knob drags it with the pointer; its slider
// snaps it to a stop when the control is released. Apply keeps the volumes
// in the pause menu's saved volumes (the menu applies them when it closes),
// changes the resolution and full screen at once, writes the settings file
// and returns to the pause screen; Return goes back without applying.
//
// Knob values: Sound and Music are tenths of the volumes (the slider's stops
// come from "Objects/Slider.kvd"), Resolutions an index into the graphics
// system's display modes, Full Screen 0 (windowed) or 1. When the window's
// size is not one of the modes (or no mode is offered, as headless), the
// Resolutions row shows the size in use and applying keeps it until the
// player moves that knob.
class OptionsState : public Base {
public:
    enum Row { kSound = 0, kMusic = 1, kResolutions = 2, kFullScreen = 3, kRowCount = 4 };
    static constexpr int kApply = 4;
    static constexpr int kReturn = 5;
    static constexpr int kItemCount = 6;
    static constexpr float kRowDy[kRowCount] = {105.0f, 70.0f, 25.0f, -20.0f};
    static constexpr const char* kCaptions[kRowCount] = {"Sound", "Music", "Resolutions",
                                                         "Full Screen"};
    // The knob's stop of a volume: ten times it, in single precision,
    // truncated (clamped to the stops 0 to `last`).
    static int32_t VolumeStop(float volume, int32_t last);
    // "1280 X 720".
    static std::string SizeText(int32_t width, int32_t height);

    // Leaving first (see Exit).
    ~OptionsState() override;

    void SetUp() override;
    void HandleMessage(Message* message) override;
    void Enter() override;
    void Update() override;
    // Destroys every object of the screen, while the marker still resolves,
    // and clears the requests.
    void Exit() override;

    // Writes the four value texts from the knobs.
    void RefreshValueTexts();
    // The knob's slider of a row, or null.
    Slider* Knob(int row) const;
    // The display mode the Resolutions knob chooses; null while the size in
    // use is kept (see above).
    const DisplayMode* ChosenMode() const;

    Handle<GameObject> trainSprite_;
    Handle<GameObject> background_;
    Handle<GameObject> clouds_[2];
    Handle<GameObject> items_[kItemCount];
    Handle<GameObject> valueTexts_[kRowCount];
    Handle<GameObject> labels_[kRowCount];
    Handle<GameObject> tracks_[kRowCount];
    int32_t selected_ = kItemCount;
    bool pressed_ = false;
    bool applyRequested_ = false;
    bool backRequested_ = false;
    // The window's size was no display mode at Enter and the Resolutions
    // knob has not been moved since.
    bool keepSize_ = false;

private:
    void MakeRow(int row, const Vector3& camera);
    void MakeButton(int item, float dy, const char* caption, const Vector3& camera);
    void SetKnob(int row, int32_t stop);
    void PlaceMarkerBeside(int item, bool sounding);
    void Apply();
};

}  // namespace PauseMenuState
}  // namespace Vantorin
