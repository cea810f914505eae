#pragma once

namespace host {

// Called once at start-up. On a virtual machine every first touch of a 4 KiB
// page traps to the hypervisor, and a long catalogue touches a few thousand:
// the heap is grown once, in one piece, and that piece is advised onto huge
// pages, so reading one costs a fault per 2 MiB instead. Only advice: where
// the kernel has no transparent huge pages nothing changes.
void prefer_huge_pages();

}  // namespace host
