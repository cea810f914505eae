#pragma once

// The private folder setup.run unpacks into. Everything done in it goes
// through the descriptor opened when it was made, never through its path, so
// that renaming it away and putting another folder in its place cannot make
// the loader run, fill or delete the wrong thing.

#include <cstddef>
#include <string>

#include "loader_common.h"

namespace loader {

struct TemporaryParent;

class PrivateFolder {
  public:
    // Picks the temporary parent (temp_parent.h) where a path `longest_entry`
    // bytes long still fits below the new folder, clears this user's folders
    // that killed packages left there, and makes a new folder, mode 0700
    // whatever the umask, locked for as long as this loader lives.
    explicit PrivateFolder(std::size_t longest_entry);
    // Removes the folder with everything in it, never following a link.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    int fd() const { return folder_.get(); }
    // Where the folder was made: for messages and the tool's argv[0] only.
    const std::string& path() const { return path_; }

  private:
    // Makes the folder in `parent`, taking it over; false where no folder can
    // be made there.
    bool make_in(TemporaryParent& parent, const std::string& prefix);
    void remove();

    Descriptor parent_;
    Descriptor folder_;
    std::string name_;
    std::string path_;
};

}  // namespace loader
