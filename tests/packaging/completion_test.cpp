// The shell completions offer apply, export (then --all, --ansible and
// folders), history, install, show (then the shipped files), undo, --dry-run, --family
// (then the families, as the built tool's help lists them from its family
// table), --help and
// --version, then install's three options, and the three drivers after
// --drivers, the same after the leading --dry-run, -n or --family NAME;
// nothing for package names or app IDs. Each shell that is not installed here is skipped.
#include <gtest/gtest.h>

#include "cases.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "files.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

std::string find_shell(const std::string& name) {
    for (const char* dir : {"/usr/bin/", "/bin/"}) {
        if (fs::exists(dir + name)) return dir + name;
    }
    return "";
}

Lines sorted_lines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) lines.push_back(line.substr(0, line.find('\t')));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What the shell offers for the last word of `line` (which may be empty),
// run in `folder` where one is given.
Lines offered(const std::string& shell, const std::string& line, const std::string& folder = "") {
    Lines words;
    std::istringstream split(line);
    for (std::string word; split >> word;)
        words.push_back(word);
    if (line.back() == ' ') words.emplace_back();
    std::string quoted;
    for (const auto& word : words)
        quoted += " '" + word + "'";

    std::string dir = SETUP_COMPLETIONS_DIR;
    std::string script;
    if (shell == "bash") {
        script = "source '" + dir +
                 "/setup.bash'; [[ $(complete -p setup) == *_setup* ]] || exit 3\n" +
                 "COMP_WORDS=(" + quoted + "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                 "; _setup; printf '%s\\n' \"${COMPREPLY[@]}\"";
    } else if (shell == "fish") {
        script = "source '" + dir + "/setup.fish'; complete -C '" + line + "'";
    } else {
        // The completion system itself is not loaded: _describe stands in for
        // it and shows what it was handed.
        script = "fpath=('" + dir + "' $fpath); autoload -U _setup_command\n" +
                 "_describe() { shift 3; print -rl -- ${${(P)1}%%:*} }\n" +
                 "_files() { print -r -- \"_files $*\" }\n" + "words=(" + quoted +
                 "); CURRENT=" + std::to_string(words.size()) + "; _setup_command; true";
    }
    if (!folder.empty()) script = "cd '" + folder + "' || exit 4\n" + script;
    std::vector<std::string> argv{shell};
    if (shell == "zsh") argv.push_back("-f");
    if (shell == "fish") argv.push_back("--no-config");
    argv.insert(argv.end(), {"-c", script});
    auto result = harness::run_process({find_shell(shell), argv, {"PATH=/usr/bin:/bin"}, "", ""});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return sorted_lines(result.out);
}

// The families `setup --help` offers to --family, sorted.
Lines help_families() {
    auto help = harness::run_process({SETUP_BUILD_DIR "/setup", {"setup", "--help"}, {}, "", ""});
    const std::string form = "setup --family ";
    auto start = help.out.find(form);
    if (start == std::string::npos) {
        ADD_FAILURE() << "no --family line in the help:\n" << help.out;
        return {};
    }
    start += form.size();
    std::string words = help.out.substr(start, help.out.find(' ', start) - start);
    std::replace(words.begin(), words.end(), '|', '\n');
    return sorted_lines(words);
}

class Completion : public ::testing::TestWithParam<const char*> {};

TEST_P(Completion, OffersTheWordsThatFitWhereTheCursorIs) {
    std::string shell = GetParam();
    if (find_shell(shell).empty()) GTEST_SKIP() << shell << " is not installed here";
    struct Case {
        const char* line;
        Lines expected;
    };
    const Lines families = help_families();
    ASSERT_GE(families.size(), 2u);
    const Case cases[] = {
        {"setup ",
         {"--dry-run", "--family", "--help", "--version", "apply", "export", "history", "install",
          "show", "undo"}},
        {"setup --family ", families},
        {"setup -n --family ", families},
        {"setup --family debian ", {"apply", "export", "history", "install", "show", "undo"}},
        {"setup --family arch -n install --drivers ", {"amd", "intel", "nvidia"}},
        {"setup -n --family fedora install ", {"--drivers", "--flatpak", "--system"}},
        {"setup export --ansible folder ", {}},
        {"setup export folder --all ", {}},
        {"setup --help ", {}},
        {"setup --version ", {}},
        {"setup export folder ", {}},
        {"setup export --all folder ", {}},
        {"setup apply folder ", {}},
        {"setup install ", {"--drivers", "--flatpak", "--system"}},
        // After a dry run's flag, the same words as without it.
        {"setup --dry-run ", {"apply", "export", "history", "install", "show", "undo"}},
        {"setup -n ", {"apply", "export", "history", "install", "show", "undo"}},
        {"setup --dry-run install ", {"--drivers", "--flatpak", "--system"}},
        {"setup -n install --drivers ", {"amd", "intel", "nvidia"}},
        {"setup --dry-run install --system ", {}},
        {"setup install --dry-run ", {}},
        {"setup install --drivers ", {"amd", "intel", "nvidia"}},
        {"setup install --system ", {}},
        {"setup install --flatpak ", {}},
        {"setup install --drivers amd ", {}},
        {"setup update ", {}},
        {"setup show programs.txt ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(offered(shell, c.line), c.expected);
    }
    // After show, every file that ships, no more and no fewer.
    Lines shipped;
    for (const char* folder : {"/data/prompts", "/data/scripts"}) {
        for (const auto& file : fs::directory_iterator(SETUP_SOURCE_DIR + std::string(folder)))
            shipped.push_back(file.path().filename().string());
    }
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(offered(shell, "setup show "), shipped);
    EXPECT_EQ(offered(shell, "setup -n show "), shipped);
    // zsh narrows the offer down to the typed prefix itself.
    if (shell != "zsh") {
        EXPECT_EQ(offered(shell, "setup install --d"), Lines{"--drivers"});
        EXPECT_EQ(offered(shell, "setup --v"), Lines{"--version"});
    }
}

// After export, --all and the folders of the working folder; zsh's own
// _files finds them, and it is only asked to.
TEST_P(Completion, OffersFoldersForTheExport) {
    std::string shell = GetParam();
    if (find_shell(shell).empty()) GTEST_SKIP() << shell << " is not installed here";
    harness::TempFolder temp;
    const fs::path folder = temp.path();
    fs::create_directories(folder / "old-export");
    fs::create_directories(folder / "other");
    harness::write_file(folder / "a-file", "");
    Lines folders;
    if (shell == "bash") folders = {"old-export"};
    if (shell == "fish") folders = {"old-export/"};
    if (shell == "zsh") folders = {"_files -/"};
    // zsh is handed the flags too and narrows the offer down itself.
    Lines with_flags = shell == "zsh" ? Lines{"--all", "--ansible", "_files -/"} : folders;
    EXPECT_EQ(offered(shell, "setup export ol", folder.string()), with_flags);
    EXPECT_EQ(offered(shell, "setup -n export --all ol", folder.string()), with_flags);
    EXPECT_EQ(offered(shell, "setup --family arch export --ansible ol", folder.string()),
              with_flags);
    EXPECT_EQ(offered(shell, "setup export --a", folder.string()),
              (shell == "zsh" ? with_flags : Lines{"--all", "--ansible"}));
    EXPECT_EQ(offered(shell, "setup apply ol", folder.string()), folders);
}

INSTANTIATE_TEST_SUITE_P(Shells, Completion, ::testing::Values("bash", "zsh", "fish"),
                         harness::CaseName());

}  // namespace
