#pragma once

#include "core/IntrusiveList.h"

namespace Vantorin {

// A member's link to the registry it joined (a region's WorldRegistry, a
// player's CombatRegistry), so that it leaves that registry whichever one
// is current by then. The registry holds its members' links (a Members,
// whose class is a friend) and empties them when it goes first: a member
// that outlives its registry then leaves none.
//
//     // Initialize: join the current registry.
//     if (WorldRegistry* world = WorldRegistry::Current()) {
//         world->AddRegion(this);
//         world_.Join(world);
//     }
//     // Destructor: leave the one joined.
//     if (WorldRegistry* world = world_.Get()) world->RemoveRegion(this);
template <class Registry>
class RegistryLink : public IntrusiveList<RegistryLink<Registry>>::Node {
public:
    // A registry's side: the links of its members.
    class Members {
    public:
        Members() = default;
        ~Members() {
            while (!links_.Empty()) {
                RegistryLink* link = &*links_.Begin();
                link->registry_ = nullptr;
                links_.Remove(link);
            }
        }
        Members(const Members&) = delete;
        Members& operator=(const Members&) = delete;

        int Size() const { return links_.Size(); }

    private:
        friend class RegistryLink;
        IntrusiveList<RegistryLink> links_;
    };

    RegistryLink() = default;
    ~RegistryLink() override { Unlink(); }
    RegistryLink(const RegistryLink&) = delete;
    RegistryLink& operator=(const RegistryLink&) = delete;

    // Links to the registry, leaving the one linked before; null links to none.
    void Join(Registry* registry) {
        Unlink();
        if (registry == nullptr) return;
        registry->members_.links_.PushBack(this);
        registry_ = registry;
    }
    // The registry joined: null before joining, and after it went.
    Registry* Get() const { return registry_; }

private:
    // Through the node's own list, so that a member's header needs no more
    // than a declaration of the registry.
    void Unlink() {
        if (IntrusiveList<RegistryLink>* links = this->GetList()) links->Remove(this);
        registry_ = nullptr;
    }

    Registry* registry_ = nullptr;
};

}  // namespace Vantorin
