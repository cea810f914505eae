#include "host/input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs `body` in a child whose standard input reads `input`; its status.
int run_reading(const std::string& input, const std::function<int()>& body) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return -1;
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        dup2(pipe_ends[0], STDIN_FILENO);
        close(pipe_ends[1]);
        _exit(body());
    }
    close(pipe_ends[0]);
    bool written =
        write(pipe_ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    close(pipe_ends[1]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !written || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A parent may hand down standard input with O_NONBLOCK set. Nothing typed
// yet must not count as the end of input: the answer that comes later is read.
TEST(ReadInputLine, WaitsOnANonBlockingInput) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ASSERT_EQ(fcntl(pipe_ends[0], F_SETFL, fcntl(pipe_ends[0], F_GETFL) | O_NONBLOCK), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipe_ends[0], STDIN_FILENO);
        close(pipe_ends[1]);
        auto line = host::read_input_line();
        _exit(!line ? 2 : *line == "answer" ? 0 : 3);
    }
    close(pipe_ends[0]);
    usleep(200 * 1000);  // the child reads before anything is there
    ASSERT_EQ(write(pipe_ends[1], "answer\n", 7), 7);
    close(pipe_ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: taken for the end of input, 3: another line";
}

// The line break is LF or CR LF; any other CR is part of the line.
TEST(ReadInputLine, TakesCrLfAsALineBreak) {
    const std::string input = "y\r\nplain\na\rb\n\r\n\r\r\nlast\r";
    const std::vector<std::string> expected{"y", "plain", "a\rb", "", "\r", "last\r"};
    auto outcome = run_reading(input, [&] {
        std::vector<std::string> lines;
        while (auto line = host::read_input_line())
            lines.push_back(*line);
        return lines == expected ? 0 : 1;
    });
    EXPECT_EQ(outcome, 0);
}

}  // namespace
