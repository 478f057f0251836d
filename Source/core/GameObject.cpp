#include "core/GameObject.h"

#include "core/Assert.h"
#include "core/Component.h"
#include "core/Factory.h"
#include "core/Stream.h"

namespace Vantorin {

GameObject::~GameObject() {
    // Each component is out of the map before it is deleted, so a destructor
    // that looks up its siblings never finds one already gone.
    while (!components_.empty()) {
        auto first = components_.begin();
        Component* component = first->second;
        components_.erase(first);
        ++revision_;
        delete component;
    }
}

template <class F>
void GameObject::ForEachComponent(F f) {
    std::string key;
    for (auto it = components_.begin(); it != components_.end();) {
        key.assign(it->first);
        const uint64_t revision = revision_;
        f(it->second);
        if (revision == revision_)
            ++it;
        else
            it = components_.upper_bound(key);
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
        Component* component = factory->CreateComponent(type, "Components/" + type + "s/" + file);
        if (component && !AddComponent(type, component)) delete component;
    }
}

bool GameObject::AddComponent(const std::string& name, Component* component) {
    const bool inserted = components_.insert(ComponentPair(name, component)).second;
    if (VANTORIN_FAILED(!inserted, "Component (%s) already exists for this game object.",
                        name.c_str()))
        return false;
    ++revision_;
    return true;
}

void GameObject::Initialize() {
    ForEachComponent([this](Component* component) { component->SetOwner(this); });
    ForEachComponent([](Component* component) { component->Initialize(); });
}

void GameObject::SendMessage(Message* message) {
    ForEachComponent([message](Component* component) { component->HandleMessage(message); });
}

void GameObject::Update() {
    while (!componentsToRemove_.empty()) {
        const std::string name = *componentsToRemove_.begin();
        componentsToRemove_.erase(componentsToRemove_.begin());
        auto find = components_.find(name);
        if (VANTORIN_FAILED(find == components_.end(),
                            "No component \"%s\" exists for this game object.", name.c_str()))
            continue;
        Component* component = find->second;
        components_.erase(find);
        ++revision_;
        delete component;
    }
    ForEachComponent([](Component* component) { component->Update(); });
}

void GameObject::Destroy() {
    if (Factory* factory = Factory::Instance()) factory->Destroy(this);
}

Component* GameObject::RemoveComponent(const std::string& name) {
    auto find = components_.find(name);
    if (find == components_.end()) return nullptr;
    Component* component = find->second;
    components_.erase(find);
    ++revision_;
    return component;
}

Component* GameObject::GetComponent(std::string_view name) const {
    auto find = components_.find(name);
    return find == components_.end() ? nullptr : find->second;
}

}  // namespace Vantorin
