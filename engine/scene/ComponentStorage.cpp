// Storage of components: slabs of equal-sized slots, one set of slabs per size
// (16-byte steps up to 2 KiB; larger components use the heap directly).
//
// The frame's update passes walk the components of the update list one after
// another. From the general heap each component sits between the other
// allocations of its object (the object, its transform, names, handles), so
// with many objects every component is a cache and TLB miss of its own and the
// cost per component grows with the count. From a slab, components of one kind
// made one after another are neighbours and a pass reads them as a stream.
//
// Freed slots are reused most recently freed first. Slabs are kept for the
// process (reused by later components), so memory stays at the peak count.
// Under AddressSanitizer a freed slot stays poisoned in a quarantine of recent
// frees before it is reused, so a use after free is still reported.

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "engine/scene/Component.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ENGINE_POOL_ASAN 1
#endif

namespace Engine {
namespace {

constexpr std::size_t kGranule = 16;  // slot sizes step by this; also the slots' alignment
constexpr std::size_t kLargest = 2048;
constexpr std::size_t kClasses = kLargest / kGranule;
constexpr std::size_t kSlabBytes = 16 * 1024;
#ifdef ENGINE_POOL_ASAN
constexpr std::size_t kQuarantine = 4096;  // freed slots per size held back from reuse
#endif

struct FreeSlot {
    FreeSlot* next;
};

struct SizeClass {
    FreeSlot* free = nullptr;  // freed slots, most recent first
    char* next = nullptr;      // the unused rest of the newest slab
    char* end = nullptr;
#ifdef ENGINE_POOL_ASAN
    std::deque<void*> quarantine;
#endif
};

struct Storage {
    std::mutex mutex;
    SizeClass classes[kClasses];
    std::vector<void*> slabs;  // every slab, for the leak checker: slabs live as long as the process
};

// Never destroyed: components may be freed during static destruction.
Storage& TheStorage() {
    static Storage* storage = new Storage();
    return *storage;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* Component::operator new(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t index = ClassOf(size);
    const std::size_t slot = (index + 1) * kGranule;
    Storage& storage = TheStorage();
    std::lock_guard lock(storage.mutex);
    SizeClass& c = storage.classes[index];
    if (FreeSlot* s = c.free) {
#ifdef ENGINE_POOL_ASAN
        ASAN_UNPOISON_MEMORY_REGION(s, slot);
#endif
        c.free = s->next;
        return s;
    }
    if (static_cast<std::size_t>(c.end - c.next) < slot) {
        const std::size_t bytes = std::max(kSlabBytes, slot * 16);
        storage.slabs.reserve(storage.slabs.size() + 1);
        c.next = static_cast<char*>(::operator new(bytes));
        c.end = c.next + bytes / slot * slot;
        storage.slabs.push_back(c.next);
#ifdef ENGINE_POOL_ASAN
        ASAN_POISON_MEMORY_REGION(c.next, static_cast<std::size_t>(c.end - c.next));
#endif
    }
    void* out = c.next;
    c.next += slot;
#ifdef ENGINE_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(out, slot);
#endif
    return out;
}

void Component::operator delete(void* memory, std::size_t size) noexcept {
    if (!memory) return;
    if (size == 0 || size > kLargest) {
        ::operator delete(memory);
        return;
    }
    const std::size_t index = ClassOf(size);
    Storage& storage = TheStorage();
    std::lock_guard lock(storage.mutex);
    SizeClass& c = storage.classes[index];
#ifdef ENGINE_POOL_ASAN
    const std::size_t slot = (index + 1) * kGranule;
    ASAN_POISON_MEMORY_REGION(memory, slot);
    try {
        c.quarantine.push_back(memory);
    } catch (...) {
        return;  // out of memory: the slot is given up
    }
    if (c.quarantine.size() <= kQuarantine) return;
    memory = c.quarantine.front();
    c.quarantine.pop_front();
    ASAN_UNPOISON_MEMORY_REGION(memory, sizeof(FreeSlot));
    auto* s = static_cast<FreeSlot*>(memory);
    s->next = c.free;
    c.free = s;
    ASAN_POISON_MEMORY_REGION(memory, slot);
#else
    auto* s = static_cast<FreeSlot*>(memory);
    s->next = c.free;
    c.free = s;
#endif
}

void* Component::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}

void Component::operator delete(void* memory, std::size_t, std::align_val_t alignment) noexcept {
    ::operator delete(memory, alignment);
}

}  // namespace Engine
