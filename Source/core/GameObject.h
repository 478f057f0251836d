#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Handle.h"
#include "core/Memory.h"
#include "core/MemoryAllocator.h"

namespace Vantorin {

class Component;
class Message;
class Stream;

// Everything in the game world: an id, the data file it was made from and its
// components by name. It has no behaviour of its own; it forwards
// initialization, messages and the update to its components.
//
// Components are kept in ascending byte order of their names, and that is
// the order in which they are initialized, sent messages, updated, deleted
// and saved into a level: deterministic, and the same on every run. The
// update calls only the components with an update of their own
// (Component::HasUpdate), from a list kept beside the map.
class GameObject : public MemoryObject {
public:
    // Transparent ordering: looking a name up builds no string.
    using ComponentMap = std::map<std::string, Component*, std::less<>>;
    using ComponentPair = ComponentMap::value_type;

    GameObject() = default;
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Reads the object file: pairs of component type name and data file name
    // until the stream ends, creating each component through the factory.
    void Deserialize(Stream& stream);
    // Where a component of the object file's pair (type name, data file
    // name) takes its values from.
    static std::string ComponentFilePath(const std::string& type, const std::string& file) {
        return "Components/" + type + "s/" + file;
    }
    // Takes ownership of the component. A name already present is reported;
    // the component is then not added and false is returned (the caller keeps it).
    bool AddComponent(const std::string& name, Component* component);
    // As above, under the component class's own name.
    template <class T>
    bool AddComponent(T* component) {
        return AddComponent(T::kTypeName, component);
    }
    // Sets every component's owner, then initializes every component.
    void Initialize();
    // Hands the message to every component that hears messages
    // (Component::HearsMessages), in name order.
    void SendMessage(Message* message);
    // False when no component that hears messages would act on a collision
    // with `other` (Component::CollisionPartnerBits): none hears, or each
    // acts only on objects holding a component `other` surely lacks. The
    // collision then need not be sent at all.
    bool HearsCollisionWith(const GameObject& other);
    // What HearsCollisionWith reads of an object, for a caller that asks
    // about many pairs of objects at once: copies taken from each object
    // answer as the objects would while no object's revision moved since
    // (GetRevisionMoves).
    struct CollisionFilter {
        uint64_t partnerBits = ~uint64_t(0);
        uint64_t nameBits = ~uint64_t(0);
    };
    // The object's filter now. While a message is delivered to the object
    // and its hearing list is out of date, it hears every collision.
    CollisionFilter GetCollisionFilter();
    // HearsCollisionWith by the receiver's partner bits and the other's
    // name bits. Every bit: a component may act on any collision, also
    // with an object that holds no component.
    static bool Hears(uint64_t partnerBits, uint64_t otherNameBits) {
        return partnerBits == ~uint64_t(0) || (partnerBits & otherNameBits) != 0;
    }
    // One bit for each name a component joined under (NameBitOf): a name
    // whose bit is clear is surely absent.
    uint64_t GetNameBits() const { return nameBits_; }
    // Counts every move of any object's revision.
    static uint64_t GetRevisionMoves() { return revisionMoves_; }
    // The bit that stands for a component name in an object's set of names
    // (several names share a bit).
    static uint64_t NameBitOf(std::string_view name);
    // Deletes the components queued for removal, then updates the rest.
    void Update();
    // Has the factory delete this object at its next update.
    void Destroy();
    // Takes the component out at once without deleting it: the caller owns it
    // then. Null when there is none of that name.
    Component* RemoveComponent(const std::string& name);
    // Queues the component for deletion at the start of the next update.
    void QueueComponentRemoval(const std::string& name);
    // True while a component has an update of its own or a removal is
    // queued: game logic steps only such objects (Factory::GetUpdatedObjects).
    bool NeedsUpdate() const { return updating_ > 0 || removalsQueued_; }
    // Moves whenever a component joins, leaves, rests, wakes or starts or
    // stops listening: components found by name stay this object's while it
    // has not moved.
    uint64_t GetRevision() const { return revision_; }

    Component* GetComponent(std::string_view name) const;
    // The component registered under T's own name, or null when absent or of
    // another type.
    template <class T>
    T* GetComponent() const {
        return dynamic_cast<T*>(GetComponent(T::kTypeName));
    }
    // A component added under another name than its type's is found with
    // GetComponent(name) and a dynamic_cast.
    const ComponentMap& GetComponents() const { return components_; }

    // Hints for a walk over many objects (game logic's update walk), given a
    // few objects ahead of the one it updates so that it does not wait on
    // memory object by object: each asks the processor to start loading
    // what the next update reads first. They change nothing. Each reads
    // only what the one before it loaded: the object's own fields, then
    // the list of components with an update, then those components, then
    // what each component's update reads beyond it (PrefetchParts; only
    // while the list is current, so that every component in it lives).
    void PrefetchFields() const;
    void PrefetchUpdateList() const;
    void PrefetchUpdated() const;
    void PrefetchUpdatedParts() const;
    // Where PrefetchUpdated starts fetching the component with an update at
    // `index` of the list (below its length), as the list was last made:
    // the start of the component's whole object.
    const void* PrefetchedStartAt(size_t index) const {
        return index == 0 ? firstUpdatedStart_ : updated_[index].start;
    }

