#pragma once

// What the parts of the loader share: its errors, and the tool's own
// descriptor that closes itself.

#include <cstring>
#include <stdexcept>
#include <string>

#include "host/base/descriptor.h"

namespace loader {

// Reported as one line, "setup.run: <what>", and ends the loader with status 1.
struct LoaderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A package file that fails its own check. Reported as the whole line
// "setup.run is damaged: <file>: <what>", and ends the loader with status 1.
struct DamagedPackage : LoaderError {
    DamagedPackage(const std::string& file, const std::string& what)
        : LoaderError("setup.run is damaged: " + file + ": " + what) {}
};

inline std::string describe(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

using host::Descriptor;

}  // namespace loader
