#pragma once

#include <stdexcept>
#include <string>

// Every way the tool itself can end, as the shell sees it.
enum class ExitStatus : int {
    ok = 0,
    failure = 1,
    usage = 2,  // the command line asks for nothing the tool knows
    interrupted = 130,
};

// A failure of the tool itself (a missing catalogue, a malformed file, end of
// input at a question): the one shape of an error that ends the run. It
// travels up to the command line's handler (to main, before a run began),
// which prints the one line on standard error and ends with its status;
// RawTerminal has already given the terminal back by then, as it went. An
// error the caller handles is a Result (host/result.h) instead.
class Failure : public std::runtime_error {
  public:
    explicit Failure(const std::string& message, ExitStatus status = ExitStatus::failure)
        : std::runtime_error(message), status_(status) {}
    ExitStatus status() const { return status_; }

  private:
    ExitStatus status_;
};
