#include "host/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

// Older C library headers lack the kernel's synchronous collapse (Linux 6.1).
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace host {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t small_page = 4096;

}  // namespace

std::size_t huge_page_fit(std::size_t bytes) {
    if (bytes < huge_page / 2) return bytes;
    return (bytes + small_page + huge_page - 1) / huge_page * huge_page - small_page;
}

void advise_huge_pages(const void* start, std::size_t size) {
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    std::uintptr_t begin = first & ~(huge_page - 1);
    if (first - begin >= small_page) begin += huge_page;
    const std::uintptr_t end = (first + size + small_page - 1) & ~(huge_page - 1);
    if (end <= begin) return;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    // The allocator has already written its header, so the first huge page
    // holds an ordinary page, and the kernel only gives a huge page to a fault
    // in an empty one. Collapsing it now makes it huge at once.
    if (begin < first) madvise(reinterpret_cast<void*>(begin), huge_page, MADV_COLLAPSE);
}

}  // namespace host
