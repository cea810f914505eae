// setup.run: unpacks beside nothing of the user's, runs the tool where the user
// stands with the user's arguments, passes its ending on, and leaves nothing
// behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "packaging_support.h"

namespace fs = std::filesystem;

namespace {

using harness::Sandbox;
using Lines = std::vector<std::string>;
using packaging::TempFolder;

// A TMPDIR of the test's own, so that what the package leaves behind shows.
class PrivateTmp {
  public:
    PrivateTmp() : path_(folder_.path() + "/tmp") { fs::create_directory(path_); }
    std::map<std::string, std::string> environment() const { return {{"TMPDIR", path_}}; }
    const std::string& path() const { return path_; }
    Lines leftovers() const { return packaging::list_tree(path_); }

  private:
    TempFolder folder_;
    std::string path_;
};

// A package of the built tool with catalogues of the test's own.
std::string pack_with_data(const TempFolder& folder,
                           const std::map<std::string, std::string>& files,
                           const std::string& program = SETUP_BINARY) {
    for (const auto& [path, content] : files) {
        packaging::write_file(folder.path() + "/data/" + path, content);
    }
    fs::create_directories(folder.path() + "/data");
    std::string output = folder.path() + "/fixture.run";
    packaging::pack(output, program, folder.path() + "/data");
    return output;
}

TEST(SingleFile, InstallRunsWhereTheUserStandsWithTheArgumentsUntouched) {
    Sandbox box;
    box.add_tools({"sudo"});
    PrivateTmp tmp;
    auto result = box.run_as(SETUP_RUN_FILE,
                             {"install", "--system", "vim", "two words", "$(touch x);y", "-y", ""},
                             "", tmp.environment());
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.calls.size(), 1u);
    EXPECT_EQ(result.calls[0].name, "sudo");
    EXPECT_EQ(result.calls[0].args,
              (Lines{"dnf", "install", "-y", "vim", "two words", "$(touch x);y", "-y", ""}));
    EXPECT_EQ(result.calls[0].cwd, box.work());
    EXPECT_EQ(tmp.leftovers(), Lines{});
}

TEST(SingleFile, EndsAsTheToolItselfEnds) {
    struct Case {
        const char* name;
        Lines arguments;
        const char* sudo_directives;
        int expected_status;
    };
    const Case cases[] = {
        {"failing install command", {"install", "--system", "vim"}, "exit 3\n", -1},
        {"end of input at the flatpak question", {"install", "--flatpak", "app.Id"}, "", 1},
        {"usage message", {"install", "--drivers"}, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        box.add_tools({"sudo"});
        box.on_call("sudo", c.sudo_directives);
        auto direct = box.run(c.arguments);
        PrivateTmp tmp;
        auto packaged = box.run_as(SETUP_RUN_FILE, c.arguments, "", tmp.environment());
        if (c.expected_status >= 0) {
            EXPECT_EQ(direct.status, c.expected_status);
        }
        EXPECT_EQ(packaged.status, direct.status);
        EXPECT_EQ(packaged.out, direct.out);
        EXPECT_EQ(packaged.err, direct.err);
        EXPECT_EQ(tmp.leftovers(), Lines{});
    }
}

TEST(SingleFile, CarriesTheCataloguesOfTheSourceTree) {
    // The unpacked folder is gone after the run, so the shipped catalogues are
    // compared by what the tool shows from them: each family's main menu, next
    // to the build folder's binary, which reads the source tree's data/.
    for (const char* family_tool : {"pacman", "apt", "dnf"}) {
        SCOPED_TRACE(family_tool);
        Sandbox box;
        box.add_tools({family_tool});
        auto source_tree = box.run_as(SETUP_BUILD_DIR "/setup", {});
        PrivateTmp tmp;
        auto packaged = box.run_as(SETUP_RUN_FILE, {}, "", tmp.environment());
        EXPECT_NE(packaged.out.find("? Main Menu"), std::string::npos) << packaged.err;
        EXPECT_EQ(packaged.out, source_tree.out);
        EXPECT_EQ(packaged.status, source_tree.status);
    }
}

TEST(SingleFile, TheUnpackedFolderIsTheDataRootAndGoesAwayAfterwards) {
    TempFolder folder;
    auto package = pack_with_data(folder, {{"prompts/arch.txt", "Fixture entry\n"}});
    Sandbox box;
    PrivateTmp tmp;

    box.add_tools({"pacman"});
    auto shown = box.run_as(package, {}, "2\n", tmp.environment());
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "? Main Menu\n  1) Fixture entry\n  2) Exit\n");

    // A catalogue missing from the package is reported under the unpacked folder.
    box.add_tools({"apt"});
    fs::remove(box.stubs() + "/pacman");
    auto missing = box.run_as(package, {}, "", tmp.environment());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(tmp.path() + "/setup.run."), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("/data/prompts/debian.txt"), std::string::npos) << missing.err;
    EXPECT_EQ(tmp.leftovers(), Lines{});
}

TEST(SingleFile, CleansUpAfterAnInterrupt) {
    // Ctrl-C reaches the whole foreground group: here it stops the first
    // package command, the tool goes on with the second, and the package waits
    // for the tool before it cleans up.
    {
        TempFolder folder;
        auto package =
            pack_with_data(folder, {{"prompts/arch.txt", "Select and Install Programs\n"},
                                    {"prompts/programs.txt", "first\nsecond\n"}});
        Sandbox box;
        box.add_tools({"pacman", "sudo"});
        box.on_call("sudo", "interrupt\n", 1);
        PrivateTmp tmp;
        auto result = box.run_as(package, {}, "1\n1 2\n", tmp.environment());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.lines(),
                  (Lines{"sudo pacman -S --noconfirm first", "sudo pacman -S --noconfirm second"}));
        EXPECT_EQ(tmp.leftovers(), Lines{});
    }
    // A program that the interrupt ends, and one that a termination sent to
    // the package alone ends: either way the package reports it as a shell
    // would and removes the folder.
    struct Case {
        const char* name;
        const char* program;
        int expected_status;
    };
    const Case cases[] = {
        {"interrupt to the group", "#!/bin/sh\nkill -INT 0\nexit 7\n", 130},
        // Busy for a second or two, long enough for the package to pass the
        // termination on, short enough to fail fast when it does not.
        {"terminate the package",
         "#!/bin/sh\nkill -TERM $PPID\ni=0\nwhile [ $i -lt 1000000 ]; do i=$((i+1)); done\nexit "
         "9\n",
         143},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        packaging::write_file(folder.path() + "/program", c.program, true);
        auto package = pack_with_data(folder, {}, folder.path() + "/program");
        Sandbox box;
        PrivateTmp tmp;
        auto result = box.run_as(package, {}, "", tmp.environment());
        EXPECT_EQ(result.status, c.expected_status) << result.err;
        EXPECT_EQ(tmp.leftovers(), Lines{});
    }
}

}  // namespace
