/*
 * Builds the settings screen, lets the pointer drag its knobs and writes the chosen values back.
 * Enter creates the objects, initialises the items and then places the knobs from the saved
 * volumes and the graphics state. Touch messages play sounds, move the marker and record clicks in
 * selected_, pressed_ and the request flags; Update acts on these, so dragging and applying happen
 * there. The knobs' index_ values are the pending settings until Apply reads them. Raising
 * backRequested_ opens the edge added in SetUp, and Exit destroys what Enter made.
 */
#include "flow/PauseMenuState/OptionsState.h"

#include <algorithm>
#include <iterator>

#include "core/GameObject.h"
#include "core/Settings.h"
#include "core/Transform.h"
#include "flow/PauseMenu.h"
#include "flow/Slider.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "rendering/Graphics.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin::PauseMenuState {

namespace {

const Vector4 kCaptionColour(1.0f, 1.0f, 0.0f, 1.0f);
const Vector4 kButtonColour(0.0f, 0.0f, 0.0f, 1.0f);
// The knob's body is this wide, whatever its file says.
constexpr float kKnobWidth = 10.0f;
// A tenth, in single precision: 7 stops make 0.7f, and 0.7f * 10.0f is 7.
constexpr float kTenth = 0.1f;
constexpr float kCloudWidth = 220.0f;
constexpr float kCloudHeight = 110.0f;
// The rows' texts: the menu's text file is sized for the main menu's items,
// too large for rows 35 to 45 units apart.
constexpr float kRowTextSize = 20.0f;
// Captions stand this far left of their knob's start, beside the track
// rather than on it.
constexpr float kCaptionDx = -160.0f;

Graphics* TheGraphics() {
    return Graphics::Exists() ? Graphics::Instance() : nullptr;
}

}  // namespace

// The negated test sends zero, negative and NaN volumes to stop 0, so the cast gets no value it
// cannot convert. With last = 10, a volume of 0.75 gives 7.5 and then stop 7, while 1.2 gives 12
// and is held at 10. A slider without stops leads to last = -1, which the max turns into 0.
int32_t OptionsState::VolumeStop(float volume, int32_t last) {
    const float stop = volume * 10.0f;
    if (!(stop > 0.0f)) return 0;
    if (stop >= float(last)) return std::max(last, 0);
    return int32_t(stop);
}

std::string OptionsState::SizeText(int32_t width, int32_t height) {
    return std::to_string(width) + " X " + std::to_string(height);
}

// Exit is called here because the base class's destructor runs after this part is gone and could
// no longer reach this override.
OptionsState::~OptionsState() {
    Exit();
}

void OptionsState::SetUp() {
    AddEdgeWhile(backRequested_, PauseMenu::kPauseScreen);
}

Slider* OptionsState::Knob(int row) const {
    return row >= 0 && row < kRowCount ? ComponentOf<Slider>(items_[row].Get()) : nullptr;
}

// Sets the stop and the matching place together, so that value and picture agree. It reads
// leftEnd_ and intervalLength_, so the item must be initialised first. With a left end of 100 and
// intervals of 20, stop 3 puts the knob at x = 160. The stop is not checked here, so callers must
// pass one the slider has.
void OptionsState::SetKnob(int row, int32_t stop) {
    Slider* knob = Knob(row);
    Transform* transform = TransformOf(items_[row]);
    if (knob == nullptr || transform == nullptr) return;
    knob->index_ = stop;
    transform->position_.x = knob->leftEnd_.x + float(stop) * knob->intervalLength_;
}

