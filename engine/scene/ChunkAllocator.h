#pragma once
// An allocator for what a scene makes and drops by the thousand: the nodes and components of cloned
// templates (a planet's blocks). Objects are carved one after another from large chunks, whatever their
// type, so a cloned tree lies in memory in the order it was made: a later walk over it (creating its
// components, a frame's culling, the teardown) reads memory in sequence, which the processor fetches ahead,
// instead of chasing objects scattered over many megabytes. Nor does a build or a teardown pay the heap's
// bookkeeping per object. A chunk is used again once every object carved from it has gone; chunks are kept
// for the next level and never handed back.
//
// Under AddressSanitizer every object comes from the heap, so that a use after removal is still reported.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace eng {

#if defined(__SANITIZE_ADDRESS__)
#define ENG_CHUNKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_CHUNKS 0
#endif
#endif
#ifndef ENG_CHUNKS
#define ENG_CHUNKS 1
#endif

// The chunks of one thread, so that carving needs no lock. An object may be freed on any thread.
class Chunks {
  public:
    // Aligned to their size, so that an object finds its chunk from its own address.
    static constexpr size_t kChunkSize = size_t{64} * 1024;
    // Larger objects and arrays come from the heap: a few of them would fill a chunk.
    static constexpr size_t kLargestObject = 2048;

    static void* take(size_t size, size_t align) {
        State& state = current();
        uintptr_t at = (state.next + (align - 1)) & ~(uintptr_t{align} - 1);
        if (!state.chunk || at + size > state.end) {
            state.startChunk();
            at = (state.next + (align - 1)) & ~(uintptr_t{align} - 1);
        }
        state.next = at + size;
        ++state.carved;
        return reinterpret_cast<void*>(at);
    }
    static void give(void* memory);

  private:
    struct Chunk {
        // Objects still alive, plus kInUse while the chunk is still being carved from. Freeing an object
        // takes one off, from any thread; the thread that carves adds what it carved only when it moves
        // on, so that carving costs no atomic operation.
        std::atomic<int64_t> outstanding{kInUse};
        Chunk* nextSpare = nullptr;
    };
    static constexpr int64_t kInUse = int64_t{1} << 40;

    struct State {
        Chunk* chunk = nullptr;
        uintptr_t next = 0;
        uintptr_t end = 0;
        int64_t carved = 0;  // objects carved from `chunk`
        Chunk* spares = nullptr;

        void startChunk();
        void retire();
        void keepSpare(Chunk* chunk);
    };

    static Chunk* chunkOf(const void* memory) {
        return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(memory) & ~(uintptr_t{kChunkSize} - 1));
    }
    static State& current();
};

template <class T>
class ChunkAllocator {
  public:
    using value_type = T;

    ChunkAllocator() = default;
    template <class U>
    explicit ChunkAllocator(const ChunkAllocator<U>&) {}

    T* allocate(size_t count) {
        if (!carved(count))
            return std::allocator<T>().allocate(count);
        return static_cast<T*>(Chunks::take(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* memory, size_t count) {
        if (!carved(count))
            return std::allocator<T>().deallocate(memory, count);
        Chunks::give(memory);
    }

    template <class U>
    bool operator==(const ChunkAllocator<U>&) const {
        return true;
    }

  private:
    // A short array, such as a node's list of children, lies beside the objects made with it.
    static constexpr bool carved(size_t count) {
        return ENG_CHUNKS && alignof(T) <= 64 && count <= Chunks::kLargestObject / sizeof(T);
    }
};

// std::make_shared with the object and its count in one piece of a chunk.
template <class T, class... Args>
std::shared_ptr<T> makePooled(Args&&... args) {
    return std::allocate_shared<T>(ChunkAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace eng
