#include "core/GameObject.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/Assert.h"
#include "core/Component.h"
#include "core/Factory.h"
#include "core/FilePath.h"
#include "core/Prefetch.h"
#include "core/Stream.h"

namespace Vantorin {

uint64_t GameObject::revisionMoves_ = 0;

GameObject::~GameObject() {
    // Each component is out of the map before it is deleted, so a destructor
    // that looks up its siblings never finds one already gone.
    while (!components_.empty()) {
        auto first = components_.begin();
        Component* component = first->second;
        components_.erase(first);
        MoveRevision();
        component->holder_ = nullptr;
        delete component;
    }
}

namespace {

// The bit of GameObject::nameBits_ that stands for `name`: the top six bits
// of its FNV-1a hash.
uint64_t NameBit(std::string_view name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return uint64_t(1) << (hash >> 58);
}

// The name of the component being visited, kept apart from the map or list
// it came from (the visit may erase or remake that entry); names as short as
// the components' own take no allocation.
class VisitedName {
public:
    void Set(std::string_view name) {
        if (name.size() <= sizeof(inPlace_)) {
            std::memcpy(inPlace_, name.data(), name.size());
            view_ = std::string_view(inPlace_, name.size());
        } else {
            spilled_.assign(name);
            view_ = spilled_;
        }
    }
    std::string_view Get() const { return view_; }

private:
    char inPlace_[48];
    std::string spilled_;
    std::string_view view_;
};

}  // namespace

template <class F>
void GameObject::ForEachComponent(F f) {
    ForEachComponentFrom(components_.begin(), f);
}

template <class F>
void GameObject::ForEachComponentFrom(ComponentMap::iterator from, F f) {
    VisitedName key;
    for (auto it = from; it != components_.end();) {
        key.Set(it->first);
        const uint64_t revision = revision_;
        f(it->second);
        if (revision == revision_)
            ++it;
        else
            it = components_.upper_bound(key.Get());
    }
}

void GameObject::Deserialize(Stream& stream) {
    Factory* factory = Factory::Instance();
    if (factory == nullptr) return;
    while (stream.IsGood()) {
        std::string type, file;
        stream.Read(type).Read(file);
        // A pair cut short: the stream has reported the end.
        if (type.empty() || file.empty()) break;
        const std::string path = ComponentFilePath(type, file);
        if (!FilePath::StaysInside(path)) {
            LogError(
                "The object file \"%s\" names the component file \"%s\", outside the game's "
                "folders: that component is not made.",
                stream.GetName().c_str(), path.c_str());
            continue;
        }
        Component* component = factory->CreateComponent(type, path);
        if (component && !AddComponent(type, component)) delete component;
    }
}

bool GameObject::AddComponent(const std::string& name, Component* component) {
    const bool inserted = components_.insert(ComponentPair(name, component)).second;
    if (inserted) nameBits_ |= NameBit(name);
    if (VANTORIN_FAILED(!inserted, "Component (%s) already exists for this game object.",
                        name.c_str()))
        return false;
    MoveRevision();
    component->holder_ = this;
    Count(component, 1);
    return true;
}

void GameObject::Count(const Component* component, int change) {
    if (component == nullptr || !component->HasUpdate()) return;
    updating_ += change;
    UpdateNeedChanged();
}

void GameObject::SetResting(Component* component, bool resting) {
    // Out of the count as it was, back in as it is: one listing change at
    // most.
    Count(component, -1);
    component->resting_ = resting;
    Count(component, 1);
    MoveRevision();
}

void GameObject::UpdateNeedChanged() {
    // Only an object the factory holds: not one still being made (it has no
    // id yet, and the factory lists it when it registers it), nor one being
    // deleted (the factory lets it go first).
    Factory* factory = Factory::Instance();
    if (id_ != 0 && factory != nullptr && factory->Find(id_) == this) factory->ListForUpdates(this);
}

void GameObject::QueueComponentRemoval(const std::string& name) {
    componentsToRemove_.insert(name);
    removalsQueued_ = true;
    UpdateNeedChanged();
}

void GameObject::ListHearingComponents() {
    hearing_.clear();
    hearingNames_.clear();
    collisionPartnerBits_ = 0;
    for (const ComponentPair& pair : components_) {
        if (!pair.second->HearsMessages()) continue;
        hearing_.push_back(pair.second);
        hearingNames_.push_back(pair.first);
        collisionPartnerBits_ |= pair.second->CollisionPartnerBits();
    }
    hearingCount_ = static_cast<uint32_t>(hearing_.size());
    for (uint32_t i = 0; i < kHearingFront; ++i)
        hearingFront_[i] = i < hearingCount_ ? hearing_[i] : nullptr;
    hearingRevision_ = revision_;
}

bool GameObject::HearsCollisionWith(const GameObject& other) {
    return Hears(GetCollisionFilter().partnerBits, other.nameBits_);
}

GameObject::CollisionFilter GameObject::GetCollisionFilter() {
    if (hearingRevision_ != revision_) {
        // While a message is delivered the list is made again only after it.
        if (sending_ > 0) return {~uint64_t(0), nameBits_};
        ListHearingComponents();
    }
    return {collisionPartnerBits_, nameBits_};
}

uint64_t GameObject::NameBitOf(std::string_view name) {
    return NameBit(name);
}

void GameObject::ListUpdatedComponents() {
    updated_.clear();
    updatedNames_.clear();
    for (const ComponentPair& pair : components_) {
        if (!pair.second->HasUpdate()) continue;
        updated_.push_back(UpdatedEntry{pair.second, dynamic_cast<const void*>(pair.second)});
        updatedNames_.push_back(pair.first);
    }
    firstUpdated_ = updated_.empty() ? nullptr : updated_.front().component;
    firstUpdatedStart_ = updated_.empty() ? nullptr : updated_.front().start;
    updatedCount_ = static_cast<uint32_t>(updated_.size());
    updatedRevision_ = revision_;
}

void GameObject::Initialize() {
    ForEachComponent([this](Component* component) { component->SetOwner(this); });
    ForEachComponent([](Component* component) { component->Initialize(); });
}

void GameObject::SendMessage(Message* message) {
    auto hear = [message](Component* component) {
        if (component->HearsMessages()) component->HandleMessage(message);
    };
    if (hearingRevision_ != revision_) {
        // A message sent by a handler while the list is out of date.
        if (sending_ > 0) return ForEachComponent(hear);
        ListHearingComponents();
    }
    ++sending_;
    const uint64_t revision = revision_;
    for (size_t i = 0; i < hearingCount_; ++i) {
        HearingAt(i)->HandleMessage(message);
        if (revision_ != revision) {
            // A component joined, left, rested or woke: the rest as the map
            // now holds it, after the one just visited.
            ForEachComponentFrom(components_.upper_bound(hearingNames_[i]), hear);
            break;
        }
    }
    --sending_;
}

namespace {

// How much of each updated component is fetched ahead: enough for what the
// components stepped every frame read of themselves (a planet, a ship, a bot
// keep those fields within their front). Not more: past a small component
// (a state machine, a connector) it loads the components after it in its
// pool, which the walk reaches much later if at all, and with a crowd those
// loads hold up the ones the walk waits for.
constexpr size_t kPrefetchedComponentBytes = 256;

}  // namespace

void GameObject::PrefetchFields() const {
    // Only what the walk reads (see the fields).
    const char* first = reinterpret_cast<const char*>(&updated_);
    Prefetch(first, size_t(reinterpret_cast<const char*>(&revision_ + 1) - first));
}

void GameObject::PrefetchUpdateList() const {
    // The walk reads the list itself only past its first component. It is
    // made again at the update when the components changed: a stale one
    // only fetches memory that is not read.
    if (updatedCount_ > 1)
        Prefetch(updated_.data() + 1, (updatedCount_ - 1) * sizeof(UpdatedEntry));
}

void GameObject::PrefetchUpdated() const {
    Prefetch(PrefetchedStartAt(0), kPrefetchedComponentBytes);
    // A stale list holds pointers to components that may be gone: fetching
    // one costs only the load, and nothing reads it.
    for (uint32_t i = 1; i < updatedCount_; ++i)
        Prefetch(PrefetchedStartAt(i), kPrefetchedComponentBytes);
}

void GameObject::PrefetchUpdatedParts() const {
    if (updatedRevision_ != revision_) return;
    for (uint32_t i = 0; i < updatedCount_; ++i) UpdatedAt(i)->PrefetchParts();
}

void GameObject::Update() {
    if (removalsQueued_) {
        while (!componentsToRemove_.empty()) {
            const std::string name = *componentsToRemove_.begin();
            componentsToRemove_.erase(componentsToRemove_.begin());
            Component* component = RemoveComponent(name);
            if (VANTORIN_FAILED(component == nullptr,
                                "No component \"%s\" exists for this game object.", name.c_str()))
                continue;
            delete component;
        }
        removalsQueued_ = false;
        UpdateNeedChanged();
    }
    // As ForEachComponent, over the components with an update: one added by
    // an update is visited when it sorts after the current one, one removed
    // is not visited again. The list stays as it is until it is made again,
    // so the name of the component just visited is read from it only then.
    if (updatedRevision_ != revision_) ListUpdatedComponents();
    VisitedName name;
    for (size_t i = 0; i < updatedCount_;) {
        const uint64_t revision = revision_;
        UpdatedAt(i)->Update();
        if (revision == revision_) {
            ++i;
            continue;
        }
        name.Set(updatedNames_[i]);
        ListUpdatedComponents();
        i = static_cast<size_t>(
            std::upper_bound(updatedNames_.begin(), updatedNames_.end(), name.Get(),
                             [](std::string_view key, const std::string& entry) {
                                 return key < std::string_view(entry);
                             }) -
            updatedNames_.begin());
    }
}

void GameObject::Destroy() {
    if (Factory* factory = Factory::Instance()) factory->Destroy(this);
}

Component* GameObject::RemoveComponent(const std::string& name) {
    auto find = components_.find(name);
    if (find == components_.end()) return nullptr;
    Component* component = find->second;
    components_.erase(find);
    MoveRevision();
    Count(component, -1);
    component->holder_ = nullptr;
    return component;
}

Component* GameObject::GetComponent(std::string_view name) const {
    if ((nameBits_ & NameBit(name)) == 0) return nullptr;
    auto find = components_.find(name);
    return find == components_.end() ? nullptr : find->second;
}

}  // namespace Vantorin
