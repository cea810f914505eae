#include <exception>
#include <string>
#include <vector>

#include "actions/run.h"
#include "cli/command_line.h"
#include "host/base/signals.h"
#include "host/failure.h"
#include "host/output.h"

namespace {

// The line that ended the run, then the run's summary, so that the summary is
// the last line on every way out. The summary's own failure to be written is
// said as well, after the error it follows.
int end_with_error(const char* message, ExitStatus status) {
    host::report_error(message);
    try {
        actions::report_summary();
    } catch (const Failure& failure) {
        host::report_error(failure.what());
    }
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
