#include "core/NetworkMemory.h"

#include <mutex>

namespace Vantorin {

namespace {

// The main thread (the network testing state) and the network thread both
// take blocks from this arena, while the pools themselves are not thread-safe.
std::mutex& ArenaLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

NetworkMemory::NetworkMemory(int size) : memory_(size, 0, Memory::WhenFull::Refuse) {}

NetworkMemory::~NetworkMemory() = default;

void* NetworkMemory::Allocate(int size) {
    NetworkMemory* self = Instance();
    if (self == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(ArenaLock());
    return self->memory_.Allocate(size);
}

void NetworkMemory::Free(void* block) {
    NetworkMemory* self = Instance();
    if (self == nullptr) return;
    std::lock_guard<std::mutex> guard(ArenaLock());
    self->memory_.Free(block);
}

int NetworkMemory::GetLiveCount() const {
    std::lock_guard<std::mutex> guard(ArenaLock());
    return memory_.GetLiveCount();
}

}  // namespace Vantorin
