#include "chunk_pool.h"

namespace floorplan {

namespace {

// Hands the released chunks back to the allocator when its thread ends.
struct chunk_drain {
  chunk_drain() = default;
  chunk_drain(const chunk_drain&) = delete;
  chunk_drain& operator=(const chunk_drain&) = delete;
  ~chunk_drain() {
    released_chunks.closed = true;
    while (released_chunks.head != nullptr) {
      chunk_header* chunk = released_chunks.head;
      released_chunks.head = chunk->next;
      ::operator delete(chunk);
    }
  }
};

thread_local chunk_drain drain_at_thread_end;

}  // namespace

void drain_chunks_at_thread_end() {
  static_cast<void>(&drain_at_thread_end);
  released_chunks.drained = true;
}

}  // namespace floorplan
