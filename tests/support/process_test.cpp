// The runner every other test starts its children with: what it hands the
// child, what it collects, and that a child that hangs fails the test rather
// than blocking it.
#include "process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <string>

namespace {

using harness::Invocation;
using harness::StartFailure;
using namespace std::chrono_literals;

Invocation shell(const std::string& script) {
    return {"/bin/sh", {"sh", "-c", script}, {"PATH=/usr/bin:/bin", "ONLY=this"}, "", ""};
}

TEST(RunProcess, GivesExactlyTheArgumentsEnvironmentFolderAndInput) {
    // More input than a pipe holds, so that it must be fed while the output
    // is read.
    std::string input;
    for (int i = 0; input.size() < 300000; ++i)
        input += "line " + std::to_string(i) + "\n";
    Invocation command =
        shell("cat; printf '%s|' \"$0\" \"$1\" \"$PWD\" \"$ONLY\" \"${HOME-unset}\" >&2");
    command.argv.push_back("zero");
    command.argv.push_back("one word");
    command.folder = "/usr";
    auto outcome = harness::run_process(command, input);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, input);
    EXPECT_EQ(outcome.err, "zero|one word|/usr|this|unset|");
    EXPECT_EQ(outcome.start.step, StartFailure::Step::none);
    EXPECT_FALSE(outcome.timed_out);
}

TEST(RunProcess, PassesTheEndingOnAndNamesAStepThatFailed) {
    EXPECT_EQ(harness::run_process(shell("exit 3")).status, 3);
    EXPECT_EQ(harness::run_process(shell("kill -TERM $$")).status, 128 + 15);
    // The child's own group takes an interrupt to the group; the test does not.
    EXPECT_EQ(harness::run_process(shell("kill -INT 0; sleep 5")).status, 128 + 2);

    auto missing = harness::run_process({"/nonexistent/program", {}, {}, "", ""});
    EXPECT_EQ(missing.status, 127);
    EXPECT_EQ(missing.start.step, StartFailure::Step::exec);
    EXPECT_EQ(missing.start.error, ENOENT);

    Invocation elsewhere = shell("true");
    elsewhere.folder = "/nonexistent";
    auto no_folder = harness::run_process(elsewhere);
    EXPECT_EQ(no_folder.status, 126);
    EXPECT_EQ(no_folder.start.step, StartFailure::Step::chdir);
}

TEST(RunProcess, AChildThatHangsIsKilledAndFailsTheTest) {
    harness::Finished outcome;
    auto started = std::chrono::steady_clock::now();
    // A grandchild holding the output open must not keep the runner waiting either.
    EXPECT_NONFATAL_FAILURE(
        outcome = harness::run_process(shell("sleep 30 & echo started; wait"), "", 300ms),
        "did not end within 300 ms");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_TRUE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 128 + 9);
    EXPECT_EQ(outcome.out, "started\n");
}

TEST(RunForked, CollectsAFunctionsOutputAndStatus) {
    auto outcome = harness::run_forked(
        [] {
            std::string line;
            std::getline(std::cin, line);
            std::cout << "read " << line << std::endl;
            std::cerr << "and ends" << std::endl;
            return 4;
        },
        "answer\n");
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "read answer\n");
    EXPECT_EQ(outcome.err, "and ends\n");
}

TEST(TerminalProcess, RunsOnATerminalOfItsOwnAndEndsWhenAsked) {
    harness::TerminalProcess job(
        shell("stty size; read answer; echo \"got $answer\"; [ -t 0 ] && exit 5"), 7, 33);
    EXPECT_TRUE(job.wait_for("7 33"));
    job.send("yes\r");
    EXPECT_TRUE(job.wait_for("got yes"));
    EXPECT_EQ(job.wait_exit(), 5);
}

}  // namespace
