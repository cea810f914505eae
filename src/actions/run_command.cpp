#include "actions/run_command.h"

#include "actions/families.h"
#include "host/failure.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/run.h"

namespace actions {
namespace {

constexpr int not_started = static_cast<int>(ExitStatus::not_started);

// The one line that says sudo is missing and how to get it on this family.
std::string sudo_missing_message() {
    std::string message = "cannot run sudo: command not found; ";
    const Family* family = find_family(detection_order);
    if (family == nullptr) {
        return message + "as root, install sudo and add yourself to the group it lets in, " +
               "then log in again";
    }
    // The family's own install words, without the sudo in front.
    message += "as root (su -), run \"";
    message += family->install;
    message += " sudo\" and \"usermod -aG ";
    message += family->admin_group;
    message += " YOUR-USER-NAME\"";
    if (family->id == FamilyId::arch) message += ", allow the wheel group with visudo";
    return message + ", then log in again";
}

bool sudo_missing() {
    if (host::on_path("sudo")) return false;
    host::report_error(sudo_missing_message());
    return true;
}

}  // namespace

int run_sudo(const std::vector<std::string>& arguments) {
    if (sudo_missing()) return not_started;
    return host::run_args("sudo", arguments);
}

int run_line(std::string_view line) {
    if (line.starts_with("sudo ") && sudo_missing()) return not_started;
    return host::run_shell(std::string(line));
}

}  // namespace actions
