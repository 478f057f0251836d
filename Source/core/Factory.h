#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ComponentCreator.h"
#include "core/Handle.h"
#include "core/MemoryAllocator.h"
#include "core/Singleton.h"
#include "core/System.h"

namespace Vantorin {

class Component;
class ComponentCreator;
class GameObject;
class TextStream;

// Owns every game object: builds objects and components from .kvd files
// (through the data-file cache once a file was read), registers each object
// under an id that is never reused, clones objects, deletes queued objects
// once per frame after rendering, and loads and saves level files.
//
// Objects are kept in ascending id order, which is creation order; game
// logic updates them in that order. Handles resolve through a flat id table
// kept beside that ordered map.
class Factory : public Singleton<Factory>, public System {
public:
    using CreatorPair = std::pair<const std::string, ComponentCreator*>;
    using ObjectMap = std::map<uint32_t, GameObject*>;
    using ObjectPair = ObjectMap::value_type;
    // Ordered ids whose nodes come from the engine arena.
    using IdSet = std::set<uint32_t, std::less<uint32_t>, MemoryAllocator<uint32_t>>;

    Factory();
    ~Factory() override;

    // Takes ownership of the creator; a name already registered is reported
    // and the new creator deleted.
    void AddCreator(const std::string& name, ComponentCreator* creator);
    // Registers T under its own name, or under another name for a second
    // kind made of the same class ("ClickBody" is a Body).
    template <class T>
    void AddCreator(const char* name = T::kTypeName) {
        AddCreator(name, new ComponentTypeCreator<T>);
    }
    // True when a creator is registered under the name.
    bool HasCreator(const std::string& name) const { return creators_.count(name) != 0; }
    // Every name a creator is registered under, sorted.
    std::vector<std::string> GetCreatorNames() const;
    // A component of the registered type with its constructor's defaults,
    // read from no file; null, with a report, for a type nobody registered.
    Component* CreateDefaultComponent(const std::string& type);
    // A component of the registered type with its values read from the file,
    // or null for a type nobody registered.
    Component* CreateComponent(const std::string& type, const std::string& path);
    // As CreateComponent, then owned by and initialized for `owner`; the
    // caller adds it to the owner.
    Component* CreateComponentFor(const std::string& type, const std::string& path,
                                  Handle<GameObject> owner);
    // A new object with its components read from the object file. An empty
    // handle, with a report, for a file asked for while its own values are
    // read: it would own an object of its own file, without end.
    Handle<GameObject> CreateObject(const std::string& file, bool initialize = true,
                                    bool levelObject = false);
    // A new level object with the source's current component values; an
    // empty handle, with a report, when some component's values cannot be
    // read back as the source wrote them (the half-made clone is destroyed).
    Handle<GameObject> CloneObject(Handle<GameObject> source);
    // Queues the object for deletion at the factory's next update.
    void Destroy(GameObject* object);
    // True while the object with the id waits for that deletion.
    bool IsQueuedForDestruction(uint32_t id) const { return destroyQueue_.count(id) != 0; }
    // Deletes every object at once. Ids keep counting.
    void DestroyAll();
    // Creates the objects of a level file with their overrides. False when
    // the file cannot be read, or when some object's values cannot be read as
    // written (its override names a component the object lacks, a value is
    // missing or of the wrong kind, or the object does not end where it
    // should: no number, or one other than 0 or 1, after "[Overwrite]"):
    // that object is made with what was read, reported, and loading goes on
    // at the next "[Object]" label.
    bool LoadLevel(const std::string& path);
    // Writes every level object that still exists, with the components whose
    // values differ from their archetype's, replacing the file only once all
    // is written. A component that the object's file does not make (one
    // given in play) is left out: a loaded object could not take it. False,
    // after a report, when it cannot be written.
    bool SaveLevel(const std::string& path);

    // The object registered under the id, or null.
    GameObject* Find(uint32_t id) const;
    const ObjectMap& GetObjects() const { return objects_; }
    // The objects that need updates (GameObject::NeedsUpdate), in id order:
    // those game logic steps each frame. The others (scenery whose
    // components have no update of their own) are never visited. The
    // revision moves whenever the list changes.
    const std::vector<GameObject*>& GetUpdatedObjects() const { return updated_; }
    uint64_t GetUpdatedRevision() const { return updatedRevision_; }
    // The place in that list of the first object whose id is above `id`.
    size_t FirstUpdatedAfter(uint32_t id) const;
    const IdSet& GetLevelObjects() const { return levelObjects_; }
    uint32_t GetLastId() const { return lastId_; }
    // Handle<GameObject>::GetLosses() for the objects that held a component
    // of a name with the bit `nameBit` (GameObject::NameBitOf): it moves
    // whenever such an object leaves, so a holder of handles to such
    // objects only checks them again once it moved, however many others
    // went. An object keeps the bits of the names that left it, and names
    // sharing a bit only move it more often. The counts start where the
    // handles' count stood when the factory took the handles over.
    // kLossesUnknown while handles resolve elsewhere (another table, a
    // resolver): a holder then checks every time.
    static constexpr uint64_t kLossesUnknown = ~uint64_t(0);
    uint64_t GetLossesNamed(uint64_t nameBit) const;
    // True only while DestroyAll deletes objects: destructors that would
    // create objects (something left behind) create nothing then.
    bool IsDestroyingAll() const { return destroyingAll_; }

    const char* GetName() const override { return "Factory"; }
    void HandleMessage(Message*) override {}
    // Deletes the objects queued for destruction.
    void Update() override;

private:
    friend class GameObject;

    // Lists a registered object among the updated ones, or takes it out, as
    // its need says.
    void ListForUpdates(GameObject* object);
    void Unlist(GameObject* object);
    // The creator registered under the type; null, with a report, for none.
    ComponentCreator* FindCreator(const std::string& type) const;
    bool CopyComponentValues(Component* from, Component* to);
    // One object of a level file; false, with a report, on a misread.
    bool LoadLevelObject(TextStream& stream, const std::string& path);
    bool DiffersFromArchetype(Component* component);
    // The names of the components that an object made from the object file
    // has, as GameObject::Deserialize makes them: the only ones a level's
    // overrides can reach.
    std::vector<std::string> ComponentNamesMadeBy(const std::string& file);

    std::unordered_map<std::string, ComponentCreator*> creators_;
    // An object leaves the table: counts it for each bit of its names.
    void CountLoss(const GameObject& object);

    ObjectMap objects_;
    IdTable<GameObject> table_;
    // Handle<GameObject>::GetLosses() when the factory took over the
    // handles, and the objects gone since by each bit of their names.
    uint64_t lossBase_ = 0;
    uint64_t lossesByNameBit_[64] = {};
    std::vector<GameObject*> updated_;
    uint64_t updatedRevision_ = 0;
    IdSet destroyQueue_;
    IdSet levelObjects_;
    uint32_t lastId_ = 0;
    bool destroyingAll_ = false;
    // The object files whose values are being read, outermost first: an
    // object being built makes the objects its connector owns.
    std::vector<std::string> reading_;
};

// The object registered under the id with the factory that exists, or null.
GameObject* FindGameObject(uint32_t id);

}  // namespace Vantorin
