#pragma once

// Files the tests make for themselves.

#include <string>
#include <vector>

namespace harness {

// A private folder under the system's temporary folder, removed with all it
// holds when the test is done with it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Writes `content` to `path`, making the folders above it; `executable` adds
// the owner's execute bit. Throws when the file cannot be written whole.
void write_file(const std::string& path, const std::string& content, bool executable = false);

// The bytes of the file at `path`. Throws when it cannot be read.
std::string read_file(const std::string& path);

// The names in `folder`, sorted; none where there is no such folder.
std::vector<std::string> names_in(const std::string& folder);

// Every entry under `folder` as a sorted relative path; links are listed, not
// followed.
std::vector<std::string> entries_under(const std::string& folder);

}  // namespace harness
