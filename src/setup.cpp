#include <exception>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "host/base/signals.h"
#include "host/data_root.h"
#include "host/failure.h"
#include "host/output.h"

int main(int argc, char** argv) {
    host::take_inherited_signals();
    try {
        host::set_data_root(host::find_data_root(argc > 0 ? argv[0] : nullptr));
        std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        int status = cli::handle_arguments(arguments);
        host::flush_output();
        return status;
    } catch (const Failure& failure) {
        host::report_error(failure.what());
        return static_cast<int>(failure.status());
    } catch (const std::exception& error) {
        host::report_error(error.what());
        return static_cast<int>(ExitStatus::failure);
    }
}