    Handle<GameObject> GetHandle() { return Handle<GameObject>(id_, this); }
    uint32_t GetId() const { return id_; }
    const std::string& GetArchetypeFile() const { return archetypeFile_; }

private:
    friend class Factory;

    // Calls `f` for every component in order; components added or removed by
    // a call are taken into account (a removed one is not visited again, an
    // added one is visited when it sorts after the current one).
    template <class F>
    void ForEachComponent(F f);
    // The same from the component at `from` on.
    template <class F>
    void ForEachComponentFrom(ComponentMap::iterator from, F f);
    friend class Component;

    // Counts a component joining or leaving the object.
    void Count(const Component* component, int change);
    // A held component comes to rest or wakes (Component::SetResting).
    void SetResting(Component* component, bool resting);
    // A component starts or stops listening (Component::SetListening): the
    // hearing list is made again before the next message.
    void HearingChanged() { MoveRevision(); }
    void MoveRevision() {
        ++revision_;
        ++revisionMoves_;
    }
    // After the components or the queued removals changed: the factory lists
    // the object while it needs updates.
    void UpdateNeedChanged();
    // The components with an update, as the map now holds them.
    void ListUpdatedComponents();
    // The components that hear messages, as the map now holds them.
    void ListHearingComponents();

    // The component with an update at `index` of the list (below
    // updatedCount_): the first without reading the list.
    Component* UpdatedAt(size_t index) const {
        return index == 0 ? firstUpdated_ : updated_[index].component;
    }
    // The component that hears messages at `index` of the list (below
    // hearingCount_): the front ones without reading the list.
    Component* HearingAt(size_t index) const {
        return index < kHearingFront ? hearingFront_[index] : hearing_[index];
    }

    // A component with an update and where its whole object starts, found
    // when the list is made (a stale list's components may be gone, so the
    // prefetch must not ask them then): a class that derives from Component
    // virtually (a cart, a resource) holds its Component behind its own
    // fields, while its update reads those fields first.
    struct UpdatedEntry {
        Component* component;
        const void* start;
    };

    // How many components have an update of their own and are not resting.
    int updating_ = 0;
    // In the factory's list of objects it updates (kept by the factory).
    bool listed_ = false;

    // What the update walk reads of every object lies within 72 bytes, and
    // what a collision's messages read of it comes right after, the id and
    // the revision shared between them, so that a walk over many objects or
    // many collisions touches little of each.
    //
    // The components with an update of their own, in name order: what each
    // update walks beyond the first. Made again from the map when the
    // components changed (the revision moved) since it was made. Their names
    // lie apart, read only when an update changed the components, so that
    // the walk reads the entries of a whole object in one cache line or two.
    std::vector<UpdatedEntry> updated_;
    // The list's first component, the start of its whole object and the
    // list's length, as updated_ holds them.
    const void* firstUpdatedStart_ = nullptr;
    Component* firstUpdated_ = nullptr;
    uint32_t updatedCount_ = 0;
    // componentsToRemove_ is not empty.
    bool removalsQueued_ = false;
    uint64_t updatedRevision_ = ~uint64_t(0);

    // Both walks: the id (a handle to the object holds it) and the revision.
    uint32_t id_ = 0;
    // How many messages are being delivered to the object (a handler may
    // send another).
    int sending_ = 0;
    // Moves whenever a component joins, leaves, rests, wakes or starts or
    // stops listening.
    uint64_t revision_ = 0;

    // What a collision's messages read: whether the object hears the other
    // (HearsCollisionWith reads these 32 bytes on a 16-byte boundary, most
    // often in one cache line), and its hearing list's length and front.
    uint64_t hearingRevision_ = ~uint64_t(0);
    // One bit for each name a component joined under (a hash of the name
    // picks it): a name whose bit is clear is surely absent, so most lookups
    // of a name the object lacks end here. The bits of names that left stay.
    uint64_t nameBits_ = 0;
    // The union of CollisionPartnerBits over the components in hearing_.
    uint64_t collisionPartnerBits_ = 0;
    uint32_t hearingCount_ = 0;
    // hearing_'s first entries: most objects have no more components that
    // hear messages, and a message to them reads no list from elsewhere.
    static constexpr uint32_t kHearingFront = 3;
    Component* hearingFront_[kHearingFront] = {};
    // The same as updated_ for the components that hear messages: what a
    // message walks. Made again only between messages, never while one is
    // delivered. The names they joined under lie apart (hearingNames_, in
    // the same order): a message reads one only when a handler changed the
    // object, and a crowd's messages reach objects out of the cache.
    std::vector<Component*> hearing_;

    ComponentMap components_;
    std::set<std::string, std::less<std::string>, MemoryAllocator<std::string>> componentsToRemove_;
    std::string archetypeFile_;
    std::vector<std::string> updatedNames_;
    std::vector<std::string> hearingNames_;

    static uint64_t revisionMoves_;
};

// T's component of an object that may be missing: null without the object.
template <class T>
T* ComponentOf(const GameObject* object) {
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}
// T's component of the object a handle gives: null once the object went.
template <class T>
T* ComponentOf(const Handle<GameObject>& handle) {
    return ComponentOf<T>(handle.Get());
}

}  // namespace Vantorin
