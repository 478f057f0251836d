#pragma once

#include <cstdint>
#include <string>

#include "core/Memory.h"

namespace Vantorin {

class GameObject;
class Message;
class Stream;
template <class T>
class ComponentTypeCreator;

// Base of every component: the data and behaviour of a game object. A
// component reads and writes its values through a stream, looks up its
// siblings in Initialize and refers to other objects through handles.
//
// Every concrete component class names itself once, as its data files do:
//     static constexpr const char* kTypeName = "Body";
// GameObject::GetComponent<T>(), GameObject::AddComponent(T*) and
// Factory::AddCreator<T>() use that name.
class Component : public MemoryObject {
public:
    Component() = default;
    ~Component() override = default;

    // Writes the component's values.
    virtual void Serialize(Stream& stream) = 0;
    // Reads the values in exactly the order Serialize writes them.
    virtual void Deserialize(Stream& stream) = 0;
    // Called once the owner is set and every sibling exists.
    virtual void Initialize() = 0;
    // A message sent to the object (GameObject::SendMessage). A class that
    // hears none leaves this out: its object then passes over it.
    virtual void HandleMessage(Message*) {}
    // The bits (GameObject::NameBitOf) of the component names of which the
    // other object of a collision must hold one at least for HandleMessage
    // to act on the collision's message: a handler that only looks for the
    // other object's planet, say, gives the planet's bit. Collisions with
    // objects that hold none of them may pass the component by. Fixed for
    // the component's life; every bit (the default): any collision may
    // matter.
    virtual uint64_t CollisionPartnerBits() const { return ~uint64_t(0); }
    // The per-frame step; the frame time comes from the core.
    virtual void Update() {}
    // A hint given by a walk over many objects shortly before this
    // component's Update: start loading what that update reads beyond the
    // component itself (its siblings, its own arrays) with Prefetch. It
    // changes nothing; the component's own memory is already at hand.
    virtual void PrefetchParts() const {}
    // False for a component whose class keeps the empty Update above, and
    // while a component rests (SetResting): its object passes over it each
    // frame, and game logic passes over an object with nothing else to
    // update. The factory's creators tell the first from the class; a
    // component made any other way counts as having an update.
    bool HasUpdate() const { return hasUpdate_ && !resting_; }
    // False for a component whose class keeps the empty HandleMessage above,
    // and while it does not listen (SetListening): messages sent to its
    // object pass it by. The factory's creators tell the first from the
    // class; a component made any other way hears every message.
    bool HearsMessages() const { return hearsMessages_ && listening_; }
    bool IsResting() const { return resting_; }

    GameObject* GetOwner() const { return owner_; }
    void SetOwner(GameObject* owner) { owner_ = owner; }
    // The path the values were read from; empty when not read from a file.
    const std::string& GetDataFile() const { return dataFile_; }
    void SetDataFile(const std::string& path) { dataFile_ = path; }

protected:
    // A component whose update has nothing to do until something calls on
    // it again (a model between glows) rests: its object leaves it out of
    // the update walk, and game logic leaves out the object when nothing
    // else in it updates. Resting must leave out only updates that would
    // change nothing; waking in the middle of a frame's walk, the component
    // is stepped in that frame when the walk has not passed it yet, as a
    // walk over every component would have stepped it.
    void SetResting(bool resting);
    // A component whose handler would do nothing with any message for now
    // (a state machine none of whose states hears messages) stops listening,
    // so that its object's messages do not load it; it may listen again at
    // any time, also while a message is delivered.
    void SetListening(bool listening);

    GameObject* owner_ = nullptr;
    std::string dataFile_;

private:
    template <class T>
    friend class ComponentTypeCreator;
    friend class GameObject;
    bool hasUpdate_ = true;
    bool hearsMessages_ = true;
    bool resting_ = false;
    bool listening_ = true;
    // The object whose map holds the component (set from AddComponent to
    // the removal, unlike the owner, which Initialize sets).
    GameObject* holder_ = nullptr;
};

}  // namespace Vantorin
