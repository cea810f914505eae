#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace host {

// The whole content of a file, held for as long as this lives. A regular file
// is read in one go into a block of its size that may sit on huge pages, so
// that filling it costs few page faults. It is a copy, not a mapping, on
// purpose: the person may rewrite a catalogue while its list is on screen,
// and a mapped file that shrinks kills the reader with SIGBUS, terminal raw.
// Anything else (a pipe, a file under /proc, an empty file, which may still
// have content) is read by growing a string.
// Throws a Failure naming the path when the file cannot be read.
class TextFile {
  public:
    explicit TextFile(const std::string& path);
    ~TextFile();
    // Not movable: a short text read into memory would move with the object
    // and leave views of it dangling.
    TextFile(TextFile&&) = delete;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    TextFile& operator=(TextFile&&) = delete;

    std::string_view text() const {
        return block_ != nullptr ? std::string_view(block_.get(), size_) : std::string_view(read_);
    }

  private:
    std::unique_ptr<char[]> block_;
    std::size_t size_ = 0;
    std::string read_;
};

}  // namespace host
