#pragma once

// The layout of setup.run, shared by the packer that writes it and the loader
// that reads it:
//
//   [loader program][archive][trailer]
//
// The archive is a run of entries, each a header line
//   <kind> <mode, octal> <size, decimal> <relative path>\n
// followed by <size> bytes of content. Kind 'd' is a folder (size 0), 'f' a
// file. A folder comes before everything inside it.
//
// The trailer is the archive's start offset as 8 little-endian bytes, the
// SHA-256 of the archive (32 bytes), then the 8 bytes of `trailer_magic`.
// Reading from the end lets the loader stay an ordinary executable whose own
// size the packer need not know in advance; the checksum lets it refuse a
// damaged archive before anything in it runs.

#include <cstdint>
#include <string_view>

namespace run_archive {

inline constexpr std::string_view trailer_magic = "SETUPRUN";
inline constexpr std::size_t offset_size = 8;
inline constexpr std::size_t digest_size = 32;
inline constexpr std::size_t trailer_size = offset_size + digest_size + 8;
inline constexpr std::size_t max_header_line = 4200;

inline void encode_offset(std::uint64_t offset, unsigned char* out) {
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(offset >> (8 * i));
}

inline std::uint64_t decode_offset(const unsigned char* in) {
    std::uint64_t offset = 0;
    for (int i = 7; i >= 0; --i)
        offset = (offset << 8) | in[i];
    return offset;
}

// A path the loader may create under its private folder: relative, with no
// empty, "." or ".." part, so that nothing can land outside the folder.
inline bool is_safe_path(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        if (part.find('\n') != std::string_view::npos) return false;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return true;
}

}  // namespace run_archive
