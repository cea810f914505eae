#pragma once

#include <cstddef>

namespace host {

// Asks the kernel to back the 2 MiB-aligned interior of a large block with
// huge pages. On a virtual machine every first touch of a 4 KiB page traps to
// the hypervisor, so a block filled once costs a fault per 4 KiB; a huge page
// costs one fault per 2 MiB. Only advice: where the kernel has no huge pages
// to give, or the block is too small to hold one, nothing changes.
void advise_huge_pages(const void* start, std::size_t size);

}  // namespace host