// The knob comes first because the texts and the track picture are placed from its position. Its
// Initialize waits for Enter, after the move, since the slider fixes its track around wherever the
// knob stands then.
void OptionsState::MakeRow(int row, const Vector3& camera) {
    items_[row] = Create("Objects/Slider.kvd", false);
    MoveBeside(items_[row], Vector3(-30.0f, kRowDy[row], 0.0f), camera);
    if (Slider* knob = Knob(row)) {
        const Graphics* graphics = TheGraphics();
        // One stop for each offered mode, so the knob's index is also the index in displayModes_;
        // Enter and ChosenMode rely on that. Sound and Music keep the stops of their file.
        if (row == kResolutions)
            knob->intervals_ = graphics != nullptr ? int32_t(graphics->displayModes_.size()) : 0;
        else if (row == kFullScreen)
            knob->intervals_ = 2;
    }
    const Transform* knob = TransformOf(items_[row]);
    const Vector3 at = knob != nullptr ? knob->position_ : Vector3();

    valueTexts_[row] = Create("Objects/MenuText.kvd");
    if (Text* value = TextOf(valueTexts_[row])) {
        value->worldSpace_ = true;
        value->size_ = kRowTextSize;
    }
    if (Transform* place = TransformOf(valueTexts_[row]))
        place->position_ = Vector3(at.x + 140.0f, at.y, at.z);

    labels_[row] = Create("Objects/MenuText.kvd");
    if (Text* label = TextOf(labels_[row])) {
        label->worldSpace_ = true;
        label->size_ = kRowTextSize;
        label->SetText(kCaptions[row]);
        // The full-screen caption stays hidden: its value says it.
        label->color_ = kCaptionColour;
        if (row == kFullScreen) label->color_.w = 0.0f;
    }
    if (Transform* place = TransformOf(labels_[row]))
        place->position_ = Vector3(at.x + kCaptionDx, at.y, at.z);

    tracks_[row] = Create("Objects/MenuTrack.kvd");
    if (Transform* place = TransformOf(tracks_[row]))
        place->position_ = Vector3(at.x, at.y - 12.0f, at.z);
}

// The item must be kApply or kReturn: item - kApply picks the cloud, 4 giving clouds_[0] and 5
// giving clouds_[1], and a row number would index before the array.
void OptionsState::MakeButton(int item, float dy, const char* caption, const Vector3& camera) {
    items_[item] = Create("Objects/PauseMenuBody.kvd", false);
    MoveBeside(items_[item], Vector3(0.0f, dy, 0.0f), camera);
    if (Text* text = TextOf(items_[item])) {
        text->SetText(caption);
        text->worldSpace_ = true;
        text->color_ = kButtonColour;
    }
    Handle<GameObject>& cloud = clouds_[item - kApply];
    cloud = Create("Objects/Cloud.kvd");
    const Transform* button = TransformOf(items_[item]);
    if (Transform* place = TransformOf(cloud); place != nullptr && button != nullptr)
        place->position_ = button->position_;
    if (Sprite* sprite = ComponentOf<Sprite>(cloud.Get())) {
        sprite->size_.x = kCloudWidth;
        sprite->size_.y = kCloudHeight;
    }
}

void OptionsState::Enter() {
    const Vector3 c = CameraPosition();
    trainSprite_ = Create("Objects/TrainSprite.kvd");
    MoveBeside(trainSprite_, Vector3(-95.0f, -75.0f, 10.0f), c);
    background_ = Create("Objects/GrassBackground.kvd");
    Move(background_, Vector3(c.x + 10.0f, c.y, 0.0f));
    for (int row = 0; row < kRowCount; ++row) MakeRow(row, c);
    MakeButton(kApply, -75.0f, "Apply Settings", c);
    MakeButton(kReturn, -120.0f, "Return to Menu", c);
    // Each knob's slider fixes its track around the knob now.
    for (Handle<GameObject>& item : items_)
        if (GameObject* object = item.Get()) object->Initialize();

    // Without a menu both volumes count as 1.0, which is stop 10, or the last stop if the slider
    // has fewer.
    const PauseMenu* menu = Menu();
    for (int row : {kSound, kMusic}) {
        const Slider* knob = Knob(row);
        const float volume = menu == nullptr ? 1.0f
                             : row == kSound ? menu->savedEffectsVolume_
                                             : menu->savedMusicVolume_;
        if (knob != nullptr) SetKnob(row, VolumeStop(volume, knob->intervals_ - 1));
    }
    // The size counts as not offered until the search below finds it.
    keepSize_ = true;
    if (const Graphics* graphics = TheGraphics()) {
        int32_t index = 0;
        for (const DisplayMode& mode : graphics->displayModes_) {
            const DisplayMode* current = graphics->currentMode_;
            // Sizes are compared, not addresses, and the first match wins: if 1280 by 720 stands
            // at places 3 and 4, the knob goes to 3.
            if (current != nullptr && mode.width == current->width &&
                mode.height == current->height) {
                SetKnob(kResolutions, index);
                keepSize_ = false;
                break;
            }
            ++index;
        }
        SetKnob(kFullScreen, graphics->presentParams_.windowed ? 0 : 1);
    }
    for (int row = 0; row < kRowCount; ++row) {
        Body* body = ComponentOf<Body>(items_[row].Get());
        if (Shape* shape = body != nullptr ? body->GetShape() : nullptr)
            shape->SetSize(0, kKnobWidth);
    }
    // Selecting Apply as if it were pressed makes the first Update take its release branch, which
    // lines the marker up with that button silently and clears pressed_.
    selected_ = kApply;
    pressed_ = true;
    RefreshValueTexts();
}

