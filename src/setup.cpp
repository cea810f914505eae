#include <exception>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "host/base/signals.h"
#include "host/failure.h"
#include "host/output.h"

namespace {

// The line that ended the tool. An error of the run itself is said by the
// command line, before the run's summary; one that reaches here came before
// the run began, or is the summary's own failure to be written.
int end_with_error(const char* message, ExitStatus status) {
    host::report_error(message);
    return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
    host::take_inherited_signals();
    try {
        std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        int status = cli::handle_arguments(arguments);
        host::flush_output();
        return status;
    } catch (const Failure& failure) {
        return end_with_error(failure.what(), failure.status());
    } catch (const std::exception& error) {
        return end_with_error(error.what(), ExitStatus::failure);
    }
}
