// `setup export [FOLDER]`: the catalogue files that replay this machine, from
// what the stub package tools print; never over a file that is there, and
// every file whole or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "host/failure.h"
#include "host/new_file.h"
#include "process.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in a folder, sorted.
Lines names_in(const std::string& folder) {
    Lines names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string flatpak_header = "# Flathub application ID: name shown in the list.\n";

TEST(Export, WritesEachFamilysListsFromTheToolsPlainOutput) {
    struct Case {
        const char* name;
        Lines tools;
        std::vector<std::pair<std::string, std::string>> directives;  // file, text
        Lines calls;
        std::vector<std::pair<std::string, std::string>> files;  // name, content
        std::string out;
    } cases[] = {
        {"debian",
         {"apt", "apt-mark"},
         {{"apt-mark", "print vim\nprint bash\nprint git\nprint vim\n"}},
         {"apt-mark showmanual"},
         {{"programs.txt", "bash\ngit\nvim\n"}},
         "Wrote setup-export/programs.txt: 3 packages.\n"},
        {"arch with flatpak",
         {"pacman", "apt", "flatpak"},
         {{"pacman.1", "print git\nprint base\n"},
          {"pacman.2", "print yay\nprint visual-studio-code-bin\n"},
          {"flatpak", "print org.gimp.GIMP\tGNU Image Manipulation Program\n"
                      "print com.example.Odd\tIt's \\ odd\n"}},
         {"pacman -Qqen", "pacman -Qqem", "flatpak list --app --columns=application,name"},
         {{"programs.txt", "base\ngit\n"},
          {"aur.txt", "visual-studio-code-bin\nyay\n"},
          {"flatpaks.txt", flatpak_header +
                               "{\n    'com.example.Odd': 'It\\'s \\\\ odd',\n"
                               "    'org.gimp.GIMP': 'GNU Image Manipulation Program',\n}\n"}},
         "Wrote setup-export/programs.txt: 2 packages.\n"
         "Wrote setup-export/aur.txt: 2 packages.\n"
         "Wrote setup-export/flatpaks.txt: 2 apps.\n"},
        {"fedora, names on one line as dnf 5 prints them",
         {"dnf"},
         {{"dnf", "print vim-enhanced git htop \n"}},
         {"dnf repoquery --userinstalled --queryformat %{name} "},
         {{"programs.txt", "git\nhtop\nvim-enhanced\n"}},
         "Wrote setup-export/programs.txt: 3 packages.\n"},
        {"fedora with yum, no apps installed",
         {"yum", "dnf", "flatpak"},
         {{"dnf", "print bash\n"}},
         {"dnf repoquery --userinstalled --queryformat %{name} ",
          "flatpak list --app --columns=application,name"},
         {{"programs.txt", "bash\n"}, {"flatpaks.txt", flatpak_header + "{\n}\n"}},
         "Wrote setup-export/programs.txt: 1 package.\n"
         "Wrote setup-export/flatpaks.txt: 0 apps.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        box.add_tools(c.tools);
        for (const auto& [file, text] : c.directives) {
            auto dot = file.find('.');
            if (dot == std::string::npos) {
                box.on_call(file, text);
            } else {
                box.on_call(file.substr(0, dot), text, std::stoi(file.substr(dot + 1)));
            }
        }
        auto result = box.run({"export"});
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_EQ(result.out, c.out);
        Lines expected_names;
        for (const auto& [name, content] : c.files) {
            expected_names.push_back(name);
            EXPECT_EQ(read_file(box.work() + "/setup-export/" + name), content) << name;
        }
        std::sort(expected_names.begin(), expected_names.end());
        EXPECT_EQ(names_in(box.work() + "/setup-export"), expected_names);
    }
}

TEST(Export, MakesTheNamedFolderWithThoseAboveIt) {
    harness::Sandbox box;
    box.add_tools({"apt", "apt-mark"});
    box.on_call("apt-mark", "print vim\n");
    auto result = box.run({"export", "a/b/c/"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Wrote a/b/c/programs.txt: 1 package.\n");
    EXPECT_EQ(read_file(box.work() + "/a/b/c/programs.txt"), "vim\n");
}

// One file already there stops the export before any query runs or any file
// is written; the file stays as it was.
TEST(Export, NeverOverwritesAndChecksEveryFileFirst) {
    for (const char* present : {"programs.txt", "aur.txt", "flatpaks.txt"}) {
        SCOPED_TRACE(present);
        harness::Sandbox box;
        box.add_tools({"pacman", "flatpak"});
        fs::create_directories(box.work() + "/out");
        std::ofstream(box.work() + "/out/" + present) << "mine\n";
        auto result = box.run({"export", "out"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("setup: not exporting: out/") + present +
                                  " already exists; move it away or name another folder\n");
        EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
        EXPECT_EQ(names_in(box.work() + "/out"), Lines{present});
        EXPECT_EQ(read_file(box.work() + "/out/" + present), "mine\n");
    }
}

TEST(Export, AFailingQueryIsOneLineAndWritesNothing) {
    struct Case {
        Lines tools;
        std::string tool;
        int call;
        std::string err;
    } cases[] = {
        {{"apt", "apt-mark"},
         "apt-mark",
         1,
         "setup: cannot export programs.txt: \"apt-mark showmanual\" failed with exit status 100\n"},
        {{"pacman", "flatpak"},
         "flatpak",
         1,
         "setup: cannot export flatpaks.txt: \"flatpak list --app --columns=application,name\" "
         "failed with exit status 100\n"},
        {{"pacman"},
         "pacman",
         2,
         "setup: cannot export aur.txt: \"pacman -Qqem\" failed with exit status 100\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        harness::Sandbox box;
        box.add_tools(c.tools);
        box.on_call(c.tool, "print half\nexit 100\n", c.call);
        auto result = box.run({"export"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(fs::exists(box.work() + "/setup-export"));
    }

    // apt without apt-mark: the runner's own line, then the export's.
    harness::Sandbox box;
    box.add_tools({"apt"});
    auto result = box.run({"export"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "setup: cannot run apt-mark: command not found\n"
              "setup: cannot export programs.txt: \"apt-mark showmanual\" failed with exit "
              "status 127\n");
}

TEST(Export, NeedsAKnownFamilyAndOneFolder) {
    harness::Sandbox box;
    box.add_tools({"flatpak"});
    auto result = box.run({"export"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "setup: cannot export: none of pacman, apt, dnf or yum is on PATH\n");
    EXPECT_TRUE(result.calls.empty());

    box.add_tools({"apt"});
    auto empty = box.run({"export", ""});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "setup: cannot export: the folder's name is empty\n");

    auto two = box.run({"export", "a", "b"});
    EXPECT_EQ(two.out, "Too many arguments: export takes one folder.\n");
    EXPECT_TRUE(names_in(box.work()).empty());
}

// The file appears whole or not at all: a write cut short (here by a file
// size limit) leaves neither the file nor its temporary, and a file that
// turned up meanwhile is never replaced.
TEST(Export, WritesAtomically) {
    harness::Sandbox box;
    const std::string folder = box.work() + "/out";
    fs::create_directories(folder);
    auto cut_short = harness::run_forked([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            host::write_new_file(folder + "/programs.txt", std::string(100, 'x'));
        } catch (const Failure& failure) {
            std::fputs(failure.what(), stderr);
            return 3;
        }
        return 0;
    });
    EXPECT_EQ(cut_short.status, 3);
    EXPECT_EQ(cut_short.err, "cannot write " + folder + "/programs.txt: File too large");
    EXPECT_TRUE(names_in(folder).empty()) << testing::PrintToString(names_in(folder));

    std::ofstream(folder + "/programs.txt") << "mine\n";
    auto taken = harness::run_forked([&] {
        try {
            host::write_new_file(folder + "/programs.txt", "theirs\n");
        } catch (const Failure& failure) {
            std::fputs(failure.what(), stderr);
            return 3;
        }
        return 0;
    });
    EXPECT_EQ(taken.status, 3);
    EXPECT_EQ(taken.err, folder + "/programs.txt already exists");
    EXPECT_EQ(names_in(folder), Lines{"programs.txt"});
    EXPECT_EQ(read_file(folder + "/programs.txt"), "mine\n");

    auto written = harness::run_forked([&] {
        host::write_new_file(folder + "/aur.txt", "yay\n");
        return 0;
    });
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(names_in(folder), (Lines{"aur.txt", "programs.txt"}));
    EXPECT_EQ(read_file(folder + "/aur.txt"), "yay\n");
}

}  // namespace
