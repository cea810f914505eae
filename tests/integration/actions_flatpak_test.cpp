// Installing Flatpak apps from the main menu, and installing flatpak itself
// first when it is missing, against stub tools.

#include <gtest/gtest.h>

#include "cases.h"

#include <string>
#include <vector>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "actions/install/actions.h"
#include "harness.h"

namespace {

using actions_test::count_of;
using actions_test::main_menus;
using actions_test::write_main_menus;
using Lines = std::vector<std::string>;

// Mixes both quote styles, comments and a comma after the last entry. "Media" stands for two IDs,
// so the list reads 1 Firefox, 2 Media, 3 Spotify, 4 Media, 5 Back; the answers in the cases below
// depend on these positions.
constexpr const char* catalogue = R"({
    # what the list offers
    'org.mozilla.firefox': 'Firefox',
    "org.videolan.VLC": "Media",
    'com.spotify.Client': 'Spotify',  # a comment after an entry
    'io.mpv.Mpv': "Media",
}
)";

std::string install_line(const std::string& id) {
    return "flatpak install -y flathub " + id;
}

// With flatpak among the tools the question about installing it is not asked. The main menu holds
// a single entry, so "1" opens the Flatpak list and "2" exits.
void prepare_flatpak_machine(const harness::Sandbox& box) {
    box.add_tools({"pacman", "sudo", "flatpak"});
    write_main_menus(box, "Select and Install Flatpak Apps\n");
    box.write_data("data/prompts/flatpaks.txt", catalogue);
}

// `answer` is typed at the list; `ids` are the installs expected, in order. Empty `ids` mean that
// no command at all may run.
struct MarkCase : harness::Labelled {
    const char* answer;
    Lines ids;
};

class MarkedApps : public testing::TestWithParam<MarkCase> {};

// Each marked name, in the order the list returns them, installs every ID that
// carries it, in catalogue order; a name marked twice installs its apps once.
TEST_P(MarkedApps, InstallsEveryIdOfEachMarkedNameThenShowsTheMenuAgain) {
    harness::Sandbox box;
    prepare_flatpak_machine(box);

    // Opens the list, marks the entries, then leaves from the second main menu.
    auto result = box.run({}, std::string("1\n") + GetParam().answer + "\n2\n");

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 2);
    // The remote is registered once before the installs: flatpak may have come
    // without it.
    Lines expected;
    // Turning back must not even register the remote.
    if (!GetParam().ids.empty()) expected.push_back(actions_test::flathub_remote_add);
    for (const auto& id : GetParam().ids)
        expected.push_back(install_line(id));
    EXPECT_EQ(result.lines(), expected);
    for (const auto& call : result.calls)
        EXPECT_EQ(call.name, "flatpak");
}

// In "3 4" Spotify comes first because it was marked first, and entry 4 then brings both Media
// IDs, starting with VLC although its own ID is io.mpv.Mpv. In "1 2 3 4" entry 2 has already
// installed both, so entry 4 adds nothing. In "1 2 5" the 5 is Back, which cancels the other
// marks.
INSTANTIATE_TEST_SUITE_P(
    Answers, MarkedApps,
    testing::Values(MarkCase{"two_apps", "1 3", {"org.mozilla.firefox", "com.spotify.Client"}},
                    MarkCase{"shared_name_first", "2", {"org.videolan.VLC", "io.mpv.Mpv"}},
                    MarkCase{"shared_name_second", "4", {"org.videolan.VLC", "io.mpv.Mpv"}},
                    MarkCase{"shared_name_both", "2 4", {"org.videolan.VLC", "io.mpv.Mpv"}},
                    MarkCase{"by_name_not_by_catalogue_order",
                             "3 4",
                             {"com.spotify.Client", "org.videolan.VLC", "io.mpv.Mpv"}},
                    MarkCase{"all",
                             "1 2 3 4",
                             {"org.mozilla.firefox", "org.videolan.VLC", "io.mpv.Mpv",
                              "com.spotify.Client"}},
                    MarkCase{"back_wins", "1 2 5", {}}),
    harness::CaseName());

struct ListingCase : harness::Labelled {
    const char* catalogue;
    // Each line ends with a line break, because the test joins the next main menu directly to it.
    const char* listing;  // the sub-list as shown, up to the next main menu
};

class CatalogueListing : public testing::TestWithParam<ListingCase> {};

