#include "engine/scene/ChunkAllocator.h"

namespace eng {

namespace {

// Room for the chunk's own bookkeeping at its start, a cache line so objects start on a line.
constexpr size_t kHeader = 64;

}  // namespace

void Chunks::give(void* memory) {
    Chunk* chunk = chunkOf(memory);
    if (chunk->outstanding.fetch_sub(1, std::memory_order_acq_rel) == 1)
        current().keepSpare(chunk);
}

void Chunks::State::startChunk() {
    retire();
    if (spares) {
        chunk = spares;
        spares = chunk->nextSpare;
        chunk->nextSpare = nullptr;
        chunk->outstanding.store(kInUse, std::memory_order_relaxed);
    } else {
        chunk = new (::operator new(kChunkSize, std::align_val_t(kChunkSize))) Chunk;
    }
    next = reinterpret_cast<uintptr_t>(chunk) + kHeader;
    end = reinterpret_cast<uintptr_t>(chunk) + kChunkSize;
    carved = 0;
}

// The chunk being carved from is left to its objects: the last of them to go hands it back.
void Chunks::State::retire() {
    if (!chunk)
        return;
    Chunk* done = chunk;
    chunk = nullptr;
    const int64_t change = carved - kInUse;
    if (done->outstanding.fetch_add(change, std::memory_order_acq_rel) + change == 0)
        keepSpare(done);
}

void Chunks::State::keepSpare(Chunk* spare) {
    spare->nextSpare = spares;
    spares = spare;
}

// Never destroyed: objects held by other statics may be freed after this thread's statics are gone.
Chunks::State& Chunks::current() {
    thread_local State* state = new State;
    return *state;
}

}  // namespace eng
