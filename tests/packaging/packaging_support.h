#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace packaging {

// Whether `pid` still runs: a zombie nobody reaps counts as ended.
bool is_running(pid_t pid);

// A single-file package like setup.run around `program` and the `data` folder,
// made with the build's own packer and loader.
void pack(const std::string& output, const std::string& program, const std::string& data);

}  // namespace packaging
