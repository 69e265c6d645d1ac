/*
 * Allocates scene objects from the pool and keeps the handle table that weak references resolve
 * through. Acquire gives an object a free or new slot and returns its index with the current
 * generation; Release empties the slot and moves the generation on, so older handles stop
 * matching.
 */
#include "engine/core/Object.h"

#include "engine/core/MemoryPool.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<long long> made{0};
}  // namespace

void* Object::operator new(std::size_t bytes) {
    void* block = pool::AllocateOrThrow(bytes);
    made.fetch_add(1, std::memory_order_relaxed);
    return block;
}

long long Object::Made() { return made.load(std::memory_order_relaxed); }

void Object::operator delete(void* block) noexcept { pool::Release(block); }

}  // namespace engine

namespace engine::handles {
namespace {

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
    std::vector<std::uint32_t> free;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

Handle Acquire(Object* object) {
    Table& t = table();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
        // Growing the vector may move its storage, so the pointer and count Resolve reads are
        // published again before the handle is returned.
        gSlots = t.slots.data();
        gSlotCount = static_cast<std::uint32_t>(t.slots.size());
    }
    t.slots[index].object = object;
    return {index, t.slots[index].generation};
}

void Release(Handle handle) {
    // A handle released before (a destroyed object's, as the object is freed) returns at once.
    if (!Resolve(handle)) return;
    Table& t = table();
    Slot& s = t.slots[handle.slot];
    s.object = nullptr;
    // Must change before the slot is reused, or an old handle would resolve to the next object
    // there.
    ++s.generation;
    t.free.push_back(handle.slot);
}

}  // namespace engine::handles
