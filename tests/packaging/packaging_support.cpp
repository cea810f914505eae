#include "packaging_support.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace packaging {

std::vector<std::string> list_tree(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(
             folder, fs::directory_options::follow_directory_symlink)) {
        // Lexically: fs::relative would follow a link to where it leads.
        paths.push_back(item.path().lexically_relative(folder).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace packaging
