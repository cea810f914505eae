#include "host/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace host {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
// Room for the largest catalogue and what the readers make of it.
constexpr std::size_t heap_room = std::size_t{64} << 20;

}  // namespace

void prefer_huge_pages() {
    // Big blocks from the heap rather than mappings of their own, and the heap
    // grown by the whole room at its first growth.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(heap_room));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * heap_room));
    // A block as big as the room grows the heap past it now; given back, it
    // stays part of the heap for the blocks to come.
    void* room = std::malloc(heap_room - huge_page);
    if (room == nullptr) return;
    auto start = reinterpret_cast<std::uintptr_t>(room);
    auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(room);
    // An allocator of its own (a sanitizer's, say) leaves the heap alone.
    if (end <= start || end - start > 2 * heap_room) return;
    // Every whole huge page of the heap; the kernel fills them on first touch.
    std::uintptr_t aligned = (start + huge_page - 1) & ~(huge_page - 1);
    if (aligned < end) madvise(reinterpret_cast<void*>(aligned), end - aligned, MADV_HUGEPAGE);
}

}  // namespace host
