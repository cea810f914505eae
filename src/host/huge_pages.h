#pragma once

#include <cstddef>

namespace host {

// On a virtual machine every first touch of a 4 KiB page traps to the
// hypervisor, so a large block filled once costs a fault per 4 KiB; on a huge
// page it costs one fault per 2 MiB. These two make a reader's big arrays
// eligible for huge pages where the kernel leaves that to the program (THP in
// "madvise" mode). Both are only advice: where the kernel has no huge pages to
// give, nothing changes but the size.

// The size to ask for a block of at least `bytes`: for blocks of 1 MiB or
// more, a whole number of huge pages less one 4 KiB page, which the allocator
// takes for its own header and so gets a mapping of whole huge pages, which
// the kernel aligns to a huge page. Smaller sizes come back as they are.
std::size_t huge_page_fit(std::size_t bytes);

// Asks the kernel to back the huge pages of a block with huge pages: every
// whole 2 MiB-aligned piece of it, and the one it starts in when it starts in
// that piece's first 4 KiB (the allocator's header of a block sized by
// huge_page_fit).
void advise_huge_pages(const void* start, std::size_t size);

}  // namespace host
