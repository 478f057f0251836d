#pragma once

// A whole match as a pure function of its seed and its input: the main
// level from its shipped level file, headless, seeded, stepped a fixed
// number of frames of the default frame time with scripted keys, then one
// 64-bit hash over the match's state in a fixed order, by ids (object ids,
// planet numbers, cell indices, network ids), never by pointers.
//
// How a gameplay system joins the check (MatchDeterminismTest.cpp):
// 1. Write a MatchPart: its setUp runs once the level has loaded, before the
//    first frame, and brings the system into play: seeded objects
//    (match.GetFactory().CreateObject, values drawn from Random()), routed
//    actions at chosen frames (match.At(frame, ...), through
//    Network::CreateMessage and MessageRouter::RouteMessage), keys of its own
//    (match.Press / match.Release). Its hash adds the system's state by id
//    to the MatchHash, in an order that does not rest on addresses (sort by
//    id when a container is keyed by pointer or hashed); object and event
//    ids go in with AddId / AddEventId (AddOwner for a component's object).
// 2. Append the part to MatchParts() in MatchDeterminismTest.cpp, and name
//    the system and what the part does in the test's comment.
// 3. Run the test in the dev and the final configuration: both must give
//    the same value. Record it as kExpected, and say in the commit message
//    and the closing note why it changed. Where the two configurations
//    differ, find the cause (memory read before it was written, an order
//    that follows addresses, a random draw outside the seeded sequence)
//    rather than keeping two values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "OfflineNetwork.h"
#include "QuietInput.h"
#include "SteppedFrameDriver.h"
#include "WindowStandIn.h"
#include "core/Core.h"
#include "core/EngineHarness.h"
#include "core/Events.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "core/Random.h"
#include "core/System.h"
#include "core/Vector3.h"
#include "core/WindowMessages.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "input/Input.h"
#include "physics/PhysicsWorld.h"
#include "rendering/Backdrop.h"
#include "rendering/Camera.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/Sparkle.h"
#include "rendering/Sprite.h"

namespace Vantorin {

// 64-bit FNV-1a over the values added, in the order they are added. Floats
// go in by their bits: a match that differs in the last bit differs. Ids go
// in through AddId / AddEventId / AddOwner, never Add.
class MatchHash {
public:
    void AddBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 1099511628211ull;
    }
    // Numbers and enumerations (no structs: their padding is not state).
    template <class T>
    void Add(T value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "add the members one by one");
        AddBytes(&value, sizeof(value));
    }
    void Add(const Vector3& value) {
        Add(value.x);
        Add(value.y);
        Add(value.z);
    }
    void Add(const std::string& text) {
        Add(text.size());
        AddBytes(text.data(), text.size());
    }
    // An object's id. Ids are a peer's own numbering, not the match's: the
    // objects of its interface (a pause menu's) take numbers too, which
    // every later object's id moves by. So an id goes in as the order in
    // which this hash first met it (0, no object, stays 0): two matches that
    // made the same objects in the same order agree, whatever their numbers.
    void AddId(uint32_t id) { Add(Label(objectLabels_, id)); }
    // An event's id (a delayed call's handle), by the same rule.
    void AddEventId(uint32_t id) { Add(Label(eventLabels_, id)); }
    // The id of the component's object, 0 for none.
    void AddOwner(const Component* component) {
        const GameObject* owner = component != nullptr ? component->GetOwner() : nullptr;
        AddId(owner != nullptr ? owner->GetId() : 0u);
    }
    uint64_t Value() const { return value_; }

private:
    static uint32_t Label(std::map<uint32_t, uint32_t>& labels, uint32_t id) {
        if (id == 0) return 0;
        return labels.emplace(id, static_cast<uint32_t>(labels.size() + 1)).first->second;
    }

    uint64_t value_ = 14695981039346656037ull;
    std::map<uint32_t, uint32_t> objectLabels_;
    std::map<uint32_t, uint32_t> eventLabels_;
};

class Match;

// Each part's own hash at points of a match's game time: two runs of one
// seed traced alike show the first moment and the part where they part.
struct MatchTrace {
    // Game time in whole default frames -> each part's hash, in the parts'
    // order. A moment held by a pause is traced once, at its first frame.
    std::map<int, std::vector<uint64_t>> moments;
};

// What one system adds to the match (see the top of this file). Either step
// may be empty.
struct MatchPart {
    const char* name;
    std::function<void(Match& match)> setUp;
    std::function<void(Match& match, MatchHash& hash)> hash;
};

