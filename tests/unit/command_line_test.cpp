#include "cli/command_line.h"
#include "cli/usage.h"

#include <gtest/gtest.h>

// Which request each argument list makes; tests/integration/command_line_test.cpp
// runs them.
namespace {

using cli::Request;
using Words = std::vector<std::string>;

struct Case {
    Words arguments;
    Request request;
    Words words;
    std::string text;  // the message, or the package the driver row asks dnf for
};

TEST(ClassifyArguments, FollowsTheCommandTable) {
    const std::string invalid = "Invalid install option or missing arguments.";
    const std::string unknown = "Unknown command or missing arguments.";
    const Case cases[] = {
        {{}, Request::menu, {}, ""},
        {{"install", "--system", "vim", "-x", "a b"},
         Request::install_system,
         {"vim", "-x", "a b"},
         ""},
        {{"install", "--system"},
         Request::message,
         {},
         "No packages specified for system install."},
        {{"install", "--flatpak"}, Request::install_flatpak, {}, ""},
        {{"install", "--flatpak", "org.a.B", "--user"},
         Request::install_flatpak,
         {"org.a.B", "--user"},
         ""},
        {{"install", "--drivers", "nvidia"}, Request::install_drivers, {}, "akmod-nvidia"},
        // Words after the driver are ignored, another driver's name too.
        {{"install", "--drivers", "amd", "extra"},
         Request::install_drivers,
         {},
         "mesa-dri-drivers"},
        {{"install", "--drivers", "amd", "intel"},
         Request::install_drivers,
         {},
         "mesa-dri-drivers"},
        {{"install", "--drivers", "intel"}, Request::install_drivers, {}, "intel-media-driver"},
        {{"install", "--drivers", "NVIDIA"}, Request::message, {}, "Unknown driver specified."},
        {{"install", "--drivers", ""}, Request::message, {}, "Unknown driver specified."},
        {{"install", "--drivers"}, Request::message, {}, invalid},
        {{"install", "--System", "vim"}, Request::message, {}, invalid},
        {{"install", "--all"}, Request::message, {}, invalid},
        {{"install", ""}, Request::message, {}, invalid},
        {{"install"}, Request::message, {}, unknown},
        {{"update"}, Request::message, {}, unknown},
        {{"upgrade", "--system", "vim"}, Request::message, {}, unknown},
        {{"Install", "--system", "vim"}, Request::message, {}, unknown},
        {{"--system", "install"}, Request::message, {}, unknown},
        {{"install", "--system", "--dry-run"}, Request::install_system, {"--dry-run"}, ""},
        {{"install", "--dry-run", "--system", "vim"}, Request::message, {}, invalid},
        {{"-N"}, Request::message, {}, unknown},
        {{"apply", "-lists"}, Request::apply_lists, {"-lists"}, ""},
        {{"apply"}, Request::message, {}, "Missing folder: apply takes the folder an export wrote."},
        {{"apply", "a", "b"}, Request::message, {}, "Too many arguments: apply takes one folder."},
        // Help and version only as the first word, spelled exactly.
        {{"-h"}, Request::message, {}, cli::usage_text()},
        {{"--help"}, Request::message, {}, cli::usage_text()},
        {{"--help", "install", "--system", "vim"}, Request::message, {}, cli::usage_text()},
        {{"--version"}, Request::message, {}, cli::version_text()},
        {{"install", "--help"}, Request::message, {}, invalid},
        {{"install", "--system", "--help"}, Request::install_system, {"--help"}, ""},
        {{"-help"}, Request::message, {}, unknown},
        {{"--HELP"}, Request::message, {}, unknown},
        {{"-v"}, Request::message, {}, unknown},
        {{"version"}, Request::message, {}, unknown},
    };
    for (const auto& c : cases) {
        auto command = cli::classify_arguments(c.arguments);
        std::string shown;
        for (const auto& word : c.arguments)
            shown += "[" + word + "]";
        EXPECT_EQ(command.request, c.request) << shown;
        EXPECT_EQ(command.words, c.words) << shown;
        EXPECT_EQ(
            command.driver != nullptr ? command.driver->command_line_package : command.text,
            c.text)
            << shown;
    }
}

// --dry-run or -n first, then any argument list as without it.
TEST(ClassifyArguments, ADryRunFlagComesFirstAndLeavesTheRestAsItIs) {
    const Words rests[] = {
        {},
        {"install", "--system", "vim", "a b"},
        {"install", "--flatpak", "org.a.B"},
        {"install", "--drivers", "amd"},
        {"install", "--all"},
        {"update"},
    };
    for (const char* flag : {"--dry-run", "-n"}) {
        for (const auto& rest : rests) {
            Words arguments{flag};
            arguments.insert(arguments.end(), rest.begin(), rest.end());
            auto plain = cli::classify_arguments(rest);
            auto dry = cli::classify_arguments(arguments);
            SCOPED_TRACE(testing::PrintToString(arguments));
            EXPECT_FALSE(plain.dry_run);
            EXPECT_TRUE(dry.dry_run);
            EXPECT_EQ(dry.request, plain.request);
            EXPECT_EQ(dry.words, plain.words);
            EXPECT_EQ(dry.driver, plain.driver);
            EXPECT_EQ(dry.text, plain.text);
        }
    }
}

}  // namespace
