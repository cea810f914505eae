#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The whole content of a file, held for as long as this lives. A regular file
// is mapped read-only with its pages populated up front: its bytes come
// straight from the page cache, with no copy and none of the page-by-page
// faults a freshly filled buffer costs. Anything else (a pipe, a file under
// /proc, an empty file, which may still have content) is read into memory.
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
        return mapping_ != nullptr ? std::string_view(static_cast<const char*>(mapping_), size_)
                                   : std::string_view(read_);
    }

  private:
    void* mapping_ = nullptr;
    std::size_t size_ = 0;
    std::string read_;
};

}  // namespace host
