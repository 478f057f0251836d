#pragma once

#include "core/Memory.h"
#include "core/Singleton.h"

namespace Vantorin {

// The network layer's own arena (4 MiB, largest pool 8192 bytes), so the
// network thread never touches the engine arena. Built by the entry point.
class NetworkMemory : public Singleton<NetworkMemory> {
public:
    static constexpr int kSize = 4 * 1024 * 1024;

    NetworkMemory();
    ~NetworkMemory() override;

    // A block from the network arena; null (after a report) when the arena
    // has not been built or no pool is large enough.
    static void* Allocate(int size);
    // Returns a block to the network arena's pool named by its header.
    static void Free(void* block);

    int GetLiveCount() const;
    const Memory& GetArena() const { return memory_; }

private:
    Memory memory_;
};

}  // namespace Vantorin
