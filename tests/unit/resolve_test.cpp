// Resolving another family's package names here, surest way first, over a
// small table and recorded answers of this machine; and the measure over
// real users' kinds of lists against Debian 12's names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "catalogue/shipped_files.h"
#include "resolve/guesses.h"
#include "resolve/resolve.h"
#include "resolve_measure.h"

namespace {

using resolve::Found;
using resolve::Side;

constexpr std::string_view table_text =
    "docker        docker.io        moby-engine\n"
    "python-yaml   python3-yaml     python3-pyyaml\n"
    "git-delta     -                git-delta\n"
    "openssh       openssh-client,openssh-server openssh-clients,openssh-server\n";

struct Case {
    const char* label;
    Side from;
    Side here;
    const char* name;
    resolve::Leads leads;
    text::NameSet known;  // sorted
    std::vector<std::string> expected;
    Found found;
};

const resolve::LeadsHere leads_here{
    {{"org.videolan.VLC", "vlc"}, {"org.gnome.Meld", "meld"}},
    {{"fdfind", "fd-find"}, {"rg", "ripgrep"}},
    true,
    true,
};

class Resolve : public testing::TestWithParam<Case> {};

TEST_P(Resolve, FindsThePackageHereAndSaysHow) {
    const auto& c = GetParam();
    auto table = resolve::read_name_table(table_text);
    ASSERT_TRUE(table);
    auto result =
        resolve::resolve_name({*table, c.from, c.here}, c.name, c.leads, leads_here, c.known);
    EXPECT_EQ(result.name, c.name);
    EXPECT_EQ(result.here, c.expected);
    EXPECT_EQ(resolve::found_word(result.found), resolve::found_word(c.found));
    EXPECT_EQ(resolve::sure(result), c.found != Found::guess && c.found != Found::none);
}

const Side A = Side::arch;
const Side D = Side::debian;
const Side F = Side::fedora;

INSTANTIATE_TEST_SUITE_P(
    FamilyPairs, Resolve,
    testing::Values(
        // The table comes first, even over a same name the repositories know.
        Case{"ArchDockerOnDebian", A, D, "docker", {}, {"docker"}, {"docker.io"}, Found::table},
        Case{"FedoraDockerOnArch", F, A, "moby-engine", {}, {}, {"docker"}, Found::table},
        Case{"DebianOnFedoraSeveral",
             D,
             F,
             "openssh-server",
             {},
             {},
             {"openssh-clients", "openssh-server"},
             Found::table},
        // A row without this family stops the same name.
        Case{"RowWithoutDebian", A, D, "git-delta", {}, {"git-delta"}, {}, Found::none},
        // Recorded AppStream component, then recorded command.
        Case{"AppStreamOverSameName",
             A,
             D,
             "vlc-git",
             {"org.videolan.VLC", std::nullopt},
             {"vlc-git"},
             {"vlc"},
             Found::appstream},
        Case{"CommandOverSameName",
             A,
             D,
             "fd",
             {std::nullopt, "fdfind"},
             {"fd"},
             {"fd-find"},
             Found::command},
        // A recorded command found in no package here makes the same name a guess.
        Case{
            "CommandPointsNowhere", A, D, "fd", {std::nullopt, "fd"}, {"fd"}, {"fd"}, Found::guess},
        Case{"SameName", A, D, "htop", {}, {"htop"}, {"htop"}, Found::same_name},
        Case{"SameNameUnknownHere", F, D, "htop", {}, {"vlc"}, {}, Found::none},
        // Guesses only where the repositories know the guessed name.
        Case{"PythonPrefix",
             A,
             D,
             "python-requests",
             {},
             {"python3-requests"},
             {"python3-requests"},
             Found::guess},
        Case{"FontPrefix", A, D, "ttf-foo", {}, {"fonts-foo"}, {"fonts-foo"}, Found::guess},
        Case{"GuessUnknown", A, D, "ttf-foo", {}, {"fonts-bar"}, {}, Found::none},
        Case{"GitBuild", A, D, "neovim-git", {}, {"neovim"}, {"neovim"}, Found::guess},
        Case{"PerlFromFedora",
             F,
             D,
             "perl-File-Which",
             {},
             {"libfile-which-perl"},
             {"libfile-which-perl"},
             Found::guess},
        Case{"DevelFromFedora",
             F,
             D,
             "libpng-devel",
             {},
             {"libpng-dev"},
             {"libpng-dev"},
             Found::guess},
        Case{"GstreamerArchToFedora",
             A,
             F,
             "gst-plugins-good",
             {},
             {"gstreamer1-plugins-good"},
             {"gstreamer1-plugins-good"},
             Found::guess},
        Case{"NetworkManagerDebianToFedora",
             D,
             F,
             "network-manager-vpnc",
             {},
             {"NetworkManager-vpnc"},
             {"NetworkManager-vpnc"},
             Found::guess},
        Case{"FontsDebianToArch", D, A, "fonts-hack", {}, {"ttf-hack"}, {"ttf-hack"}, Found::guess},
        Case{"UnderscoreForDebian",
             A,
             D,
             "hunspell-en_us",
             {},
             {"hunspell-en-us"},
             {"hunspell-en-us"},
             Found::guess},
        Case{"UpperCaseFromFedora",
             F,
             A,
             "ImageMagick",
             {},
             {"imagemagick"},
             {"imagemagick"},
             Found::guess},
        Case{"Nothing", A, D, "paru", {}, {"vlc"}, {}, Found::none}),
    [](const auto& info) { return std::string(info.param.label); });

// Where no catalogue or index could be looked up, a recorded lead says
// nothing against the same name.
TEST(Resolve, LeadsNotLookedUpLeaveTheSameNameSure) {
    auto table = resolve::read_name_table(table_text);
    ASSERT_TRUE(table);
    resolve::LeadsHere nothing_asked;
    auto result = resolve::resolve_name({*table, A, D}, "htop", {"htop.desktop", "htop"},
                                        nothing_asked, {"htop"});
    EXPECT_EQ(resolve::found_word(result.found), "same name");
    nothing_asked.commands_looked_up = true;
    result = resolve::resolve_name({*table, A, D}, "htop", {std::nullopt, "htop"}, nothing_asked,
                                   {"htop"});
    EXPECT_EQ(resolve::found_word(result.found), "guess");
}

TEST(Resolve, AsksAboutTheSameNameThenEachGuess) {
    auto table = resolve::read_name_table(table_text);
    ASSERT_TRUE(table);
    EXPECT_EQ(resolve::names_to_ask({*table, A, D}, "python-foo-git"),
              (std::vector<std::string>{"python-foo-git", "python3-foo-git", "python-foo",
                                        "python3-foo"}));
    EXPECT_EQ(resolve::guessed_names("vlc", A, A), std::vector<std::string>{});
}

std::string fixture(const char* name) {
    std::ifstream in(std::string(SETUP_SOURCE_DIR "/tests/fixtures/resolve/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Users' kinds of lists against the names Debian 12's main archive knows (cut
// to those the resolver asks about; docs/performance.md says how): most come
// out right, and next to none would install the wrong software.
TEST(ResolveMeasure, ArchAndFedoraListsOnDebian) {
    auto table = resolve::read_name_table(catalogue::shipped_file("names/package-names.txt")->text);
    ASSERT_TRUE(table);
    auto known = measure::names_of_lines(fixture("debian12-known.txt"));
    ASSERT_FALSE(known.empty());
    for (auto [from, list] : {std::pair{A, "arch-names.txt"}, std::pair{F, "fedora-names.txt"}}) {
        auto figures = measure::measure(*table, from, D, fixture(list), known);
        ASSERT_GT(figures.names, 100) << list;
        EXPECT_GE(figures.right * 100, figures.names * 80) << measure::figures_line(figures);
        EXPECT_LE(figures.wrong * 100, figures.names * 1) << measure::figures_line(figures);
    }
}

}  // namespace
