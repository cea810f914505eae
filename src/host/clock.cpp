#include "host/clock.h"

#include <ctime>

namespace host {
namespace {

// The time now, broken down by `convert` (localtime_r or gmtime_r), in `format`.
std::string now_as(std::tm* (*convert)(const std::time_t*, std::tm*), const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    convert(&now, &parts);
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, format, &parts));
}

}  // namespace

std::string time_stamp() {
    return now_as(localtime_r, "%Y-%m-%dT%H:%M:%S%z");
}

std::string utc_time() {
    return now_as(gmtime_r, "%Y-%m-%d %H:%M UTC");
}

}  // namespace host
