/*
 * Hands out table slots to objects and takes them back for reuse, telling old handles from new by
 * a generation count.
 */
#include "engine/core/Object.h"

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
        // Growth can move the vector's storage, so the published pointer and count are refreshed
        // here; reusing a free slot changes neither.
        gSlots = t.slots.data();
        gSlotCount = static_cast<std::uint32_t>(t.slots.size());
    }
    t.slots[index].object = object;
    return {index, t.slots[index].generation};
}

void Release(Handle handle) {
    Table& t = table();
    if (handle.slot == 0 || handle.slot >= t.slots.size()) return;
    Slot& s = t.slots[handle.slot];
    if (s.generation != handle.generation) return;
    s.object = nullptr;
    // Handles to the old object stop matching: one issued at generation 1 fails once the slot is
    // at 2.
    ++s.generation;
    t.free.push_back(handle.slot);
}

}  // namespace engine::handles
