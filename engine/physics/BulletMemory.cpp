// The collision library's small objects (a collider's collision object, its broadphase entry and tree
// node) come from the scene's chunks, so that they lie beside the node they belong to and a planet's
// build and teardown read them in sequence; larger ones come from the heap. Installed before main, so
// every block the library frees came from here.

#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>

#include "engine/scene/ChunkAllocator.h"

namespace eng {
namespace {

// Before every block: where it came from. A whole alignment unit, so the block keeps the alignment the
// library relies on.
struct alignas(16) Header {
    uint64_t carved;
};

void* allocate(size_t size) {
    const size_t total = size + sizeof(Header);
    const bool carved = ENG_CHUNKS && total <= Chunks::kLargestObject;
    void* memory = carved ? Chunks::take(total, alignof(Header)) : std::malloc(total);
    if (!memory)
        return nullptr;
    auto* header = static_cast<Header*>(memory);
    header->carved = carved ? 1 : 0;
    return header + 1;
}

void release(void* memory) {
    if (!memory)
        return;
    Header* header = static_cast<Header*>(memory) - 1;
    if (header->carved)
        Chunks::give(header);
    else
        std::free(header);
}

const bool kInstalled = [] {
    btAlignedAllocSetCustom(allocate, release);
    return true;
}();

}  // namespace

bool bulletMemoryInstalled() {
    return kInstalled;
}

}  // namespace eng
