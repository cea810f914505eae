#pragma once

#include <string>
#include <vector>

namespace packaging {

// Every file and folder under `folder`, as sorted relative paths.
std::vector<std::string> list_tree(const std::string& folder);

}  // namespace packaging
