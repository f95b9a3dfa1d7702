// The chunks that trees keep their vertices and records in. Every annealing step builds a whole
// tree and releases the one before, so the storage of trees comes in chunks of one size, and
// each thread keeps the chunks released in it to hand them out again; a thread's kept chunks go
// back to the allocator when it ends. Under AddressSanitizer every chunk goes back at once, so
// that a use of a released tree is still caught.
#ifndef FLOORPLAN_CHUNK_POOL_H_
#define FLOORPLAN_CHUNK_POOL_H_

#include <cstddef>
#include <new>

namespace floorplan {

// Room for the tree of a 39-character expression (79 vertices and 20 records) and of one twice
// as long; longer ones take more chunks.
constexpr std::size_t CHUNK_BYTES = 16384;

// The start of a chunk: the next chunk of the same tree, or of the released ones.
struct chunk_header {
  chunk_header* next;
};

// What is placed in a chunk is handed out in steps of this many bytes, which keeps each aligned.
constexpr std::size_t CHUNK_GRAIN = alignof(std::max_align_t);
// The allocator aligns every chunk this far.
static_assert(CHUNK_GRAIN <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(alignof(chunk_header) <= CHUNK_GRAIN);

// `size` rounded up to a whole number of grains.
constexpr std::size_t rounded(std::size_t size) {
  return (size + CHUNK_GRAIN - 1) / CHUNK_GRAIN * CHUNK_GRAIN;
}

// Whether released chunks are kept: not under AddressSanitizer, where every chunk goes back to
// the allocator at once, so that a use of a released tree is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool RECYCLE_CHUNKS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool RECYCLE_CHUNKS = false;
#else
constexpr bool RECYCLE_CHUNKS = true;
#endif
#else
constexpr bool RECYCLE_CHUNKS = true;
#endif

// The released chunks of this thread. Trivially destructible and constant-initialized, so that
// it is there, and readable, for the whole life of its thread, and read without a guard.
struct chunk_list {
  chunk_header* head = nullptr;
  bool closed = false;   // the thread is ending: chunks go straight back to the allocator
  bool drained = false;  // the thread will hand its kept chunks back when it ends
};
inline thread_local chunk_list released_chunks;

// Makes sure that the chunks kept in this thread go back to the allocator when it ends.
void drain_chunks_at_thread_end();

// A chunk of CHUNK_BYTES bytes: one released in this thread before, or a new one. Both are
// inline: every tree takes and gives back at least one.
inline chunk_header* take_chunk() {
  chunk_list& chunks = released_chunks;
  if (!RECYCLE_CHUNKS || chunks.head == nullptr) {
    return static_cast<chunk_header*>(::operator new(CHUNK_BYTES));
  }
  chunk_header* chunk = chunks.head;
  chunks.head = chunk->next;
  return chunk;
}

// Gives back a chunk that take_chunk handed out, in any thread, to be handed out again.
inline void give_chunk(chunk_header* chunk) noexcept {
  chunk_list& chunks = released_chunks;
  if (!RECYCLE_CHUNKS || chunks.closed) {
    ::operator delete(chunk);
    return;
  }
  // The first chunk kept in this thread sets up the drain at its end.
  if (!chunks.drained) drain_chunks_at_thread_end();
  chunk->next = chunks.head;
  chunks.head = chunk;
}

}  // namespace floorplan

#endif  // FLOORPLAN_CHUNK_POOL_H_
