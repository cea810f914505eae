#include "packaging_support.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "process.h"

namespace packaging {

bool is_running(pid_t pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    auto after_name = text.rfind(')');
    if (after_name == std::string::npos || after_name + 2 >= text.size()) return false;
    char state = text[after_name + 2];
    return state != 'Z' && state != 'X';
}

void pack(const std::string& output, const std::string& program, const std::string& data) {
    harness::Invocation packer{
        SETUP_PACK_BINARY,
        {SETUP_PACK_BINARY, output, SETUP_LOADER_BINARY, "setup=" + program, "data=" + data},
        {},
        "",
        ""};
    auto result = harness::run_process(packer);
    if (result.status != 0) throw std::runtime_error("packing failed: " + result.err);
}

}  // namespace packaging
