#pragma once

#include "core/Memory.h"
#include "core/Singleton.h"

namespace Vantorin {

// The network layer's own arena (4 MiB, largest pool 8192 bytes), so the
// network thread never touches the engine arena. Built by the entry point.
// What remote peers send is held here, so the arena never grows and never
// stops the program: when full it refuses (one report a burst), and every
// caller drops and counts what it cannot keep.
class NetworkMemory : public Singleton<NetworkMemory> {
public:
    static constexpr int kSize = 4 * 1024 * 1024;

    // `size` other than kSize: tests that reach the arena's limits.
    explicit NetworkMemory(int size = kSize);
    ~NetworkMemory() override;

    // A block from the network arena; null when the arena has not been
    // built (reported), no pool is large enough (reported) or the arena is
    // full (reported once a burst).
    static void* Allocate(int size);
    // Returns a block to the network arena's pool named by its header.
    static void Free(void* block);

    int GetLiveCount() const;
    const Memory& GetArena() const { return memory_; }

private:
    Memory memory_;
};

}  // namespace Vantorin
