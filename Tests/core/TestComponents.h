#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "core/Connector.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "core/Stream.h"
#include "core/Transform.h"

namespace Vantorin {

// What the test components did, in order ("Probe:update", ...).
inline std::vector<std::string>& ComponentLog() {
    static std::vector<std::string> log;
    return log;
}

// A component with one value of each type and hooks for the tests.
class Probe : public Component {
public:
    static constexpr const char* kTypeName = "Probe";
    ~Probe() override {
        ComponentLog().push_back(tag_ + ":delete");
        if (onDelete_) onDelete_();
    }
    void Serialize(Stream& stream) override {
        stream.Write("[Count]").Write(count_).Write("\n");
        stream.Write("[Speed]").Write(speed_).Write("\n");
        stream.Write("[Label]").Write(label_).Write("\n");
    }
    void Deserialize(Stream& stream) override { stream.Read(count_).Read(speed_).Read(label_); }
    void Initialize() override {
        initializedWithOwner_ = owner_ != nullptr;
        ComponentLog().push_back(tag_ + ":init");
    }
    void HandleMessage(Message* message) override {
        ComponentLog().push_back(tag_ + ":msg" + std::to_string(message->type_));
        if (onMessage_) onMessage_(this);
    }
    void Update() override {
        ComponentLog().push_back(tag_ + ":update");
        if (onUpdate_) onUpdate_(this);
    }
    uint64_t CollisionPartnerBits() const override { return partners_; }
    using Component::SetResting;

    int count_ = 0;
    float speed_ = 0.0f;
    std::string label_ = "none";
    std::string tag_ = "Probe";
    bool initializedWithOwner_ = false;
    // What CollisionPartnerBits gives: any collision by default.
    uint64_t partners_ = ~uint64_t(0);
    std::function<void(Probe*)> onUpdate_;
    std::function<void(Probe*)> onMessage_;
    std::function<void()> onDelete_;
};

// The same component under other names, to see order and matching by name.
template <int N>
class NamedProbe : public Probe {
public:
    static constexpr const char* kTypeName = N == 1 ? "Alpha" : "Zulu";
    NamedProbe() { tag_ = "Probe" + std::to_string(N); }
};

// The probe under a name that need not be its class's ("Alpha" may hold a
// plain Probe added at run time), or null.
inline Probe* ProbeNamed(const GameObject* object, const char* name) {
    return object ? dynamic_cast<Probe*>(object->GetComponent(name)) : nullptr;
}

// The cache and the factory with the test components, in a fresh working
// folder of fixtures.
class FactoryFixture : public EngineHarness {
public:
    FactoryFixture() {
        ComponentLog().clear();
        AddCreators<Probe, NamedProbe<1>, NamedProbe<2>, Transform, Connector>();
    }

    std::string Write(const std::string& path, const std::string& text) {
        folder_.Write(path, text);
        return path;
    }
};

}  // namespace Vantorin
