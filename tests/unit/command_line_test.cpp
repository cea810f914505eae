/*
 * Feeds argument lists to cli::classify_arguments and compares the command it returns with what is
 * expected. The first test is a table that spells out the request, words, text, driver and family
 * for each list. The second has no expected values of its own: it classifies a list with and
 * without a leading dry-run flag and requires the two results to agree in all but dry_run. It
 * therefore relies on the table to pin down what the plain result should be.
 */
#include "cli/command_line.h"
#include "cli/usage.h"

#include <gtest/gtest.h>

// Which request each argument list makes; tests/integration/command_line_test.cpp
// runs them.
namespace {

using cli::Request;
using Words = std::vector<std::string>;

// One row of the table. A row names only the fields it cares about, but the defaults are checked
// too: leaving out words asserts that the command carries none. The designated initializers must
// follow the order of declaration here, so moving a field means reordering the rows.
struct Case {
    Words arguments;
    Request request;
    // What the command is to work on, with its own options taken out: "export --ansible ./-x
    // --all" leaves {"./-x"}. A bare "export" still has one word, the default folder
    // "setup-export".
    Words words = {};
    std::string message = "";  // the usage message, the help or the version
    // This is not the word typed: "nvidia" on the command line is expected here as "akmod-nvidia".
    std::string driver = "";   // the package the driver asks dnf for
    std::string family = "";   // as --family takes it; none: detected
};

TEST(ClassifyArguments, FollowsTheCommandTable) {
    // Expected when "install" is followed by a word that is not one of its options, or by
    // --drivers with no name after it. A bare "install" gets the unknown-command text below
    // instead, as does a first word that is no command.
    const std::string invalid = "Invalid install option or missing arguments.";
    const std::string unknown = "Unknown command or missing arguments.";
    // This refusal wins over the one for a late --family: "install --system vim --family -n" has
    // both mistakes and is expected to report the dry-run flag.
    const std::string misplaced =
        "-n and --dry-run go before the command: setup --dry-run install --system PACKAGE";
    // Covers a missing value as well as a wrong one. The word after --family is taken as its value
    // whatever it looks like, so "--family -n" is refused here and not read as a dry run. Case
    // matters: "Debian" is refused.
    const std::string family =
        "Unknown family: --family takes arch, debian, fedora or fedora-atomic.";
    // Expected even when a valid --family already stands before the command, and when the late one
    // has no value after it, as in "--family arch install --flatpak org.a.B --family".
    const std::string family_misplaced =
        "--family goes before the command: setup --family debian install --system PACKAGE";
    // Builds the expected text around the offending word, which appears twice: for "-x" it begins
    // with Unknown option "-x" and later offers ./-x as the way to name such a folder. The row
    // "export a b -x" shows that the option is reported even when two folders were given as well.
    const auto export_option = [](const std::string& word) {
        return "Unknown option \"" + word + "\": export takes --all, --ansible and a folder (./" +
               word + " for a folder of that name).";
    };
    // The counterpart for apply, where a lone "-" counts as an option too. The way out that the
    // text offers has its own row: "./-lists" is accepted, and the word keeps its "./".
    const auto apply_option = [](const std::string& word) {
        return "Unknown option \"" + word + "\": apply takes the folder an export wrote (./" +
               word + " for a folder of that name).";
    };
    // Rows do not depend on each other, so they can be added in any order. Words after "install
    // --system" or "install --flatpak" pass through as typed, even "-x", "--user" or "--help"; the
    // dry-run and family flags are the exceptions, refused there with the texts above.
    const Case cases[] = {
        {.arguments = {}, .request = Request::menu},
        {.arguments = {"install", "--system", "vim", "-x", "a b"},
         .request = Request::install_system,
         .words = {"vim", "-x", "a b"}},
        {.arguments = {"install", "--system"},
         .request = Request::usage_error,
         .message = "No packages specified for system install."},
        {.arguments = {"install", "--flatpak"},
         .request = Request::usage_error,
         .message = "No packages specified for flatpak install."},
        {.arguments = {"install", "--flatpak", "org.a.B", "--user"},
         .request = Request::install_flatpak,
         .words = {"org.a.B", "--user"}},
        {.arguments = {"install", "--drivers", "nvidia"},
         .request = Request::install_driver,
         .driver = "akmod-nvidia"},
        // Words after the driver are ignored, another driver's name too.
        {.arguments = {"install", "--drivers", "amd", "extra"},
         .request = Request::install_driver,
         .driver = "mesa-dri-drivers"},
        {.arguments = {"install", "--drivers", "amd", "intel"},
         .request = Request::install_driver,
         .driver = "mesa-dri-drivers"},
        {.arguments = {"install", "--drivers", "intel"},
         .request = Request::install_driver,
         .driver = "intel-media-driver"},
        {.arguments = {"install", "--drivers", "NVIDIA"},
         .request = Request::usage_error,
         .message = "Unknown driver specified."},
        {.arguments = {"install", "--drivers", ""},
         .request = Request::usage_error,
         .message = "Unknown driver specified."},
        {.arguments = {"install", "--drivers"},
         .request = Request::usage_error,
         .message = invalid},
        {.arguments = {"install", "--System", "vim"},
         .request = Request::usage_error,
         .message = invalid},
        {.arguments = {"install", "--all"}, .request = Request::usage_error, .message = invalid},
        {.arguments = {"install", ""}, .request = Request::usage_error, .message = invalid},
        {.arguments = {"install"}, .request = Request::usage_error, .message = unknown},
        {.arguments = {"update"}, .request = Request::usage_error, .message = unknown},
        {.arguments = {"upgrade", "--system", "vim"},
         .request = Request::usage_error,
         .message = unknown},
        {.arguments = {"Install", "--system", "vim"},
         .request = Request::usage_error,
         .message = unknown},
        {.arguments = {"--system", "install"}, .request = Request::usage_error, .message = unknown},
        // A dry run is asked for before the command only; elsewhere it is
        // refused rather than handed to the package tool.
        {.arguments = {"install", "--system", "--dry-run"},
         .request = Request::usage_error,
         .message = misplaced},
        {.arguments = {"install", "--system", "vim", "-n"},
         .request = Request::usage_error,
         .message = misplaced},
        {.arguments = {"install", "--dry-run", "--system", "vim"},
         .request = Request::usage_error,
         .message = misplaced},
        {.arguments = {"export", "-n"}, .request = Request::usage_error, .message = misplaced},
        // --family before the command names one of the four families.
        {.arguments = {"--family", "debian", "install", "--system", "vim"},
         .request = Request::install_system,
         .words = {"vim"},
         .family = "debian"},
        {.arguments = {"--family", "Debian", "install", "--system", "vim"},
         .request = Request::usage_error,
         .message = family},
        {.arguments = {"--family", "ubuntu"}, .request = Request::usage_error, .message = family},
        {.arguments = {"--family"}, .request = Request::usage_error, .message = family},
        {.arguments = {"--family", "-n"}, .request = Request::usage_error, .message = family},
        // After the command it is refused rather than handed to the package
        // tool, as a dry run's flag is.
        {.arguments = {"install", "--system", "--family", "arch"},
         .request = Request::usage_error,
         .message = family_misplaced},
        {.arguments = {"install", "--system", "git", "--family", "debian"},
         .request = Request::usage_error,
         .message = family_misplaced},
        {.arguments = {"--family", "arch", "install", "--flatpak", "org.a.B", "--family"},
         .request = Request::usage_error,
         .message = family_misplaced},
        {.arguments = {"export", "out", "--family", "arch"},
         .request = Request::usage_error,
         .message = family_misplaced},
        {.arguments = {"install", "--system", "vim", "--family", "-n"},
         .request = Request::usage_error,
         .message = misplaced},
        {.arguments = {"-N"}, .request = Request::usage_error, .message = unknown},
        // Where a folder goes, a word that starts with "-" is an option the
        // command does not know, never the name of a folder to make or read.
        {.arguments = {"apply", "-lists"},
         .request = Request::usage_error,
         .message = apply_option("-lists")},
        {.arguments = {"apply", "--help"},
         .request = Request::usage_error,
         .message = apply_option("--help")},
        {.arguments = {"apply", "-"},
         .request = Request::usage_error,
         .message = apply_option("-")},
        {.arguments = {"apply", "./-lists"},
         .request = Request::apply_lists,
         .words = {"./-lists"}},
        {.arguments = {"export", "--ansibel"},
         .request = Request::usage_error,
         .message = export_option("--ansibel")},
        {.arguments = {"export", "--help"},
         .request = Request::usage_error,
         .message = export_option("--help")},
        {.arguments = {"export", "--all", "-x"},
         .request = Request::usage_error,
         .message = export_option("-x")},
        {.arguments = {"export", "out", "--ALL"},
         .request = Request::usage_error,
         .message = export_option("--ALL")},
        {.arguments = {"export", "a", "b", "-x"},
         .request = Request::usage_error,
         .message = export_option("-x")},
        {.arguments = {"export", "--ansible", "./-x", "--all"},
         .request = Request::export_lists,
         .words = {"./-x"}},
        {.arguments = {"export"}, .request = Request::export_lists, .words = {"setup-export"}},
        {.arguments = {"apply"},
         .request = Request::usage_error,
         .message = "Missing folder: apply takes the folder an export wrote."},
        {.arguments = {"apply", "a", "b"},
         .request = Request::usage_error,
         .message = "Too many arguments: apply takes one folder."},
        // Help and version only as the first word, spelled exactly.
        {.arguments = {"-h"}, .request = Request::message, .message = cli::usage_text()},
        {.arguments = {"--help"}, .request = Request::message, .message = cli::usage_text()},
        {.arguments = {"--help", "install", "--system", "vim"},
         .request = Request::message,
         .message = cli::usage_text()},
        {.arguments = {"--version"}, .request = Request::message, .message = cli::version_text()},
        {.arguments = {"install", "--help"}, .request = Request::usage_error, .message = invalid},
        {.arguments = {"install", "--system", "--help"},
         .request = Request::install_system,
         .words = {"--help"}},
        {.arguments = {"-help"}, .request = Request::usage_error, .message = unknown},
        {.arguments = {"--HELP"}, .request = Request::usage_error, .message = unknown},
        {.arguments = {"-v"}, .request = Request::usage_error, .message = unknown},
        {.arguments = {"version"}, .request = Request::usage_error, .message = unknown},
    };
    for (const auto& c : cases) {
        auto command = cli::classify_arguments(c.arguments);
        // Brackets make empty words and blanks inside a word visible in a failure: {"install", ""}
        // is shown as [install][].
        std::string shown;
        for (const auto& word : c.arguments)
            shown += "[" + word + "]";
        EXPECT_EQ(command.request, c.request) << shown;
        EXPECT_EQ(command.words, c.words) << shown;
        // Compared as a whole, so rewording a message in the parser means changing it here too.
        // Rows with a runnable request expect no text.
        EXPECT_EQ(command.text, c.message) << shown;
        // The null check comes first because a command that installs no driver may have no entry
        // to read the package from; such a command counts as an empty name, which is the default
        // in Case.
        EXPECT_EQ(command.driver != nullptr ? command.driver->command_line_package : "", c.driver)
            << shown;
        // Rows without a family expect null. That includes refused lines which began with a valid
        // one: after "--family arch" and a second, misplaced --family, the command is expected to
        // carry no family at all.
        EXPECT_EQ(command.family, c.family.empty() ? nullptr : actions::family_named(c.family))
            << shown;
    }
}

// --dry-run or -n first, then any argument list as without it.
TEST(ClassifyArguments, ADryRunFlagComesFirstAndLeavesTheRestAsItIs) {
    // The empty list stands for the menu, and the last two lists are refused ones, so the
    // comparison covers usage errors as well as commands that can run.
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
            // The flag goes in front of the list: "-n" with {"update"} becomes {"-n", "update"}.
            Words arguments{flag};
            arguments.insert(arguments.end(), rest.begin(), rest.end());
            auto plain = cli::classify_arguments(rest);
            auto dry = cli::classify_arguments(arguments);
            // Labels each failure from here to the end of the loop body with the full argument
            // list, so it has to stand before the expectations.
            SCOPED_TRACE(testing::PrintToString(arguments));
            EXPECT_FALSE(plain.dry_run);
            // Holds for the refused lists too: "-n update" is a usage error that still reports a
            // dry run.
            EXPECT_TRUE(dry.dry_run);
            EXPECT_EQ(dry.request, plain.request);
            EXPECT_EQ(dry.words, plain.words);
            // Compares the pointers, not the package names, so both calls must yield the same
            // driver entry, or null for both.
            EXPECT_EQ(dry.driver, plain.driver);
            EXPECT_EQ(dry.text, plain.text);
        }
    }
}

}  // namespace
