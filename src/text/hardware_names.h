#pragma once

#include <string_view>

// Packages that belong to one machine's hardware rather than to the person:
// CPU microcode, GPU drivers and firmware, kernels and their headers, and the
// vendor tools of one make of laptop. Another machine needs its own, so
// export sets them apart and apply never installs them. Pure.
namespace text {

// Whether `name` (any family's spelling, a Debian ":ARCH" and Arch's "lib32-"
// ignored) is such a package. `kernel` and `kernel-*`, not `kernel*`, so that
// kernelshark travels; fwupd and tlp work on any machine and travel too.
bool is_hardware_name(std::string_view name);

}  // namespace text
