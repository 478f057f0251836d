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
//    id when a container is keyed by pointer or hashed).
// 2. Append the part to MatchParts() in MatchDeterminismTest.cpp, and name
//    the system and what the part does in the test's comment.
// 3. Run the test in the dev and the final configuration: both must give
//    the same value. Record it as kExpected, and say in the commit message
//    and the closing note why it changed. Where the two configurations
//    differ, find the cause (memory read before it was written, an order
//    that follows addresses, a random draw outside the seeded sequence)
//    rather than keeping two values.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "QuietInput.h"
#include "SteppedFrameDriver.h"
#include "TestPaths.h"
#include "core/Core.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/NetworkMemory.h"
#include "core/Random.h"
#include "core/Vector3.h"
#include "core/WindowMessages.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "input/Input.h"
#include "network/MessageRouter.h"
#include "network/MessageSerializer.h"
#include "network/Network.h"
#include "physics/PhysicsWorld.h"
#include "rendering/Backdrop.h"
#include "rendering/Camera.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/ParticleSystem.h"
#include "rendering/Sparkle.h"
#include "rendering/Sprite.h"

namespace Vantorin {

// 64-bit FNV-1a over the values added, in the order they are added. Floats
// go in by their bits: a match that differs in the last bit differs.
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
    // The id of the component's object, 0 for none.
    void AddOwner(const Component* component) {
        const GameObject* owner = component != nullptr ? component->GetOwner() : nullptr;
        Add(owner != nullptr ? owner->GetId() : 0u);
    }
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 14695981039346656037ull;
};

class Match;

// What one system adds to the match (see the top of this file). Either step
// may be empty.
struct MatchPart {
    const char* name;
    std::function<void(Match& match)> setUp;
    std::function<void(Match& match, MatchHash& hash)> hash;
};

// The systems of a match without a window, a renderer or sound, in the
// program's order, over the shipped data files (the source folder is the
// working folder while it lives). Offline: the router applies every action
// at once, and network ids are handed out by the local counter.
class Match {
public:
    explicit Match(unsigned seed) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(TestPaths::kSourceFolder);
        Core::ResetFrameTiming();
        // Particles share one emission clock, and each particle draws from
        // the random sequence: a match must not start with the last one's
        // clock.
        ParticleSystem::ResetEmissionClock();
        RandomSeed(seed);
        // Sparkles draw their particles from Random() on the emission clock
        // every particle system shares: a match starts it afresh.
        ParticleSystem::ResetEmissionClock();
        // Graphics registers these; nothing draws them.
        factory_.AddCreator<Model>();
        factory_.AddCreator<Camera>();
        factory_.AddCreator<Light>();
        factory_.AddCreator<Sprite>();
        factory_.AddCreator<Sparkle>();
        factory_.AddCreator<Backdrop>();
        logic_ = std::make_unique<GameLogic>();
        networkMemory_ = std::make_unique<NetworkMemory>();
        serializer_ = std::make_unique<MessageSerializer>();
        serializer_->Initialize();
        NetworkOptions options;
        options.withoutThread = true;
        network_ = std::make_unique<Network>(options);
        router_ = std::make_unique<MessageRouter>();
        core_.SetStepMode(true);
        for (System* system :
             {static_cast<System*>(input_.get()), static_cast<System*>(&physics_),
              static_cast<System*>(logic_.get()), static_cast<System*>(&events_),
              static_cast<System*>(&factory_), static_cast<System*>(network_.get())})
            core_.AddSystem(system);
        core_.AddSystem(&driver_);
    }
    ~Match() {
        factory_.DestroyAll();
        core_.RemoveAllSystems();
        router_.reset();
        network_.reset();
        serializer_.reset();
        networkMemory_.reset();
        logic_.reset();
        std::filesystem::current_path(previous_);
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
        driver_.Run(core_, frames, [this](float) {
            auto due = steps_.equal_range(frame_);
            for (auto it = due.first; it != due.second; ++it) it->second();
            ++frame_;
        });
        MatchHash hash;
        for (const MatchPart& part : parts) {
            hash.Add(std::string(part.name));
            if (part.hash) part.hash(*this, hash);
        }
        return hash.Value();
    }

    // Runs `step` at the end of frame `frame` (0 is the first), after every
    // system's update, in the order scheduled.
    void At(int frame, std::function<void()> step) { steps_.emplace(frame, std::move(step)); }
    // A key goes down or up at the end of frame `frame`, as the window would
    // report it.
    void Press(int frame, uint8_t key) { Key(frame, key, true); }
    void Release(int frame, uint8_t key) { Key(frame, key, false); }
    // The mouse wheel turns by `delta` (120 a notch; 0 stops it) at the end of frame `frame`.
    void Wheel(int frame, int32_t delta) {
        At(frame, [this, delta] {
            MouseWheel message(delta);
            core_.Broadcast(&message);
        });
    }

    // While `hold` answers true, frames take no game time (as the pause
    // menu's step mode makes them).
    void HoldWhile(std::function<bool()> hold) { driver_.SetHold(std::move(hold)); }

    Factory& GetFactory() { return factory_; }
    GameLogic& GetLogic() { return *logic_; }
    MainLevel1& GetLevel() { return logic_->GetMainLevel1(); }
    Network& GetNetwork() { return *network_; }
    MessageRouter& GetRouter() { return *router_; }

private:
    void Key(int frame, uint8_t key, bool down) {
        At(frame, [this, key, down] {
            VirtualKey message(key, down);
            core_.Broadcast(&message);
        });
    }

    std::filesystem::path previous_;
    DataManager cache_;
    Core core_;
    Events events_;
    Factory factory_;
    PhysicsWorld physics_;
    std::unique_ptr<Input> input_ = MakeQuietInput();
    std::unique_ptr<GameLogic> logic_;
    std::unique_ptr<NetworkMemory> networkMemory_;
    std::unique_ptr<MessageSerializer> serializer_;
    std::unique_ptr<Network> network_;
    std::unique_ptr<MessageRouter> router_;
    SteppedFrameDriver driver_;
    std::multimap<int, std::function<void()>> steps_;
    int frame_ = 0;
};

}  // namespace Vantorin
