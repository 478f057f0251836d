#pragma once

#include <cstdint>
#include <functional>

#include "core/Assert.h"
#include "core/IdTable.h"

namespace Vantorin {

// A reference to a game object or an event by id. Every dereference resolves
// the id again, so a handle to something destroyed is caught, not followed.
//
// The owner of T's registers its id table (SetTable); resolving is then one
// read of that flat table. Ids are never reused, so an id no longer in the
// table means its target is gone.
template <class T>
class Handle {
public:
    using Resolver = std::function<T*(uint32_t)>;

    Handle() = default;
    Handle(uint32_t id, T* pointer) : id_(id), pointer_(pointer) {}
    Handle(const Handle& other) = default;

    // Copies the id and caches what it resolves to now (null for a dead id).
    Handle& operator=(const Handle& other) {
        id_ = other.id_;
        pointer_ = Resolve(id_);
        return *this;
    }

    T* operator->() const {
        T* value = Resolve(id_);
        VANTORIN_ASSERT(AssertError, value == nullptr, "Cannot dereference handle, invalid data.");
        return value;
    }
    T& operator*() const { return *operator->(); }

    bool IsValid() const { return Resolve(id_) != nullptr; }
    // The target, or null when it is gone; never reports.
    T* Get() const { return Resolve(id_); }
    uint32_t GetId() const { return id_; }
    T* GetCachedPointer() const { return pointer_; }

    bool operator==(const Handle& other) const { return id_ == other.id_; }
    bool operator!=(const Handle& other) const { return id_ != other.id_; }

    // The table every handle of T resolves through; null: none (every handle
    // is then dead). Its owner clears it before the table goes.
    static void SetTable(const IdTable<T>* table) {
        Source& source = GetSource();
        const uint64_t losses = GetLosses();
        source.table = table;
        source.Restart(losses);
    }
    static const IdTable<T>* GetTable() { return GetSource().table; }
    // True while handles resolve through `table`: it is set and no resolver
    // stands in for it.
    static bool ResolvesThrough(const IdTable<T>* table) {
        const Source& source = GetSource();
        return !source.useResolver && source.table == table;
    }
    // A function resolving in place of the table while it is set (tests that
    // stand in for an owner); an empty one gives resolution back to the table.
    static void SetResolver(Resolver resolver) {
        Source& source = GetSource();
        const uint64_t losses = GetLosses();
        source.resolver = std::move(resolver);
        source.useResolver = static_cast<bool>(source.resolver);
        source.Restart(losses);
    }
    // Moves whenever a handle that resolves may stop resolving: an id leaves
    // the table, or another table or a resolver takes over. While it stays,
    // every handle found alive before is still alive, so a holder of many
    // handles checks them again only when it moved. A resolver may answer
    // anything at any call: it then moves at every call.
    static uint64_t GetLosses() {
        Source& source = GetSource();
        if (source.useResolver) return ++source.lossBase;
        return source.lossBase + (source.table != nullptr ? source.table->GetErasures() : 0);
    }

private:
    struct Source {
        const IdTable<T>* table = nullptr;
        Resolver resolver;
        bool useResolver = false;
        // GetLosses() less the table's own count, so that the count goes on
        // from where the last source left it, one further.
        uint64_t lossBase = 0;
        void Restart(uint64_t losses) {
            lossBase = losses + 1 - (table != nullptr && !useResolver ? table->GetErasures() : 0);
        }
    };
    // A function-local static: ready before anything can resolve, whichever
    // translation unit's statics are built first.
    static Source& GetSource() {
        static Source source;
        return source;
    }
    static T* Resolve(uint32_t id) {
        const Source& source = GetSource();
        if (source.useResolver) return source.resolver(id);
        return source.table != nullptr ? source.table->Find(id) : nullptr;
    }

    uint32_t id_ = 0;
    T* pointer_ = nullptr;
};

}  // namespace Vantorin
