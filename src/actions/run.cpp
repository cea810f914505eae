#include "actions/run.h"

#include "actions/families.h"
#include "host/failure.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/run.h"
#include "host/user.h"

namespace actions {
namespace {

constexpr int not_started = static_cast<int>(ExitStatus::not_started);

// The one line that says sudo is missing and how to get it on this family.
std::string sudo_missing_message() {
    std::string message = "cannot run sudo: command not found; ";
    const Family* family = detect_distro();
    if (family == nullptr) {
        return message + "as root, install sudo and add yourself to the group it lets in, " +
               "then log in again";
    }
    message += "as root (su -), run \"";
    message += shell_text(without_sudo(with_words(family->install, {"sudo"})));
    message += "\" and \"usermod -aG ";
    message += family->admin_group;
    message += " YOUR-USER-NAME\"";
    if (family->id == FamilyId::arch) message += ", allow the wheel group with visudo";
    return message + ", then log in again";
}

int start(const Command& command) {
    if (command.shell) return host::run_shell(command.words.front());
    std::vector<std::string> arguments(command.words.begin() + 1, command.words.end());
    return host::run_args(command.words.front(), arguments);
}

}  // namespace

int run(const Command& command) {
    if (command.words.empty()) return 0;
    if (uses_sudo(command) && !host::on_path("sudo")) {
        // Root needs no sudo: a Debian installed with a root password has none.
        if (host::running_as_root()) return start(without_sudo(command));
        host::report_error(sudo_missing_message());
        return not_started;
    }
    return start(command);
}

host::Captured capture(const Command& command) {
    if (command.words.empty()) return {};
    if (command.shell || uses_sudo(command)) {
        throw Failure("internal error: a query runs as the person and without a shell: " +
                      shell_text(command));
    }
    std::vector<std::string> arguments(command.words.begin() + 1, command.words.end());
    return host::capture_args(command.words.front(), arguments);
}

}  // namespace actions