// The systems of a match without a window, a renderer or sound, in the
// program's order, over the shipped data files (the harness in the source
// folder). Offline: the router applies every action at once, and network
// ids are handed out by the local counter.
class Match : EngineHarness {
public:
    explicit Match(unsigned seed) : EngineHarness(HarnessFolder::Source) {
        Core::ResetFrameTiming();
        RandomSeed(seed);
        // Graphics registers these; nothing draws them.
        AddCreators<Model, Camera, Light, Sprite, Sparkle, Backdrop>();
        logic_ = std::make_unique<GameLogic>();
        offline_ = std::make_unique<OfflineNetwork>();
        core_.SetStepMode(true);
        for (System* system : {static_cast<System*>(input_.get()), static_cast<System*>(&window_),
                               static_cast<System*>(&physics_), static_cast<System*>(logic_.get()),
                               static_cast<System*>(&events_), static_cast<System*>(&factory_),
                               static_cast<System*>(&offline_->GetNetwork())})
            core_.AddSystem(system);
        core_.AddSystem(&driver_);
    }
    ~Match() {
        factory_.DestroyAll();
        core_.RemoveAllSystems();
        offline_.reset();
        logic_.reset();
    }
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // Pushes the main level (it loads its level file), sets every part up,
    // runs `frames` frames with the scheduled steps, and hashes every part.
    uint64_t Play(int frames, const std::vector<MatchPart>& parts) {
        logic_->PushState(&logic_->GetMainLevel1());
        for (const MatchPart& part : parts)
            if (part.setUp) part.setUp(*this);
        frame_ = 0;
        heldFrame_ = 0;
        // The driver's own count would take held frames: the match ends
        // itself after `frames` frames that take game time.
        driver_.Run(core_, std::numeric_limits<int>::max(), [this, frames, &parts](float gameTime) {
            if (driver_.IsHeld())
                RunDue(heldSteps_, heldFrame_++);
            else
                RunDue(steps_, frame_++);
            if (trace_ != nullptr) Trace(gameTime, parts);
            if (frame_ >= frames) {
                Message quit(MessageType::Quit);
                core_.Broadcast(&quit);
            }
        });
        over_ = true;
        MatchHash hash;
        for (const MatchPart& part : parts) {
            hash.Add(std::string(part.name));
            if (part.hash) part.hash(*this, hash);
        }
        return hash.Value();
    }

    // Runs `step` at the end of frame `frame` (0 is the first) of those that
    // take game time, after every system's update, in the order scheduled.
    void At(int frame, std::function<void()> step) { steps_.emplace(frame, std::move(step)); }
    // Runs `step` at the end of held frame `frame` (0 is the first held one;
    // see HoldWhile): frames that take no game time are counted apart.
    void AtHeld(int frame, std::function<void()> step) {
        heldSteps_.emplace(frame, std::move(step));
    }
    // A key goes down or up as the window reports it: queued at the end of
    // frame `frame` (or held frame), handed on in the next one (WindowStandIn).
    void Press(int frame, uint8_t key) { At(frame, KeyStep(key, true)); }
    void Release(int frame, uint8_t key) { At(frame, KeyStep(key, false)); }
    void PressHeld(int frame, uint8_t key) { AtHeld(frame, KeyStep(key, true)); }
    void ReleaseHeld(int frame, uint8_t key) { AtHeld(frame, KeyStep(key, false)); }
    // The mouse wheel turns by `delta` (120 a notch; 0 stops it), handed on
    // as a key is.
    void Wheel(int frame, int32_t delta) {
        At(frame, [this, delta] {
            window_.Queue([this, delta] {
                MouseWheel message(delta);
                core_.Broadcast(&message);
            });
        });
    }

    // True once the frames have run: a part's hash is also asked for
    // during the match when it is traced (TraceInto).
    bool IsOver() const { return over_; }

    // Traces each part every `every` frames of game time into `trace`,
    // which must outlive the play.
    void TraceInto(MatchTrace* trace, int every) {
        trace_ = trace;
        traceEvery_ = every;
    }

    // While `hold` answers true, frames take no game time (as the pause
    // menu's step mode makes them); they count as held frames (AtHeld).
    void HoldWhile(std::function<bool()> hold) { driver_.SetHold(std::move(hold)); }

    Factory& GetFactory() { return factory_; }
    GameLogic& GetLogic() { return *logic_; }
    MainLevel1& GetLevel() { return logic_->GetMainLevel1(); }
    Network& GetNetwork() { return offline_->GetNetwork(); }
    MessageRouter& GetRouter() { return offline_->GetRouter(); }

private:
    void Trace(float gameTime, const std::vector<MatchPart>& parts) {
        const int moment = static_cast<int>(std::lround(gameTime / Core::GetDefaultFrameTime()));
        if (moment % traceEvery_ != 0 || trace_->moments.count(moment) != 0) return;
        std::vector<uint64_t>& hashes = trace_->moments[moment];
        for (const MatchPart& part : parts) {
            MatchHash hash;
            if (part.hash) part.hash(*this, hash);
            hashes.push_back(hash.Value());
        }
    }

    using Steps = std::multimap<int, std::function<void()>>;

    static void RunDue(const Steps& steps, int frame) {
        auto due = steps.equal_range(frame);
        for (auto it = due.first; it != due.second; ++it) it->second();
    }
    std::function<void()> KeyStep(uint8_t key, bool down) {
        return [this, key, down] {
            window_.Queue([this, key, down] {
                VirtualKey message(key, down);
                core_.Broadcast(&message);
            });
        };
    }

    Core core_;
    Events events_;
    PhysicsWorld physics_;
    std::unique_ptr<Input> input_ = MakeQuietInput();
    std::unique_ptr<GameLogic> logic_;
    std::unique_ptr<OfflineNetwork> offline_;
    WindowStandIn window_;
    SteppedFrameDriver driver_;
    Steps steps_;
    Steps heldSteps_;
    int frame_ = 0;
    int heldFrame_ = 0;
    bool over_ = false;
    MatchTrace* trace_ = nullptr;
    int traceEvery_ = 1;
};

// The first moment two traces of the same parts differ at and the parts
// that differ then, or an empty text when every moment both traced agrees.
inline std::string FirstDifference(const MatchTrace& a, const MatchTrace& b,
                                   const std::vector<MatchPart>& parts) {
    for (const auto& [moment, hashes] : a.moments) {
        auto other = b.moments.find(moment);
        if (other == b.moments.end() || other->second == hashes) continue;
        std::string text = "frame " + std::to_string(moment) + ":";
        for (size_t i = 0; i < parts.size() && i < hashes.size(); ++i)
            if (hashes[i] != other->second[i]) text += std::string(" ") + parts[i].name;
        return text;
    }
    return {};
}

}  // namespace Vantorin
