#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace packaging {

// Whether `pid` still runs: a zombie nobody reaps counts as ended.
bool is_running(pid_t pid);

// Every file and folder under `folder`, as sorted relative paths.
std::vector<std::string> list_tree(const std::string& folder);

// A single-file package like setup.run around `program` and the `data` folder,
// made with the build's own packer and loader.
void pack(const std::string& output, const std::string& program, const std::string& data);

}  // namespace packaging