// Callers take null to mean the back buffer's present size. The bounds test must precede
// std::next, which may not step past the end. The result points into displayModes_, so it is good
// only while that list stays unchanged.
const DisplayMode* OptionsState::ChosenMode() const {
    const Graphics* graphics = TheGraphics();
    const Slider* knob = Knob(kResolutions);
    if (keepSize_ || graphics == nullptr || knob == nullptr) return nullptr;
    if (knob->index_ < 0 || size_t(knob->index_) >= graphics->displayModes_.size()) return nullptr;
    return &*std::next(graphics->displayModes_.begin(), knob->index_);
}

void OptionsState::RefreshValueTexts() {
    const Slider* knobs[kRowCount] = {Knob(kSound), Knob(kMusic), Knob(kResolutions),
                                      Knob(kFullScreen)};
    // The text is the stop itself, so a volume of 0.7 shows as 7.
    for (int row : {kSound, kMusic})
        if (Text* text = TextOf(valueTexts_[row]); text != nullptr && knobs[row] != nullptr)
            text->SetText(std::to_string(knobs[row]->index_));
    if (Text* text = TextOf(valueTexts_[kResolutions])) {
        const Graphics* graphics = TheGraphics();
        if (const DisplayMode* mode = ChosenMode())
            text->SetText(SizeText(mode->width, mode->height));
        else if (graphics != nullptr)
            text->SetText(SizeText(int32_t(graphics->presentParams_.backBufferWidth),
                                   int32_t(graphics->presentParams_.backBufferHeight)));
    }
    if (Text* text = TextOf(valueTexts_[kFullScreen]); text != nullptr && knobs[kFullScreen])
        text->SetText(knobs[kFullScreen]->index_ == 1 ? "Full Screen" : "Windowed");
}

// Equal heights mean the marker is already there, so touching the same button again stays silent.
// The exact comparison works because the marker's height is copied from the item.
void OptionsState::PlaceMarkerBeside(int item, bool sounding) {
    Transform* marker = TransformOf(trainSprite_);
    const Transform* at = TransformOf(items_[item]);
    if (marker == nullptr || at == nullptr || marker->position_.y == at->position_.y) return;
    if (sounding) PlaySound("Move");
    marker->position_.y = at->position_.y;
}

void OptionsState::HandleMessage(Message* message) {
    const GameObject* other = Touched(message);
    if (other == nullptr) return;
    const int index = IndexOf(items_, kItemCount, other);
    // Only a click on an item sounds (the pointer touches other bodies too).
    const bool triggered = index >= 0 && PauseMenu::SelectTriggered();
    if (triggered) {
        PlaySound("pop");
        if (index == kReturn) backRequested_ = true;
        if (index == kApply) applyRequested_ = true;
    }
    // A button reacts to a mere touch, so the marker follows the pointer; a knob is selected by a
    // click, below.
    if (index == kApply || index == kReturn) {
        selected_ = index;
        PlaceMarkerBeside(index, true);
    }
    if (triggered) {
        // Hands over to Update: a click on Music sets selected_ to 1, and Update then drags that
        // knob while the control is held.
        pressed_ = true;
        selected_ = index;
    }
}

