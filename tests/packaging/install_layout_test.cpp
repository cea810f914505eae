// cmake --install: the one binary in bin/ (it carries its catalogues and
// scripts), the man page and the completions where shells and man look for
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Installs the finished build tree into a new temporary prefix for each test, as GoogleTest makes
// a fresh fixture every time. The build must therefore exist before these tests run.
class InstallLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        auto installed = harness::run_process(
            {CMAKE_COMMAND_PATH,
             {CMAKE_COMMAND_PATH, "--install", SETUP_BUILD_DIR, "--prefix", prefix()},
             {"PATH=/usr/bin:/bin"},
             "",
             ""});
        // A fatal failure in SetUp keeps the test's body from running, so a failed install is not
        // followed by misleading errors about absent files.
        ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    }
    std::string prefix() const { return folder_.path() + "/prefix"; }

  private:
    harness::TempFolder folder_;
};

TEST_F(InstallLayout, PutsEveryFileInItsPlace) {
    std::string p = prefix();
    // symlink_status does not follow links, so a link to a binary elsewhere, such as in the build
    // tree, would fail the regular file check.
    auto tool = fs::symlink_status(p + "/bin/setup");
    EXPECT_TRUE(fs::is_regular_file(tool));
    EXPECT_NE(tool.permissions() & fs::perms::others_exec, fs::perms::none);
    // Compares the entire tree, folders included, so a newly installed file has to be added here
    // in sorted order.
    EXPECT_EQ(harness::entries_under(p),
              (Lines{"bin", "bin/setup", "share", "share/bash-completion",
                     "share/bash-completion/completions", "share/bash-completion/completions/setup",
                     "share/fish", "share/fish/vendor_completions.d",
                     "share/fish/vendor_completions.d/setup.fish", "share/man", "share/man/man1",
                     "share/man/man1/setup.1", "share/zsh", "share/zsh/site-functions",
                     "share/zsh/site-functions/_setup_command"}));
    for (const char* file : {"share/man/man1/setup.1", "share/bash-completion/completions/setup",
                             "share/zsh/site-functions/_setup_command",
                             "share/fish/vendor_completions.d/setup.fish"}) {
        EXPECT_TRUE(fs::is_regular_file(p + "/" + file)) << file;
    }
}

TEST_F(InstallLayout, ManPageNamesTheProjectVersion) {
    std::ifstream page(prefix() + "/share/man/man1/setup.1");
    std::string title;
    std::getline(page, title);
    // The version macro is a string literal joined between two raw ones. If the page cannot be
    // opened, title stays empty and the comparison fails.
    EXPECT_EQ(title, R"(.TH SETUP 1 "" "setup )" SETUP_VERSION R"(" "User Commands")");
}

TEST_F(InstallLayout, TheInstalledToolShowsItsBuiltInMenuFromElsewhere) {
    harness::Sandbox box;
    // With pacman as the stub, the tool takes the machine for an Arch-like one, which decides the
    // heading and the menu expected below.
    box.add_tools({"pacman"});
    auto result = box.run_as(prefix() + "/bin/setup", {}, "q\n");
    EXPECT_NE(result.out.find("Arch-like machine (pacman)\n? Main Menu\n  1) Update System\n"),
              std::string::npos)
        << result.out << result.err;
}

}  // namespace
