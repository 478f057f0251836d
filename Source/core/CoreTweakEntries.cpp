/*
 * Connects the core to the tweak bar through plain callbacks: a getter copies the current value
 * into the bar's buffer, a setter hands the edited one to Core. The static timing settings need no
 * object and pass null; the other entries pass their Core or System as the callback's pointer, so
 * that object must stay alive while the bar can still call back.
 */
#include "core/CoreTweakEntries.h"

#include "core/TweakBar.h"

namespace Vantorin {

namespace {

float Read(const void* value) {
    return *static_cast<const float*>(value);
}
void Write(void* value, float number) {
    *static_cast<float*>(value) = number;
}

void SetLockingFrameRate(const void* value, void*) {
    Core::SetLockingFrameRate(Read(value));
}
void GetLockingFrameRate(void* value, void*) {
    Write(value, Core::GetLockingFrameRate());
}
void SetDefaultFrameRate(const void* value, void*) {
    Core::SetDefaultFrameRate(Read(value));
}
void GetDefaultFrameRate(void* value, void*) {
    Write(value, Core::GetDefaultFrameRate());
}
void SetPausedThreshold(const void* value, void*) {
    Core::SetPausedThreshold(Read(value));
}
void GetPausedThreshold(void* value, void*) {
    Write(value, Core::GetPausedThreshold());
}

void SetMultiplier(const void* value, void* core) {
    static_cast<Core*>(core)->SetFrameTimeMultiplier(Read(value));
}
void GetMultiplier(void* value, void* core) {
    Write(value, static_cast<Core*>(core)->GetFrameTimeMultiplier());
}
void GetFrameRate(void* value, void* core) {
    Write(value, static_cast<Core*>(core)->GetFrameRate());
}
void GetGameTime(void* value, void* core) {
    Write(value, static_cast<Core*>(core)->GetGameTime());
}
void GetProfileValue(void* value, void* system) {
    Write(value, static_cast<System*>(system)->GetProfileValue());
}

}  // namespace

void CoreTweakEntries::AddLoopEntries(Core& core) {
    TweakBar* bar = TweakBar::GetMainBar();
    if (!bar) return;
    bar->SetGroup("GENERAL");
    bar->AddSeparator("", "");
    // Shows 60 while the lock is still off; the first edit switches it on. The minimum also keeps
    // the rate, which is divided by, away from zero.
    bar->AddVarCB("Locking Frame Rate", TW_TYPE_FLOAT, &SetLockingFrameRate, &GetLockingFrameRate,
                  nullptr, "step=0.25 min=30.0");
    // An edit leaves the pause limit's time alone: going from 60 to 30 with a threshold of 5 keeps
    // it at 5/60 s until the threshold entry is set too.
    bar->AddVarCB("Default Frame Rate", TW_TYPE_FLOAT, &SetDefaultFrameRate, &GetDefaultFrameRate,
                  nullptr, "step=0.25 min=30.0 max=60.0");
    bar->AddVarCB("Paused Treshhold", TW_TYPE_FLOAT, &SetPausedThreshold, &GetPausedThreshold,
                  nullptr, "step=0.1 min=1.0 max=10.0");
    // At 0 every scaled frame time is 0, so game time stands still while systems go on updating.
    bar->AddVarCB("Frame Time Multiplier", TW_TYPE_FLOAT, &SetMultiplier, &GetMultiplier, &core,
                  "precision=2 step=0.25 min=0.0 max=10.0 keydecr=F3 keyincr=F4");

    bar->SetGroup("PROFILER");
    bar->AddSeparator("", "");
    // A null setter makes the entry read-only.
    bar->AddVarCB("Frame Rate", TW_TYPE_FLOAT, nullptr, &GetFrameRate, &core, "precision=4");
    bar->AddVarCB("Game Time", TW_TYPE_FLOAT, nullptr, &GetGameTime, &core, "precision=2");
}

void CoreTweakEntries::AddSystemEntry(System& system) {
    TweakBar* bar = TweakBar::GetMainBar();
    if (!bar) return;
    // Systems added before Core::Run get here ahead of AddLoopEntries, so the group has to be
    // chosen again for each entry. The value shown is seconds times 100: an update of 2 ms reads
    // 0.2.
    bar->SetGroup("PROFILER");
    bar->AddVarCB(system.GetName(), TW_TYPE_FLOAT, nullptr, &GetProfileValue, &system,
                  "precision=4");
}

}  // namespace Vantorin
