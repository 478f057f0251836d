#include "core/Connector.h"

#include "core/Factory.h"
#include "core/Matrix.h"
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

void Connector::Follow(const Connection& connection, GameObject* object) {
    Transform* target = object->GetComponent<Transform>();
    if (target == nullptr || transform_ == nullptr) return;
    const Quaternion rotation =
        QuaternionMultiply(transform_->rotation_, connection.offset_.rotation_);
    const Matrix matrix = MatrixRotationQuaternion(rotation);
    target->position_ =
        TransformPoint(connection.offset_.position_, matrix) + transform_->position_;
}

void Connector::Update() {
    // Attached objects may be destroyed elsewhere at any time: those are skipped.
    for (const Connection& connection : attached_)
        if (GameObject* object = connection.object_.Get()) Follow(connection, object);
    // An owned object destroyed behind the connector's back is reported.
    for (const Connection& connection : owned_)
        if (GameObject* object = connection.object_.operator->()) Follow(connection, object);
}

void Connector::Serialize(Stream& stream) {
    int count = 0;
    for (const Connection& connection : owned_)
        if (connection.object_.IsValid()) ++count;
    stream.Write("[NumberOfObjects]").Write(count).Write("\n");
    for (const Connection& connection : owned_) {
        GameObject* object = connection.object_.Get();
        if (object == nullptr) continue;
        const std::string& file = object->GetArchetypeFile();
        const std::string name =
            file.size() > kObjectFolder.size() ? file.substr(kObjectFolder.size()) : file;
        const Quaternion& rotation = connection.offset_.rotation_;
        stream.Write("[ObjectName]").Write(name).Write("\n");
        stream.Write("[OffsetPosition]").Write(connection.offset_.position_).Write("\n");
        stream.Write("[OffsetRotation]")
            .Write(Vector3(rotation.x, rotation.y, rotation.z))
            .Write("\n");
    }
}

void Connector::Deserialize(Stream& stream) {
    int count = 0;
    stream.Read(count);
    if (!owned_.empty()) {
        // The same objects keep following, at the offsets read now.
        for (Connection& connection : owned_) {
            std::string unused;
            stream.Read(unused);
            connection.offset_.Deserialize(stream);
        }
        return;
    }
    Factory* factory = Factory::Instance();
    if (factory == nullptr) return;
    // A count larger than the file holds stops where the file ends.
    for (int i = 0; i < count && stream.IsGood(); ++i) {
        std::string name;
        stream.Read(name);
        Connection connection;
        connection.offset_.Deserialize(stream);
        if (name.empty()) break;
        connection.object_ = factory->CreateObject(kObjectFolder + name, true, false);
        owned_.push_back(connection);
    }
}

void Connector::AddOwnedObject(Handle<GameObject> object, const Vector3& offsetPosition,
                               const Quaternion& offsetRotation) {
    owned_.push_back(MakeConnection(object, offsetPosition, offsetRotation));
}

void Connector::AttachObject(Handle<GameObject> object, const Vector3& offsetPosition,
                             const Quaternion& offsetRotation) {
    attached_.push_back(MakeConnection(object, offsetPosition, offsetRotation));
}

}  // namespace Vantorin
