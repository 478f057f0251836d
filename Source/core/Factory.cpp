#include "core/Factory.h"

#include <algorithm>
#include <cstdio>

#include "core/Assert.h"
#include "core/Component.h"
#include "core/ComponentCreator.h"
#include "core/DataManager.h"
#include "core/DataStream.h"
#include "core/FilePath.h"
#include "core/FileReplacement.h"
#include "core/GameObject.h"
#include "core/TextStream.h"

namespace Vantorin {

namespace {

const char* const kTemporary = "TEMPORARY";

// Reads a file through the cache when it holds a parsed copy, else from disk
// (which records the values for the next reader).
class SourceStream {
public:
    explicit SourceStream(const std::string& path) {
        DataManager* cache = DataManager::Instance();
        stream_ = cache && cache->GetFile(path) ? static_cast<Stream*>(&cached_) : &text_;
        opened_ = stream_->Open(Stream::READ, path);
    }
    // A value that was not of the type asked for goes into the cache as the
    // number it gave, and a copy read from there would read whole where the
    // file does not: the next reader reads the file again.
    ~SourceStream() {
        if (stream_ == &text_ && text_.record_ != nullptr && text_.HasFailed())
            DataManager::Instance()->DeleteFile(text_.GetName());
    }
    SourceStream(const SourceStream&) = delete;
    SourceStream& operator=(const SourceStream&) = delete;
    Stream& Get() { return *stream_; }
    // Read from the file itself (not a copy the cache held), which opened.
    bool OpenedOnDisk() const { return opened_ && stream_ == &text_; }

private:
    DataStream cached_;
    TextStream text_;
    Stream* stream_;
    bool opened_ = false;
};

bool SameValues(const DataFile& a, const DataFile& b) {
    if (a.ints_ != b.ints_ || a.strings_ != b.strings_) return false;
    if (a.floats_.size() != b.floats_.size()) return false;
    // Exact comparison; a NaN never equals, so it is always written.
    for (size_t i = 0; i < a.floats_.size(); ++i)
        if (!(a.floats_[i] == b.floats_[i])) return false;
    return true;
}

}  // namespace

GameObject* FindGameObject(uint32_t id) {
    Factory* factory = Factory::Instance();
    return factory ? factory->Find(id) : nullptr;
}

Factory::Factory() {
    Handle<GameObject>::SetTable(&table_);
    lossBase_ = Handle<GameObject>::GetLosses();
}

Factory::~Factory() {
    DestroyAll();
    for (CreatorPair& pair : creators_) delete pair.second;
    creators_.clear();
    if (Handle<GameObject>::GetTable() == &table_) Handle<GameObject>::SetTable(nullptr);
}

void Factory::AddCreator(const std::string& name, ComponentCreator* creator) {
    const bool inserted = creators_.insert(CreatorPair(name, creator)).second;
    if (VANTORIN_FAILED(!inserted, "Creator (%s) already exists.", name.c_str())) delete creator;
}

ComponentCreator* Factory::FindCreator(const std::string& type) const {
    auto creator = creators_.find(type);
    VANTORIN_ASSERT(AssertError, creator == creators_.end(),
                    "Creator for \"%s\" does not exist. Have to register.", type.c_str());
    return creator == creators_.end() ? nullptr : creator->second;
}

std::vector<std::string> Factory::GetCreatorNames() const {
    std::vector<std::string> names;
    names.reserve(creators_.size());
    for (const CreatorPair& pair : creators_) names.push_back(pair.first);
    std::sort(names.begin(), names.end());
    return names;
}

Component* Factory::CreateDefaultComponent(const std::string& type) {
    ComponentCreator* creator = FindCreator(type);
    return creator != nullptr ? creator->Create() : nullptr;
}

Component* Factory::CreateComponent(const std::string& type, const std::string& path) {
    ComponentCreator* creator = FindCreator(type);
    if (creator == nullptr) {
        LogError("Unknown component type \"%s\" (data file \"%s\").", type.c_str(), path.c_str());
        return nullptr;
    }
    Component* component = creator->Create();
    if (component == nullptr) return nullptr;
    SourceStream stream(path);
    component->Deserialize(stream.Get());
    component->SetDataFile(path);
    return component;
}

Component* Factory::CreateComponentFor(const std::string& type, const std::string& path,
                                       Handle<GameObject> owner) {
    GameObject* object = owner.operator->();
    if (object == nullptr) return nullptr;
    Component* component = CreateComponent(type, path);
    if (component == nullptr) return nullptr;
    component->SetOwner(object);
    component->Initialize();
    return component;
}

Handle<GameObject> Factory::CreateObject(const std::string& file, bool initialize,
                                         bool levelObject) {
    // A file asked for again while its own values are read owns an object of
    // its own file, directly or through the objects it owns: every making
    // would start the next, until the stack runs out.
    if (std::find(reading_.begin(), reading_.end(), file) != reading_.end()) {
        LogError(
            "The object file \"%s\" owns an object of its own file, directly or through the "
            "objects it owns: that object is not made.",
            file.c_str());
        return Handle<GameObject>();
    }
    SourceStream stream(file);
    GameObject* object = new GameObject;
    object->archetypeFile_ = file;
    reading_.push_back(file);
    object->Deserialize(stream.Get());
    reading_.pop_back();
    // Said once, when the file is read: later makings take the cache's copy.
    // A file that is not there was reported by its opening.
    if (stream.OpenedOnDisk() && object->GetComponents().empty())
        LogError("The object file \"%s\" gives the object no components: it is made empty.",
                 file.c_str());

    const uint32_t id = lastId_ + 1;
    const bool inserted = objects_.insert(ObjectPair(id, object)).second;
    if (VANTORIN_FAILED(!inserted, "Game object failed to insert into objects container.")) {
        delete object;
        return Handle<GameObject>();
    }
    table_.Insert(id, object);
    lastId_ = id;
    object->id_ = id;
    ListForUpdates(object);
    // The id exists before initialization, so components can take handles to their owner.
    if (initialize) object->Initialize();
    if (levelObject) levelObjects_.insert(id);
    return object->GetHandle();
}

// False when the values could not be read as they were written: a read found
// none or the wrong kind, or values were left over.
bool Factory::CopyComponentValues(Component* from, Component* to) {
    DataStream out;
    if (!out.Open(Stream::CREATE, kTemporary)) return false;
    from->Serialize(out);
    DataStream in;
    in.Open(Stream::READ, kTemporary);
    to->Deserialize(in);
    const bool read = !in.HasFailed() && !in.IsGood();
    DataManager::Instance()->DeleteFile(kTemporary);
    return read;
}

// Components are matched by name, not by position: an object may have gained
// or lost components since it was made from its file.
Handle<GameObject> Factory::CloneObject(Handle<GameObject> source) {
    GameObject* original = source.operator->();
    if (original == nullptr) return Handle<GameObject>();
    Handle<GameObject> handle = CreateObject(original->archetypeFile_, false, true);
    GameObject* clone = handle.Get();
    if (clone == nullptr) return handle;
    std::string misread;
    for (const GameObject::ComponentPair& pair : original->components_) {
        Component* target = clone->GetComponent(pair.first);
        if (target == nullptr) {
            // Added to the source at run time: the clone gets one too.
            target = CreateDefaultComponent(pair.first);
            if (target == nullptr) continue;
            target->SetDataFile(pair.second->GetDataFile());
            clone->AddComponent(pair.first, target);
        }
        if (!CopyComponentValues(pair.second, target) && misread.empty()) misread = pair.first;
    }
    clone->Initialize();
    if (!misread.empty()) {
        // A clone with values other than the source's is no clone: it goes
        // the way of every destroyed object, at the next update.
        LogError(
            "Object \"%s\" was not cloned: the values of its component \"%s\" cannot be "
            "read as written.",
            original->archetypeFile_.c_str(), misread.c_str());
        clone->Destroy();
        return Handle<GameObject>();
    }
    return handle;
}

void Factory::Destroy(GameObject* object) {
    if (object) destroyQueue_.insert(object->id_);
}

// Every entry leaves the map before its object is deleted, so destructors
// that look up other objects never find one that is gone or half-gone.
// Objects queued while deleting (a connector's owned objects) go in the same update.
void Factory::Update() {
    while (!destroyQueue_.empty()) {
        const uint32_t id = *destroyQueue_.begin();
        destroyQueue_.erase(destroyQueue_.begin());
        auto find = objects_.find(id);
        if (VANTORIN_FAILED(find == objects_.end(), "Object with ID of %d does not exist.",
                            static_cast<int>(id)))
            continue;
        GameObject* object = find->second;
        objects_.erase(find);
        table_.Erase(id);
        CountLoss(*object);
        Unlist(object);
        delete object;
    }
}

void Factory::DestroyAll() {
    destroyingAll_ = true;
    // Every object goes: none is updated again. (A destructor may make a
    // live one need updates; it joins a list emptied once more at the end.)
    updated_.clear();
    ++updatedRevision_;
    while (!objects_.empty()) {
        auto first = objects_.begin();
        GameObject* object = first->second;
        table_.Erase(first->first);
        CountLoss(*object);
        objects_.erase(first);
        delete object;
    }
    updated_.clear();
    ++updatedRevision_;
    destroyQueue_.clear();
    destroyingAll_ = false;
}

void Factory::CountLoss(const GameObject& object) {
    for (uint64_t bits = object.nameBits_; bits != 0; bits &= bits - 1)
        ++lossesByNameBit_[__builtin_ctzll(bits)];
}

uint64_t Factory::GetLossesNamed(uint64_t nameBit) const {
    if (nameBit == 0 || !Handle<GameObject>::ResolvesThrough(&table_)) return kLossesUnknown;
    return lossBase_ + lossesByNameBit_[__builtin_ctzll(nameBit)];
}

GameObject* Factory::Find(uint32_t id) const {
    return table_.Find(id);
}

namespace {

bool IdBelow(const GameObject* object, uint32_t id) {
    return object->GetId() < id;
}

}  // namespace

size_t Factory::FirstUpdatedAfter(uint32_t id) const {
    return static_cast<size_t>(std::upper_bound(updated_.begin(), updated_.end(), id,
                                                [](uint32_t key, const GameObject* object) {
                                                    return key < object->GetId();
                                                }) -
                               updated_.begin());
}

void Factory::ListForUpdates(GameObject* object) {
    const bool needs = object->NeedsUpdate();
    if (needs == object->listed_) return;
    if (!needs) return Unlist(object);
    // New objects have the highest ids: they join at the end.
    updated_.insert(std::lower_bound(updated_.begin(), updated_.end(), object->id_, IdBelow),
                    object);
    object->listed_ = true;
    ++updatedRevision_;
}

void Factory::Unlist(GameObject* object) {
    if (!object->listed_) return;
    auto at = std::lower_bound(updated_.begin(), updated_.end(), object->id_, IdBelow);
    if (at != updated_.end() && *at == object) updated_.erase(at);
    object->listed_ = false;
    ++updatedRevision_;
}

bool Factory::LoadLevel(const std::string& path) {
    TextStream stream;
    if (!stream.Open(Stream::READ, path)) return false;
    // The writer begins every object with this label, so an object whose
    // values cannot be read stops there and never takes the next one's.
    stream.SetBoundary("[Object]");
    bool read = true;
    do {
        while (stream.IsGood()) {
            if (!LoadLevelObject(stream, path)) {
                read = false;
                break;
            }
        }
    } while (stream.PassBoundary());
    return read;
}

bool Factory::LoadLevelObject(TextStream& stream, const std::string& path) {
    stream.ClearFailure();
    std::string name;
    stream.ReadText(name);
    // Nothing but labels left: no object.
    if (name.empty()) return true;
    const std::string file = "Objects/" + name;
    if (!FilePath::StaysInside(file)) {
        LogError("Level \"%s\": object \"%s\" is outside the game's folders; it is not made.",
                 path.c_str(), name.c_str());
        return false;
    }
    GameObject* object = CreateObject(file, false, true).Get();
    if (object == nullptr) return false;
    int overwrite = 0;
    stream.ReadReportedByCaller(overwrite);
    while (overwrite == 1 && !stream.HasFailed()) {
        std::string componentName;
        stream.Read(componentName);
        Component* component = object->GetComponent(componentName);
        if (component == nullptr) {
            // Its values cannot be skipped without knowing their count.
            LogError("Level \"%s\": object \"%s\" has no component \"%s\" to override.",
                     path.c_str(), name.c_str(), componentName.c_str());
            object->Initialize();
            return false;
        }
        component->Deserialize(stream);
        if (stream.HasFailed()) {
            LogError(
                "Level \"%s\": the values of component \"%s\" of object \"%s\" cannot be "
                "read as written; the rest of that object is skipped.",
                path.c_str(), componentName.c_str(), name.c_str());
            object->Initialize();
            return false;
        }
        stream.ReadReportedByCaller(overwrite);
    }
    object->Initialize();
    if (stream.HasFailed()) {
        LogError(
            "Level \"%s\": object \"%s\" has no 0 or 1 where its [Overwrite] should stand; "
            "the rest of it is skipped.",
            path.c_str(), name.c_str());
        return false;
    }
    // Only 0 ends an object. Whether any other number stood for an override
    // cannot be told, and the values after it are no object names either.
    if (overwrite != 0) {
        LogError(
            "Level \"%s\": object \"%s\" has [Overwrite] %d, where only 0 (the object ends) or "
            "1 (a component's values follow) can stand; the rest of it is skipped.",
            path.c_str(), name.c_str(), overwrite);
        return false;
    }
    return true;
}

bool Factory::DiffersFromArchetype(Component* component) {
    DataManager* cache = DataManager::Instance();
    const DataFile* archetype = cache->GetFile(component->GetDataFile());
    DataStream temporary;
    if (!temporary.Open(Stream::CREATE, kTemporary)) return true;
    component->Serialize(temporary);
    // Without the archetype's values in the cache the component is written in full.
    const bool differs = archetype == nullptr || !SameValues(*temporary.GetFile(), *archetype);
    cache->DeleteFile(kTemporary);
    return differs;
}

std::vector<std::string> Factory::ComponentNamesMadeBy(const std::string& file) {
    std::vector<std::string> names;
    SourceStream source(file);
    Stream& stream = source.Get();
    while (stream.IsGood()) {
        std::string type, data;
        stream.Read(type).Read(data);
        if (type.empty() || data.empty()) break;
        if (HasCreator(type) && FilePath::StaysInside(GameObject::ComponentFilePath(type, data)))
            names.push_back(type);
    }
    return names;
}

bool Factory::SaveLevel(const std::string& path) {
    FileReplacement replacement(path);
    TextStream stream;
    if (!stream.Open(Stream::WRITE, replacement.GetPartialPath())) return false;
    for (uint32_t id : levelObjects_) {
        GameObject* object = Find(id);
        if (object == nullptr) continue;
        const FilePath archetype(object->archetypeFile_);
        stream.Write("[Object]").WriteText(archetype.name_ + archetype.extension_).Write("\n");
        // Read only for an object that has an override to write.
        std::vector<std::string> made;
        bool madeRead = false;
        for (const GameObject::ComponentPair& pair : object->components_) {
            if (!DiffersFromArchetype(pair.second)) continue;
            if (!madeRead) made = ComponentNamesMadeBy(object->archetypeFile_);
            madeRead = true;
            // One given to the object in play (a weapon picked up): a loaded
            // object has nothing it could override, so it is no part of the
            // level.
            if (std::find(made.begin(), made.end(), pair.first) == made.end()) {
                VANTORIN_LOG(
                    "Level \"%s\": component \"%s\" of object %u is not made by \"%s\"; "
                    "it is not saved.",
                    path.c_str(), pair.first.c_str(), id, object->archetypeFile_.c_str());
                continue;
            }
            stream.Write("[Overwrite] 1").Write("\n");
            stream.Write("[Component]").Write(pair.first).Write("\n");
            pair.second->Serialize(stream);
        }
        stream.Write("[Overwrite] 0").Write("\n").Write("\n");
    }
    if (!stream.Close() || !replacement.Commit()) {
        LogError("The level \"%s\" could not be written.", path.c_str());
        return false;
    }
    return true;
}

}  // namespace Vantorin
