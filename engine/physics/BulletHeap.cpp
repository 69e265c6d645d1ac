/*
 * Serves Bullet's allocations from one free list per block size and carves a new block off the
 * current arena when a list is empty. A header in front of each block records its size class, so
 * Release finds the right list from the pointer alone. Requests beyond the largest class go to
 * malloc and free. One mutex guards the lists, the cursor and the arena count, and arenas are kept
 * for the life of the process.
 */
#include "engine/physics/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine::physics::bulletheap {
namespace {

constexpr int kMinShift = 5;            // the smallest block: 32 bytes, header included
constexpr int kClasses = 16;            // up to 1 MB; larger blocks come from the C heap each
constexpr std::size_t kHeader = 16;     // keeps the 16-byte alignment Bullet relies on
// Can't be mistaken for a real class, as those run from 0 to 15.
constexpr std::uint32_t kLarge = 0xffffffffu;

struct alignas(16) Header {
    std::uint32_t sizeClass;
};
static_assert(sizeof(Header) == kHeader);

// Lies over the header while a block is free, so the link overwrites the size class and Allocate
// has to write it again on reuse.
struct FreeBlock {
    FreeBlock* next;
};

struct Heap {
    std::mutex mutex;
    FreeBlock* free[kClasses] = {};
    unsigned char* cursor = nullptr;
    unsigned char* end = nullptr;
    int arenas = 0;

    // Call with the mutex held. Whatever was left of the previous arena is no longer handed out.
    bool NewArena() {
        auto* arena = static_cast<unsigned char*>(std::malloc(kArenaBytes));
        if (!arena) return false;
        ++arenas;
        cursor = arena;
        end = arena + kArenaBytes;
        return true;
    }
};

// Never destroyed: Bullet objects of static lifetime may free their blocks after exit begins.
Heap& TheHeap() {
    static Heap* heap = new Heap;
    return *heap;
}

// A request for 100 bytes is 116 with its header, which passes 32 and 64 and lands in class 2,
// blocks of 128.
int SizeClass(std::size_t bytes) {
    int c = 0;
    while ((std::size_t{1} << (c + kMinShift)) < bytes) ++c;
    return c;
}

void* Allocate(std::size_t size) {
    const std::size_t bytes = size + kHeader;
    const int c = SizeClass(bytes);
    if (c >= kClasses) {
        auto* header = static_cast<Header*>(std::malloc(bytes));
        if (!header) return nullptr;
        header->sizeClass = kLarge;
        return reinterpret_cast<unsigned char*>(header) + kHeader;
    }
    Heap& heap = TheHeap();
    const std::lock_guard lock(heap.mutex);
    void* block = heap.free[c];
    if (block) {
        heap.free[c] = heap.free[c]->next;
    } else {
        const std::size_t blockBytes = std::size_t{1} << (c + kMinShift);
        // One new arena is enough, since it holds 16 MB and the largest block here is 1 MB.
        if (heap.cursor + blockBytes > heap.end && !heap.NewArena()) return nullptr;
        block = heap.cursor;
        heap.cursor += blockBytes;
    }
    static_cast<Header*>(block)->sizeClass = static_cast<std::uint32_t>(c);
    return static_cast<unsigned char*>(block) + kHeader;
}

void Release(void* p) {
    if (!p) return;
    auto* header = reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - kHeader);
    // Large blocks touch no shared state, so this path takes no lock.
    if (header->sizeClass == kLarge) {
        std::free(header);
        return;
    }
    const std::uint32_t c = header->sizeClass;
    Heap& heap = TheHeap();
    const std::lock_guard lock(heap.mutex);
    auto* block = reinterpret_cast<FreeBlock*>(header);
    block->next = heap.free[c];
    heap.free[c] = block;
}

}  // namespace

void Install() {
    if (!kInUse) return;
    static std::once_flag once;
    std::call_once(once, [] {
        {
            Heap& heap = TheHeap();
            const std::lock_guard lock(heap.mutex);
            heap.NewArena();
        }
        btAlignedAllocSetCustom(Allocate, Release);
    });
}

int Arenas() {
    Heap& heap = TheHeap();
    const std::lock_guard lock(heap.mutex);
    return heap.arenas;
}

namespace {
// Before main, so that no Bullet block made by the default allocator is freed here.
[[maybe_unused]] const bool installed = (Install(), true);
}  // namespace

}  // namespace engine::physics::bulletheap
