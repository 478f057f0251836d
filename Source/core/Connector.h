#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Transform.h"

namespace Vantorin {

// Keeps other objects at fixed offsets from its owner, moving them with it
// every frame. Owned objects are created from its data file, written back
// when it is saved and destroyed with it; attached objects are hooked on by
// gameplay code at run time and are neither saved nor destroyed.
//
// Data file: "[NumberOfObjects]" n, then for every owned object
// "[ObjectName]" (its object file below Objects/, a free text:
// Stream::WriteText), "[OffsetPosition]" x , y , z and "[OffsetRotation]"
// x , y , z.
class Connector : public Component {
public:
    static constexpr const char* kTypeName = "Connector";
    // Where an entry's object sits in the owner's frame (the rotation's w is
    // 1 unless set otherwise).
    struct Offset {
        Vector3 position_;
        Quaternion rotation_;
    };
    // One cache line, which the update reads whole for every entry, every
    // frame.
    struct alignas(64) Connection {
        Handle<GameObject> object_;
        Offset offset_;
        // The object's Transform as found for the object of id followedId_
        // at revision followedRevision_: looked up by name again only when
        // the handle gives another object or the object's components
        // changed. An id names one object for good (ids are never reused);
        // objects of id 0 (made outside the factory) are looked up each time.
        mutable uint32_t followedId_ = 0;
        mutable uint64_t followedRevision_ = 0;
        mutable Transform* followed_ = nullptr;
    };
    static_assert(sizeof(Connection) == 64, "a connection fills one cache line");

    ~Connector() override;

    // Writes the owned objects that still exist.
    void Serialize(Stream& stream) override;
    // With owned objects already present (a level override, a clone) the
    // records are matched to them by object file, in order: matched entries
    // take the record's offset and keep their object, entries without a
    // record are destroyed, records without an entry make their object.
    // Otherwise every record makes its object (one the factory refuses makes
    // no entry). Values that cannot be read as written mark the stream
    // failed and leave existing entries as they were.
    void Deserialize(Stream& stream) override;
    void Initialize() override;
    // Moves every entry's object; rests while there is none (adding one wakes
    // it). An owned object destroyed without the connector is dropped from
    // it, reported once.
    void Update() override;
    // Starts loading the entries and the transforms the update moves.
    void PrefetchParts() const override;

    void AddOwnedObject(Handle<GameObject> object, const Vector3& offsetPosition,
                        const Quaternion& offsetRotation);
    void AttachObject(Handle<GameObject> object, const Vector3& offsetPosition,
                      const Quaternion& offsetRotation);

    // Lets one attached object go (every entry holding it), or all of them;
    // the objects themselves live on.
    void DetachObject(Handle<GameObject> object);
    void DetachAll() { attached_.clear(); }
    // Lets the last owned object go: it lives on, no longer moved, saved or
    // destroyed with the owner. Its handle; empty when nothing is owned.
    Handle<GameObject> ReleaseLastOwned();

    const std::vector<Connection>& GetAttached() const { return attached_; }
    const std::vector<Connection>& GetOwned() const { return owned_; }
    // The owned entries, for moving their offsets. Handing them out counts
    // as a change of them (GetOwnedChanges).
    std::vector<Connection>& GetOwned() {
        ++ownedChanges_;
        return owned_;
    }
    // Moves whenever the owned entries may have changed: an entry added,
    // released or dropped, the entries matched to records, or handed out
    // for changing. While it stays, they hold the objects they held, so a
    // reader of them every frame can keep what it found.
    uint64_t GetOwnedChanges() const { return ownedChanges_; }

private:
    struct Record {
        std::string name_;
        Transform offset_;
    };

    void Follow(const Connection& connection, const GameObject& object);
    // Drops, with one report each, the owned entries whose objects went.
    void DropGoneOwned();
    // The object's file as records name it: without the "Objects/" folder.
    static std::string RecordName(const GameObject& object);
    void AddOwnedRecord(const Record& record);
    void Match(const std::vector<Record>& records);

    Transform* transform_ = nullptr;
    std::vector<Connection> attached_;
    std::vector<Connection> owned_;
    uint64_t ownedChanges_ = 0;
};

}  // namespace Vantorin
