#pragma once

// SHA-256 (FIPS 180-4), for the checksum setup.run carries of its payload.
// Written from the standard's description; this file and sha256.cpp are in
// the public domain.

#include <array>
#include <cstddef>

namespace sha256 {

using Digest = std::array<unsigned char, 32>;

Digest of(const unsigned char* data, std::size_t size);

}  // namespace sha256