void OptionsState::Apply() {
    applyRequested_ = false;
    PauseMenu* menu = Menu();
    const Slider* sound = Knob(kSound);
    const Slider* music = Knob(kMusic);
    if (menu != nullptr && sound != nullptr && music != nullptr) {
        // The inverse of VolumeStop: stop 7 is saved as 0.7, from which the next Enter finds stop
        // 7 again.
        menu->savedEffectsVolume_ = float(sound->index_) * kTenth;
        menu->savedMusicVolume_ = float(music->index_) * kTenth;
    }
    Graphics* graphics = TheGraphics();
    if (graphics != nullptr) {
        const Slider* fullKnob = Knob(kFullScreen);
        const bool full = fullKnob != nullptr && fullKnob->index_ == 1;
        // A reference, not a copy: after ChangeResolution the search below reads through it the
        // size the graphics system then holds, whereas width and height keep the size asked for.
        const PresentParameters& present = graphics->presentParams_;
        const DisplayMode* mode = ChosenMode();
        // The max keeps a negative size from wrapping in the cast, where -1 would become
        // 4294967295.
        const uint32_t width =
            mode != nullptr ? uint32_t(std::max(mode->width, 0)) : present.backBufferWidth;
        const uint32_t height =
            mode != nullptr ? uint32_t(std::max(mode->height, 0)) : present.backBufferHeight;
        // windowed and full are opposites, so equal values mean a switch is due: windowed = true
        // with full = true asks for full screen. When the window mode and both sizes already
        // agree, ChangeResolution is not called.
        if (present.windowed == full || present.backBufferWidth != width ||
            present.backBufferHeight != height)
            graphics->ChangeResolution(float(width), float(height), full);
        // Whatever the change did: the mode of the size in effect, or none.
        graphics->currentMode_ = nullptr;
        for (DisplayMode& offered : graphics->displayModes_)
            if (uint32_t(offered.width) == present.backBufferWidth &&
                uint32_t(offered.height) == present.backBufferHeight) {
                graphics->currentMode_ = &offered;
                break;
            }
    }
    if (Settings::Exists()) {
        Settings& settings = *Settings::Instance();
        if (graphics != nullptr) {
            // Taken from the graphics state rather than the knobs, so the file gets the size in
            // effect even if the change did not give what was asked.
            settings.SetWindowWidth(int(graphics->presentParams_.backBufferWidth));
            settings.SetWindowHeight(int(graphics->presentParams_.backBufferHeight));
            settings.SetFullScreen(!graphics->presentParams_.windowed);
        }
        if (menu != nullptr) {
            settings.SetEffectsVolume(menu->savedEffectsVolume_);
            settings.SetMusicVolume(menu->savedMusicVolume_);
        }
        settings.Save();
    }
    // Stands outside the conditions, so the screen also closes when there is no graphics system or
    // settings object.
    backRequested_ = true;
}

void OptionsState::Update() {
    if (applyRequested_) Apply();
    if (pressed_) {
        // Null for the two buttons, which have nothing to drag; they take the release branch even
        // while the control is held.
        Slider* knob = selected_ >= 0 && selected_ < kRowCount ? Knob(selected_) : nullptr;
        const Transform* pointer = TransformOf(owner_);
        Transform* dragged = knob != nullptr ? TransformOf(items_[selected_]) : nullptr;
        if (PauseMenu::SelectHeld() && dragged != nullptr && pointer != nullptr) {
            // Only x is taken from the pointer, so it may stray above or below the track during a
            // drag.
            dragged->position_.x = pointer->position_.x;
            // The slider keeps the knob on its track and tells its stop now,
            // so the value below shows in this frame.
            knob->Update();
            // Holding the knob counts as a choice even if it ends on the same stop; from here
            // ChosenMode goes by its index.
            if (selected_ == kResolutions) keepSize_ = false;
        } else {
            if (selected_ == kApply || selected_ == kReturn) PlaceMarkerBeside(selected_, false);
            pressed_ = false;
        }
    }
    RefreshValueTexts();
}

// The marker stands for the whole set, which Enter makes together; once it no longer resolves, a
// repeated call skips the destroys. The requests are cleared either way, or a leftover
// backRequested_ would lead straight back on the next visit.
void OptionsState::Exit() {
    if (trainSprite_.IsValid()) {
        Destroy(trainSprite_);
        Destroy(background_);
        for (int row = 0; row < kRowCount; ++row) {
            Destroy(valueTexts_[row]);
            Destroy(labels_[row]);
            Destroy(tracks_[row]);
        }
        for (Handle<GameObject>& item : items_) Destroy(item);
        for (Handle<GameObject>& cloud : clouds_) Destroy(cloud);
    }
    applyRequested_ = false;
    backRequested_ = false;
}

}  // namespace Vantorin::PauseMenuState
