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
    const std::string misplaced =
        "-n and --dry-run go before the command: setup --dry-run install --system PACKAGE";
    const std::string family =
        "Unknown family: --family takes arch, debian, fedora or fedora-atomic.";
    const std::string family_misplaced =
        "--family goes before the command: setup --family debian install --system PACKAGE";
    const auto export_option = [](const std::string& word) {
        return "Unknown option \"" + word + "\": export takes --all, --ansible and a folder (./" +
               word + " for a folder of that name).";
    };
    const auto apply_option = [](const std::string& word) {
        return "Unknown option \"" + word + "\": apply takes the folder an export wrote (./" +
               word + " for a folder of that name).";
    };
    const Case cases[] = {
        {{}, Request::menu, {}, ""},
        {{"install", "--system", "vim", "-x", "a b"},
         Request::install_system,
         {"vim", "-x", "a b"},
         ""},
        {{"install", "--system"},
         Request::usage_error,
         {},
         "No packages specified for system install."},
        {{"install", "--flatpak"},
         Request::usage_error,
         {},
         "No packages specified for flatpak install."},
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
        {{"install", "--drivers", "NVIDIA"}, Request::usage_error, {}, "Unknown driver specified."},
        {{"install", "--drivers", ""}, Request::usage_error, {}, "Unknown driver specified."},
        {{"install", "--drivers"}, Request::usage_error, {}, invalid},
        {{"install", "--System", "vim"}, Request::usage_error, {}, invalid},
        {{"install", "--all"}, Request::usage_error, {}, invalid},
        {{"install", ""}, Request::usage_error, {}, invalid},
        {{"install"}, Request::usage_error, {}, unknown},
        {{"update"}, Request::usage_error, {}, unknown},
        {{"upgrade", "--system", "vim"}, Request::usage_error, {}, unknown},
        {{"Install", "--system", "vim"}, Request::usage_error, {}, unknown},
        {{"--system", "install"}, Request::usage_error, {}, unknown},
        // A dry run is asked for before the command only; elsewhere it is
        // refused rather than handed to the package tool.
        {{"install", "--system", "--dry-run"}, Request::usage_error, {}, misplaced},
        {{"install", "--system", "vim", "-n"}, Request::usage_error, {}, misplaced},
        {{"install", "--dry-run", "--system", "vim"}, Request::usage_error, {}, misplaced},
        {{"export", "-n"}, Request::usage_error, {}, misplaced},
        // --family before the command names one of the four families.
        {{"--family", "debian", "install", "--system", "vim"},
         Request::install_system,
         {"vim"},
         ""},
        {{"--family", "Debian", "install", "--system", "vim"}, Request::usage_error, {}, family},
        {{"--family", "ubuntu"}, Request::usage_error, {}, family},
        {{"--family"}, Request::usage_error, {}, family},
        {{"--family", "-n"}, Request::usage_error, {}, family},
        // After the command it is refused rather than handed to the package
        // tool, as a dry run's flag is.
        {{"install", "--system", "--family", "arch"}, Request::usage_error, {}, family_misplaced},
        {{"install", "--system", "git", "--family", "debian"},
         Request::usage_error,
         {},
         family_misplaced},
        {{"--family", "arch", "install", "--flatpak", "org.a.B", "--family"},
         Request::usage_error,
         {},
         family_misplaced},
        {{"export", "out", "--family", "arch"}, Request::usage_error, {}, family_misplaced},
        {{"install", "--system", "vim", "--family", "-n"}, Request::usage_error, {}, misplaced},
        {{"-N"}, Request::usage_error, {}, unknown},
        // Where a folder goes, a word that starts with "-" is an option the
        // command does not know, never the name of a folder to make or read.
        {{"apply", "-lists"}, Request::usage_error, {}, apply_option("-lists")},
        {{"apply", "--help"}, Request::usage_error, {}, apply_option("--help")},
        {{"apply", "-"}, Request::usage_error, {}, apply_option("-")},
        {{"apply", "./-lists"}, Request::apply_lists, {"./-lists"}, ""},
        {{"export", "--ansibel"}, Request::usage_error, {}, export_option("--ansibel")},
        {{"export", "--help"}, Request::usage_error, {}, export_option("--help")},
        {{"export", "--all", "-x"}, Request::usage_error, {}, export_option("-x")},
        {{"export", "out", "--ALL"}, Request::usage_error, {}, export_option("--ALL")},
        {{"export", "a", "b", "-x"}, Request::usage_error, {}, export_option("-x")},
        {{"export", "--ansible", "./-x", "--all"}, Request::export_lists, {"./-x"}, ""},
        {{"export"}, Request::export_lists, {"setup-export"}, ""},
        {{"apply"},
         Request::usage_error,
         {},
         "Missing folder: apply takes the folder an export wrote."},
        {{"apply", "a", "b"},
         Request::usage_error,
         {},
         "Too many arguments: apply takes one folder."},
        // Help and version only as the first word, spelled exactly.
        {{"-h"}, Request::message, {}, cli::usage_text()},
        {{"--help"}, Request::message, {}, cli::usage_text()},
        {{"--help", "install", "--system", "vim"}, Request::message, {}, cli::usage_text()},
        {{"--version"}, Request::message, {}, cli::version_text()},
        {{"install", "--help"}, Request::usage_error, {}, invalid},
        {{"install", "--system", "--help"}, Request::install_system, {"--help"}, ""},
        {{"-help"}, Request::usage_error, {}, unknown},
        {{"--HELP"}, Request::usage_error, {}, unknown},
        {{"-v"}, Request::usage_error, {}, unknown},
        {{"version"}, Request::usage_error, {}, unknown},
    };
    for (const auto& c : cases) {
        auto command = cli::classify_arguments(c.arguments);
        std::string shown;
        for (const auto& word : c.arguments)
            shown += "[" + word + "]";
        EXPECT_EQ(command.request, c.request) << shown;
        // A family comes only from --family.
        EXPECT_EQ(command.family, c.arguments.size() > 1 && c.arguments[0] == "--family" &&
                                          c.request != Request::usage_error
                                      ? actions::family_named(c.arguments[1])
                                      : nullptr)
            << shown;
        EXPECT_EQ(command.words, c.words) << shown;
        EXPECT_EQ(command.driver != nullptr ? command.driver->command_line_package : command.text,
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
