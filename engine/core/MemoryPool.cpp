/*
 * Hands out memory blocks with a 16-byte header in front that records their size and class.
 * Allocate takes a block from its class's free list, or carves one from the current arena when the
 * list is empty; Release reads the header to return the block to that list, or to the C heap if it
 * came from there on its own. One mutex guards the lists, the arena cursor and the statistics.
 */
#include "engine/core/MemoryPool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace engine::pool {
namespace {

constexpr int kMinShift = 5;  // the smallest block: 32 bytes, header included
constexpr int kClasses = 16;  // up to 1 MB
constexpr std::uint32_t kOwnBlock = 0xffffffffu;
constexpr std::size_t kCacheLine = 64;

// Before every block; keeps the 16-byte alignment Bullet and routine frames rely on.
struct alignas(16) Header {
    std::size_t usable;
    std::uint32_t sizeClass;  // kOwnBlock: taken from the C heap on its own
};
constexpr std::size_t kHeader = sizeof(Header);
static_assert(kHeader == 16);
// Ties the public limit to the classes: the largest request plus its header exactly fills the last
// class, so SizeClass stays below kClasses for any request up to that limit.
static_assert(kLargestPooled + kHeader == std::size_t{1} << (kMinShift + kClasses - 1));

// A kept block's link to the next of its class, where its user's bytes were: the header stays.
struct FreeBlock {
    FreeBlock* next;
};

constexpr std::size_t BlockBytes(int c) { return std::size_t{1} << (c + kMinShift); }

// The header counts towards the block: 100 bytes need 116, which passes 32 and 64 and lands in
// class 2, 128 bytes.
int SizeClass(std::size_t bytes) {
    int c = 0;
    while (BlockBytes(c) < bytes + kHeader) ++c;
    return c;
}

struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> free{};
    std::array<int, kClasses> freeCount{};
    unsigned char* cursor = nullptr;
    unsigned char* end = nullptr;
    Stats stats;

    Header* Carve(int c) {
        const std::size_t bytes = BlockBytes(c);
        // Blocks of a cache line or more start on one, so a small object's fields share a line.
        const std::size_t align = std::min(bytes, kCacheLine);
        cursor =
            reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(cursor) + align - 1) & ~(align - 1));
        // Also true on the first call, when both pointers are null. Whatever is left of the old
        // arena is not carved again once a new one replaces it.
        if (cursor + bytes > end) {
            auto* arena = static_cast<unsigned char*>(std::malloc(kArenaBytes));
            if (!arena) return nullptr;
            ++stats.arenas;
            // Skips to the first cache line boundary: an arena address ending in 0x10 moves on by
            // 48 bytes. The end stays at the arena's true end, so the skipped bytes are not
            // counted as room.
            cursor = arena + (-reinterpret_cast<std::uintptr_t>(arena) & (kCacheLine - 1));
            end = arena + kArenaBytes;
        }
        auto* header = reinterpret_cast<Header*>(cursor);
        cursor += bytes;
        ++stats.carved;
        *header = {bytes - kHeader, static_cast<std::uint32_t>(c)};
        return header;
    }

    Header* Take(int c) {
        FreeBlock* block = free[c];
        if (!block) return Carve(c);
        free[c] = block->next;
        --freeCount[c];
        // The link lies where the user's bytes begin, so the header is one step back, still
        // holding the size and class Carve wrote.
        return reinterpret_cast<Header*>(block) - 1;
    }

    void Keep(Header* header) {
        const std::uint32_t c = header->sizeClass;
        // Overwrites the first of the user's bytes; the smallest block has 16 of them, enough for
        // the pointer.
        auto* block = reinterpret_cast<FreeBlock*>(header + 1);
        block->next = free[c];
        free[c] = block;
        ++freeCount[c];
    }
};

// Never destroyed: blocks may be released after exit begins.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

void* OwnBlock(std::size_t bytes) {
    auto* header = static_cast<Header*>(std::malloc(kHeader + bytes));
    if (!header) return nullptr;
    *header = {bytes, kOwnBlock};
    Pool& pool = ThePool();
    const std::lock_guard lock(pool.mutex);
    ++pool.stats.ownBlocks;
    ++pool.stats.inUse;
    return header + 1;
}

const Header* HeaderOf(const void* block) { return static_cast<const Header*>(block) - 1; }

}  // namespace

void* Allocate(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    // Decided before the lock is taken, since OwnBlock locks the same mutex itself.
    if (!kKeepsBlocks || bytes > kLargestPooled) return OwnBlock(bytes);
    Pool& pool = ThePool();
    const std::lock_guard lock(pool.mutex);
    Header* header = pool.Take(SizeClass(bytes));
    if (!header) return nullptr;
    ++pool.stats.inUse;
    return header + 1;
}

void* AllocateOrThrow(std::size_t bytes) {
    if (void* block = Allocate(bytes)) return block;
    throw std::bad_alloc();
}

void Release(void* block) noexcept {
    if (!block) return;
    auto* header = const_cast<Header*>(HeaderOf(block));
    Pool& pool = ThePool();
    const std::lock_guard lock(pool.mutex);
    --pool.stats.inUse;
    // The class must be tested before Keep, which uses it as an index into the lists.
    if (header->sizeClass == kOwnBlock) return std::free(header);
    pool.Keep(header);
}

std::size_t UsableSize(const void* block) { return block ? HeaderOf(block)->usable : 0; }

std::size_t RoundUp(std::size_t bytes) {
    if (!kKeepsBlocks || bytes > kLargestPooled) return bytes;
    // 100 bytes give 112: the 128-byte block less its header.
    return BlockBytes(SizeClass(bytes)) - kHeader;
}

void Reserve(std::size_t bytes, int count) {
    if (!kKeepsBlocks) return;
    const int last = SizeClass(std::min(bytes, kLargestPooled));
    Pool& pool = ThePool();
    const std::lock_guard lock(pool.mutex);
    for (int c = 0; c <= last; ++c)
        while (pool.freeCount[c] < count) {
            // Carves directly, because Take would hand back a block already waiting and the count
            // would never grow.
            Header* header = pool.Carve(c);
            if (!header) return;
            pool.Keep(header);
        }
}

Stats Statistics() {
    Pool& pool = ThePool();
    const std::lock_guard lock(pool.mutex);
    return pool.stats;
}

}  // namespace engine::pool
