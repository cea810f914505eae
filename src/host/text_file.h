#pragma once

#include <cstddef>
#include <string>

namespace host {

// Far above any real catalogue (a few hundred lines), and low enough that a
// file that is not one cannot make the tool take all memory.
inline constexpr std::size_t largest_catalogue = std::size_t{16} << 20;

// The whole content of a catalogue file, read at once. Only a regular file of
// at most largest_catalogue bytes is read; anything else, and a file that
// cannot be read, throws a Failure naming the path.
std::string read_text_file(const std::string& path);

// The same for the file open at `file`, read from where it stands; `path`
// names it in a Failure.
std::string read_text_from(int file, const std::string& path);

}  // namespace host
