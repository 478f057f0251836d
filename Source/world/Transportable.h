#pragma once

#include <set>
#include <string>

#include "core/Component.h"

namespace Vantorin {

class Resource;

// What passenger carts carry between buildings: a worker or an element. It
// is always in a holder (a house, an industry or a passenger cart) and wants
// to go next to a building of one of its wanted kinds (ResourceKind). A busy
// transportable (a worker at work or asleep) is not taken away.
//
// The holder and the holder's transportable point at each other; whichever
// of the two goes first clears the other's pointer, so neither ever holds a
// freed one.
//
// Data file: no values.
class Transportable : public Component {
public:
    static constexpr const char* kTypeName = "Transportable";

    enum Type { WorkerType = 0, ElementType = 1 };

    Transportable() = default;
    // Leaves its holder: the holder's transportable is cleared when it is
    // this one.
    ~Transportable() override;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}

    // "WORKER" 0, "ELEMENT" 1; another word is reported and gives WORKER.
    static int StringToType(const std::string& word);

    // Moves to a new holder: a TransportEvent Left with the old holder, then
    // Arrived with the new one, each to every component of the object in
    // order, then the holder changes. The holders' own transportable
    // pointers are theirs to set (carts and buildings take and give).
    void SetHolder(Resource* holder);
    // Sets the holder without events (a house's new worker starts at home).
    void PlaceIn(Resource* holder) { holder_ = holder; }
    Resource* GetHolder() const { return holder_; }
    // The holder's destruction clears it.
    void ForgetHolder() { holder_ = nullptr; }

    // The wanted set becomes exactly { kind }.
    void SetWantedKind(unsigned kind);
    void AddWantedKind(unsigned kind) { wantedKinds_.insert(kind); }
    bool Wants(unsigned kind) const { return wantedKinds_.count(kind) != 0; }

    int type_ = WorkerType;
    bool busy_ = false;

private:
    Resource* holder_ = nullptr;
    std::set<unsigned> wantedKinds_;
};

}  // namespace Vantorin
