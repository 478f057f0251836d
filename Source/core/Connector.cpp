#include "core/Connector.h"

#include "core/Assert.h"
#include "core/Factory.h"
#include "core/FilePath.h"
#include "core/Matrix.h"
#include "core/Prefetch.h"
#include "core/Stream.h"

namespace Vantorin {

namespace {

const std::string kObjectFolder = "Objects/";

Connector::Connection MakeConnection(Handle<GameObject> object, const Vector3& position,
                                     const Quaternion& rotation) {
    Connector::Connection connection;
    connection.object_ = object;
    connection.offset_.position_ = position;
    connection.offset_.rotation_ = rotation;
    return connection;
}

}  // namespace

Connector::~Connector() {
    // While the factory deletes everything, owned objects may be gone already
    // and the rest go anyway.
    if (!Factory::Exists() || Factory::Instance()->IsDestroyingAll()) return;
    for (const Connection& connection : owned_)
        if (GameObject* object = connection.object_.Get()) object->Destroy();
}

void Connector::Initialize() {
    transform_ = owner_ ? owner_->GetComponent<Transform>() : nullptr;
}

void Connector::Follow(const Connection& connection, const GameObject& object) {
    const uint32_t id = object.GetId();
    if (id == 0 || id != connection.followedId_ ||
        object.GetRevision() != connection.followedRevision_) {
        connection.followedId_ = id;
        connection.followedRevision_ = object.GetRevision();
        connection.followed_ = object.GetComponent<Transform>();
    }
    Transform* target = connection.followed_;
    if (target == nullptr || transform_ == nullptr) return;
    const Quaternion rotation =
        QuaternionMultiply(transform_->rotation_, connection.offset_.rotation_);
    const Matrix matrix = MatrixRotationQuaternion(rotation);
    target->position_ =
        TransformPoint(connection.offset_.position_, matrix) + transform_->position_;
}

void Connector::Update() {
    // With nothing to carry there is nothing to move until something is
    // added (which wakes it): the walk passes it by meanwhile.
    if (attached_.empty() && owned_.empty()) return SetResting(true);
    // Attached objects may be destroyed elsewhere at any time: those are skipped.
    for (const Connection& connection : attached_)
        if (const GameObject* object = connection.object_.Get()) Follow(connection, *object);
    bool gone = false;
    for (const Connection& connection : owned_) {
        if (const GameObject* object = connection.object_.Get())
            Follow(connection, *object);
        else
            gone = true;
    }
    if (gone) DropGoneOwned();
}

void Connector::DropGoneOwned() {
    // An owned object destroyed behind the connector's back (the editor's
    // delete) is dropped, so that it is reported once rather than at every
    // frame, and what reads the entries finds only live ones.
    for (size_t entry = 0; entry < owned_.size();) {
        if (owned_[entry].object_.IsValid()) {
            ++entry;
            continue;
        }
        VANTORIN_ASSERT(AssertError, true,
                        "\"%s\" lost its owned object %u, destroyed without it: the connector "
                        "drops it.",
                        owner_ != nullptr ? owner_->GetArchetypeFile().c_str() : "",
                        owned_[entry].object_.GetId());
        owned_.erase(owned_.begin() + static_cast<long>(entry));
        ++ownedChanges_;
    }
}

void Connector::PrefetchParts() const {
    Prefetch(transform_, sizeof(Transform));
    Prefetch(attached_.data(), attached_.size() * sizeof(Connection));
    Prefetch(owned_.data(), owned_.size() * sizeof(Connection));
}

// Only owned objects that still exist are written: the count says how many
// records follow, and the reader matches them to its entries by name.
void Connector::Serialize(Stream& stream) {
    int count = 0;
    for (const Connection& connection : owned_)
        if (connection.object_.IsValid()) ++count;
    stream.Write("[NumberOfObjects]").Write(count).Write("\n");
    for (const Connection& connection : owned_) {
        GameObject* object = connection.object_.Get();
        if (object == nullptr) continue;
        const Quaternion& rotation = connection.offset_.rotation_;
        stream.Write("[ObjectName]").WriteText(RecordName(*object)).Write("\n");
        stream.Write("[OffsetPosition]").Write(connection.offset_.position_).Write("\n");
        stream.Write("[OffsetRotation]")
            .Write(Vector3(rotation.x, rotation.y, rotation.z))
            .Write("\n");
    }
}

void Connector::Deserialize(Stream& stream) {
    int count = 0;
    stream.Read(count);
    if (count < 0) {
        LogError("Connector in \"%s\": %d owned objects.", stream.GetName().c_str(), count);
        stream.MarkFailed();
        return;
    }
    // Records are collected before anything is created or changed, so a
    // count larger than the records only ever reads up to the end of what
    // the stream holds, and nothing is kept of a record cut short.
    std::vector<Record> records;
    const bool wasFailed = stream.HasFailed();
    stream.ClearFailure();
    for (int i = 0; i < count && stream.IsGood(); ++i) {
        Record record;
        stream.ReadText(record.name_);
        record.offset_.Deserialize(stream);
        if (stream.HasFailed() || record.name_.empty()) break;
        records.push_back(record);
    }
    const bool complete = !stream.HasFailed() && records.size() == static_cast<size_t>(count);
    if (!complete) {
        LogError("Connector in \"%s\": %d owned objects named, %d read whole.",
                 stream.GetName().c_str(), count, static_cast<int>(records.size()));
        stream.MarkFailed();
    }
    if (!owned_.empty()) {
        // A misread changes nothing: the entries keep their objects and offsets.
        if (complete) Match(records);
    } else {
        // Reading the connector's own file: every record read makes its object.
        for (const Record& record : records) AddOwnedRecord(record);
    }
    if (wasFailed) stream.MarkFailed();
}

std::string Connector::RecordName(const GameObject& object) {
    const std::string& file = object.GetArchetypeFile();
    return file.size() > kObjectFolder.size() ? file.substr(kObjectFolder.size()) : file;
}

void Connector::AddOwnedRecord(const Record& record) {
    Factory* factory = Factory::Instance();
    if (factory == nullptr) return;
    const std::string file = kObjectFolder + record.name_;
    if (!FilePath::StaysInside(file)) {
        LogError("A connector owns \"%s\", outside the game's folders: that object is not made.",
                 file.c_str());
        return;
    }
    Connection connection;
    connection.object_ = factory->CreateObject(file, true, false);
    // An object the factory refused (reported there) leaves no entry.
    if (!connection.object_.IsValid()) return;
    connection.offset_.position_ = record.offset_.position_;
    connection.offset_.rotation_ = record.offset_.rotation_;
    owned_.push_back(connection);
    ++ownedChanges_;
    SetResting(false);
}

// The writer leaves out owned objects destroyed since, so each record goes to
// the next entry made from the same file, in order. Entries left without a
// record lost their object before the values were written: they go, with
// their objects. A record that matches no entry (an object added at run
// time) makes its object.
void Connector::Match(const std::vector<Record>& records) {
    std::vector<Connection> kept;
    std::vector<Record> added;
    size_t next = 0;
    for (const Record& record : records) {
        size_t entry = next;
        for (; entry < owned_.size(); ++entry) {
            const GameObject* object = owned_[entry].object_.Get();
            if (object != nullptr && RecordName(*object) == record.name_) break;
        }
        if (entry == owned_.size()) {
            added.push_back(record);
            continue;
        }
        for (; next < entry; ++next)
            if (GameObject* object = owned_[next].object_.Get()) object->Destroy();
        // As when reading an offset in place: the rotation's w is not written
        // and keeps its value.
        Offset& offset = owned_[entry].offset_;
        offset.position_ = record.offset_.position_;
        offset.rotation_.x = record.offset_.rotation_.x;
        offset.rotation_.y = record.offset_.rotation_.y;
        offset.rotation_.z = record.offset_.rotation_.z;
        kept.push_back(owned_[entry]);
        next = entry + 1;
    }
    for (; next < owned_.size(); ++next)
        if (GameObject* object = owned_[next].object_.Get()) object->Destroy();
    owned_ = std::move(kept);
    ++ownedChanges_;
    for (const Record& record : added) AddOwnedRecord(record);
}

void Connector::AddOwnedObject(Handle<GameObject> object, const Vector3& offsetPosition,
                               const Quaternion& offsetRotation) {
    owned_.push_back(MakeConnection(object, offsetPosition, offsetRotation));
    ++ownedChanges_;
    SetResting(false);
}

void Connector::AttachObject(Handle<GameObject> object, const Vector3& offsetPosition,
                             const Quaternion& offsetRotation) {
    attached_.push_back(MakeConnection(object, offsetPosition, offsetRotation));
    SetResting(false);
}

void Connector::DetachObject(Handle<GameObject> object) {
    for (size_t i = attached_.size(); i-- > 0;)
        if (attached_[i].object_ == object)
            attached_.erase(attached_.begin() + static_cast<long>(i));
}

Handle<GameObject> Connector::ReleaseLastOwned() {
    if (owned_.empty()) return Handle<GameObject>();
    const Handle<GameObject> released = owned_.back().object_;
    owned_.pop_back();
    ++ownedChanges_;
    return released;
}

}  // namespace Vantorin