TEST_P(CatalogueListing, ShowsTheEntriesTheCatalogueHolds) {
    harness::Sandbox box;
    prepare_flatpak_machine(box);
    // Replaces the catalogue that prepare_flatpak_machine wrote.
    box.write_data("data/prompts/flatpaks.txt", GetParam().catalogue);

    // Back is always the last entry; answer with it.
    std::string listing = GetParam().listing;
    // Every entry shows one ") ", so their count is Back's number: 5 for the shared catalogue, 1
    // for the empty one. A display name containing ") " would throw this off.
    auto back = std::to_string(count_of(listing, ") "));
    auto result = box.run({}, "1\n" + back + "\n2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    // Heading, entries and next menu are matched as one piece, so an extra, missing or reordered
    // entry fails the test.
    EXPECT_NE(result.out.find("? Select Flatpak apps to install\n" + listing + "? Main Menu\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
}

// In the repeated-key case 'a.A' stays first, where it was first seen, but shows "New", its later
// name. The escapes case is a raw string, so its backslashes reach the catalogue reader as
// written, and each escaped quote or backslash is shown as the bare character.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, CatalogueListing,
    testing::Values(ListingCase{"display_names_in_catalogue_order", catalogue,
                                "  1) Firefox\n  2) Media\n  3) Spotify\n  4) Media\n"
                                "  5) Back to Main Menu\n"},
                    ListingCase{"empty", "{}", "  1) Back to Main Menu\n"},
                    ListingCase{"repeated_key_keeps_first_place_and_last_name",
                                "{'a.A': 'Old', 'b.B': 'Bee', 'a.A': 'New'}",
                                "  1) New\n  2) Bee\n  3) Back to Main Menu\n"},
                    ListingCase{"escapes", R"({ "x.Y": 'It\'s \"q\" \\ here' })",
                                "  1) It's \"q\" \\ here\n  2) Back to Main Menu\n"}),
    harness::CaseName());

struct BootstrapCase : harness::Labelled {
    std::vector<std::string> tools;
    const char* install_command;
};

class FlatpakBootstrap : public testing::TestWithParam<BootstrapCase> {};

// flatpak is installed with the first tool in the order apt, dnf/yum, pacman,
// then Flathub is registered without sudo; no app is installed in that turn, and
// the next Flatpak turn sees the new flatpak and goes straight to the list.
TEST_P(FlatpakBootstrap, InstallsFlatpakRegistersFlathubAndListsAppsNextTurn) {
    harness::Sandbox box;
    box.add_tools(GetParam().tools);
    // Any sudo call makes the stub flatpak appear, standing in for the package manager's install;
    // without it the second turn would ask the question again.
    box.on_call("sudo", "provide flatpak\n");
    write_main_menus(box, "Select and Install Flatpak Apps\n");
    box.write_data("data/prompts/flatpaks.txt", catalogue);

    // The first pair of answers opens the Flatpak entry and says yes; the second opens it again
    // and marks Firefox; "2" exits. That makes three main menus, but one question and one list.
    auto result = box.run({}, "1\n1\n1\n1\n2\n");

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 3);
    EXPECT_EQ(count_of(result.out, "? Flatpak is not installed. Do you want to install it?\n"), 1);
    EXPECT_EQ(count_of(result.out, "? Select Flatpak apps to install\n"), 1);
    // The remote is registered twice: once right after flatpak is installed, and again before the
    // app's install in the next turn.
    EXPECT_EQ(result.lines(),
              (Lines{GetParam().install_command, actions_test::flathub_remote_add,
                     actions_test::flathub_remote_add, install_line("org.mozilla.firefox")}));
}

// Where pacman stands beside apt or dnf, pacman's command is expected. With yum alone the command
// still names dnf, though the machine has no dnf stub.
INSTANTIATE_TEST_SUITE_P(
    Machines, FlatpakBootstrap,
    testing::Values(
        BootstrapCase{
            "pacman_before_apt", {"pacman", "apt", "sudo"}, "sudo pacman -S --noconfirm flatpak"},
        BootstrapCase{"apt", {"apt", "sudo"}, "sudo apt install -y flatpak"},
        BootstrapCase{
            "pacman_before_dnf", {"pacman", "dnf", "sudo"}, "sudo pacman -S --noconfirm flatpak"},
        BootstrapCase{"yum_only_still_names_dnf", {"yum", "sudo"}, "sudo dnf install -y flatpak"},
        BootstrapCase{"pacman", {"pacman", "sudo"}, "sudo pacman -S --noconfirm flatpak"}),
    harness::CaseName());

struct MalformedCase : harness::Labelled {
    const char* text;
    // Both numbers count from 1.
    const char* place;  // "line:column"
};

class MalformedCatalogue : public testing::TestWithParam<MalformedCase> {};

// One line on standard error naming the file and the place, and nothing run.
TEST_P(MalformedCatalogue, StopsWithOneLineNamingPathLineAndColumn) {
    harness::Sandbox box;
    prepare_flatpak_machine(box);
    box.write_data("data/prompts/flatpaks.txt", GetParam().text);

    // The catalogue is read only when the entry is opened, so the first answer is used, and the
    // rest would serve a list that must not appear.
    auto result = box.run({}, "1\n1\n2\n");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(count_of(result.err, "\n"), 1) << result.err;
    // The ": " after the place closes the column number, so a longer one such as 3:90 cannot pass
    // for 3:9.
    EXPECT_NE(result.err.find(box.root() + "/prompts/flatpaks.txt:" + GetParam().place + ": "),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("? Select Flatpak apps to install"), std::string::npos);
    EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedCatalogue,
    testing::Values(MalformedCase{"missing_colon", "{\n  'a.A': 'A',\n  'b.B' 'B'\n}\n", "3:9"},
                    MalformedCase{"unterminated_string", "{\n  'a.A': 'A\n}\n", "2:10"},
                    MalformedCase{"text_after_brace", "{'a.A': 'A'} x\n", "1:14"}),
    harness::CaseName());

}  // namespace
