/*
 * Creates throwaway folders for tests and writes, reads and lists files by path. Failures surface
 * as exceptions, except while a temporary folder is being removed. Both listings are sorted,
 * because directory iteration has no specified order.
 */
#include "files.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace harness {

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "setup-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would terminate the program.
    fs::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& content, bool executable) {
    fs::create_directories(fs::path(path).parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    // Added to the existing bits: 0644 becomes 0744.
    if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // An empty file sets failbit on text, but str() still returns an empty string.
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    // A missing folder counts as empty here, whereas entries_under throws.
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> entries_under(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(
             folder, fs::directory_options::follow_directory_symlink)) {
        // Lexically: fs::relative would follow a link to where it leads.
        paths.push_back(item.path().lexically_relative(folder).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace harness
