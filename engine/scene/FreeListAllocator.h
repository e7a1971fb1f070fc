#pragma once
// An allocator for what a scene makes and drops by the thousand: the nodes and components of cloned
// templates (a planet's blocks). A freed object's memory goes on a list of its size and is handed out again,
// so neither a build nor a teardown pays the heap's bookkeeping per object (the heap merges each freed
// block with its neighbours, which costs a teardown more than the destructors do). The memory is kept for
// the next level and never handed back.
//
// Under AddressSanitizer every object comes from the heap, so that a use after removal is still reported.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "engine/scene/Prefetch.h"

namespace eng {

#if defined(__SANITIZE_ADDRESS__)
#define ENG_FREE_LISTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_FREE_LISTS 0
#endif
#endif
#ifndef ENG_FREE_LISTS
#define ENG_FREE_LISTS 1
#endif

// Free blocks of one size and alignment, carved from slabs. Per thread, so no lock is needed; a block
// freed on another thread joins that thread's list, which is just as good.
template <size_t Size, size_t Align>
class FreeList {
  public:
    static void* take() {
        State& state = current();
        if (!state.head)
            state.refill();
        Block* block = state.head;
        state.head = block->next;
        // The list's order is the order of the last frees, scattered over memory: fetching the next
        // block now hides the miss that the next take would wait for.
        if (state.head)
            prefetch(state.head, kStride, true);
        return block;
    }
    static void give(void* memory) { current().give(memory); }

  private:
    struct Block {
        Block* next;
    };
    static constexpr size_t kAlign = Align > alignof(Block) ? Align : alignof(Block);
    static constexpr size_t kStride =
        ((Size > sizeof(Block) ? Size : sizeof(Block)) + kAlign - 1) & ~(kAlign - 1);
    static constexpr size_t kBlocksPerSlab = 256;

    struct State {
        Block* head = nullptr;
        void refill() {
            auto* slab =
                static_cast<std::byte*>(::operator new(kStride* kBlocksPerSlab, std::align_val_t(kAlign)));
            for (size_t i = kBlocksPerSlab; i-- > 0;)
                give(slab + i * kStride);
        }
        void give(void* memory) {
            Block* block = static_cast<Block*>(memory);
            block->next = head;
            head = block;
        }
    };

    // Never destroyed: objects held by other statics may be freed after this thread's statics are gone.
    static State& current() {
        thread_local State* state = new State;
        return *state;
    }
};

template <class T>
class FreeListAllocator {
  public:
    using value_type = T;

    FreeListAllocator() = default;
    template <class U>
    explicit FreeListAllocator(const FreeListAllocator<U>&) {}

    T* allocate(size_t count) {
        if (!ENG_FREE_LISTS || count != 1)
            return std::allocator<T>().allocate(count);
        return static_cast<T*>(FreeList<sizeof(T), alignof(T)>::take());
    }
    void deallocate(T* memory, size_t count) {
        if (!ENG_FREE_LISTS || count != 1)
            return std::allocator<T>().deallocate(memory, count);
        FreeList<sizeof(T), alignof(T)>::give(memory);
    }

    template <class U>
    bool operator==(const FreeListAllocator<U>&) const {
        return true;
    }
};

// std::make_shared with the object and its count in one block from the free lists.
template <class T, class... Args>
std::shared_ptr<T> makePooled(Args&&... args) {
    return std::allocate_shared<T>(FreeListAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace eng
