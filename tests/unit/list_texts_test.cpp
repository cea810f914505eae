// The texts an export writes, from the package tools' outputs, and that the
// tool's own readers give back exactly what was exported.
#include <gtest/gtest.h>

#include <tuple>
#include <variant>

#include "actions/export/list_texts.h"
#include "catalogue/line_list.h"
#include "catalogue/mapping.h"
#include "text/tool_text.h"

namespace {

TEST(ExportLists, PackageNamesOneALineSortedEachOnce) {
    struct Case {
        const char* name;
        std::string output;
        std::string text;
        std::size_t entries;
    } cases[] = {
        {"lines", "vim\ngit\nbash\n", "bash\ngit\nvim\n", 3},
        {"blank-separated, as dnf 5 prints", "vim git  bash ", "bash\ngit\nvim\n", 3},
        {"repeated, CR LF, tabs", "git\r\nvim\tgit\n\n", "git\nvim\n", 2},
        {"nothing", "", "", 0},
        {"only blanks", " \n\t\n", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read_list = actions::package_list(c.output, text::debian_names);
        ASSERT_TRUE(read_list) << read_list.error().message;
        const auto& list = *read_list;
        EXPECT_EQ(list.text, c.text);
        EXPECT_EQ(list.entries, c.entries);
        auto read = catalogue::read_line_list(list.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->size(), c.entries);
    }
}

// A list of names read elsewhere is written as it stands: a name is never
// split again, so that every name is one entry.
TEST(ExportLists, NamesAreNotSplitAgain) {
    auto list = actions::package_list(std::vector<std::string_view>{"zsh", "a b", "htop", "zsh"});
    EXPECT_EQ(list.text, "a b\nhtop\nzsh\n");
    EXPECT_EQ(list.entries, 3u);
}

// A word of the tool's output that is not a name is not written.
TEST(ExportLists, AWordThatIsNotANameIsRefused) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"packages", "vim\nless-\n",
         "\"less-\" is not a Debian package name: apt reads a trailing \"-\" as \"remove\""},
        {"flatpak", "org.gimp.GIMP\tflathub\tGIMP\norg..Odd\tother\tOdd\n",
         "\"org..Odd\" is not a Flatpak application ID: it has an empty element (\"..\", or "
         "\".\" at an end)"},
        {"flatpak", "\tflathub\tNo ID\n", "\"\" is not a Flatpak application ID: it is empty"},
    };
    for (const auto& [kind, output, message] : cases) {
        SCOPED_TRACE(output);
        auto read = kind == "packages"
                        ? actions::package_list(output, text::debian_names)
                        : actions::flatpak_mapping(output, actions::AppOrigins::flathub);
        ASSERT_FALSE(read) << "read without an error";
        EXPECT_EQ(read.error().message, message);
    }
}

TEST(ExportLists, FlatpakAppsAsAMappingSortedByIdEachOnce) {
    const std::string output =
        "org.gimp.GIMP\tflathub\tGNU Image Manipulation Program\n"
        "com.example.Bare\tflathub\t\n"
        "org.gimp.GIMP\tflathub\tGIMP again\n"
        "org.fedoraproject.MediaWriter\tfedora\tFedora Media Writer\n"
        "\n";
    const std::string header = "# Flathub application ID: name shown in the list.\n{\n";
    const std::string flathub_apps =
        "    'com.example.Bare': 'com.example.Bare',\n"
        "    'org.gimp.GIMP': 'GNU Image Manipulation Program',\n";

    auto flathub = *actions::flatpak_mapping(output, actions::AppOrigins::flathub);
    EXPECT_EQ(flathub.entries, 2u);
    EXPECT_EQ(flathub.text, header + flathub_apps + "}\n");

    auto all = *actions::flatpak_mapping(output, actions::AppOrigins::all);
    EXPECT_EQ(all.entries, 3u);
    EXPECT_EQ(all.text, header + flathub_apps.substr(0, flathub_apps.find("    'org.gimp")) +
                            "    'org.fedoraproject.MediaWriter': 'Fedora Media Writer',\n" +
                            flathub_apps.substr(flathub_apps.find("    'org.gimp")) + "}\n");
}

// The first line of every exported list: a comment naming what it holds,
// when, and the family by its --family word, which the mapping reader passes
// over; the count stays a count of names.
TEST(ExportLists, TheHeadingIsACommentNamingTheFamilysWord) {
    EXPECT_EQ(actions::export_heading("the packages added beyond the base system", "debian",
                                      "2026-12-17 09:30 UTC"),
              "# Written by setup export on 2026-12-17 09:30 UTC (family: debian): the packages "
              "added beyond the base system.\n");
    EXPECT_EQ(actions::export_heading("the packages layered on the image", "fedora-atomic",
                                      "2027-01-02 23:59 UTC"),
              "# Written by setup export on 2027-01-02 23:59 UTC (family: fedora-atomic): the "
              "packages layered on the image.\n");

    auto apps =
        *actions::flatpak_mapping("org.gimp.GIMP\tflathub\tGIMP\n", actions::AppOrigins::flathub);
    auto text =
        actions::export_heading("the Flatpak apps from Flathub", "arch", "2026-12-17 09:30 UTC") +
        apps.text;
    auto read = catalogue::read_mapping(text);
    ASSERT_TRUE(read) << text;
    const auto& entries = read->entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "org.gimp.GIMP");
    EXPECT_EQ(apps.entries, 1u);
}

// Whatever bytes a name holds, the mapping reader gives them back.
TEST(ExportLists, NamesReadBackExactly) {
    const std::string names[] = {
        "It's \"quoted\"",    "back\\slash \\n not a break", "tab\tinside",
        "bell\a and \x7f",    "caf\xc3\xa9 \xe2\x9c\x93",    "# not a comment",
        "\xff\xfe raw bytes", "ends with a backslash \\",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::string output = "org.example.App\tflathub\t";
        // A tab would end the name's column in flatpak's output: the name
        // with a tab is written by hand here.
        std::string text = "{" + actions::quoted_for_mapping("org.example.App") + ": " +
                           actions::quoted_for_mapping(name) + "}";
        auto read = catalogue::read_mapping(text);
        ASSERT_TRUE(read) << text;
        const auto& entries = read->entries;
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].key, "org.example.App");
        EXPECT_EQ(entries[0].value, name);
        if (name.find('\t') == std::string::npos) {
            auto exported =
                *actions::flatpak_mapping(output + name + "\n", actions::AppOrigins::flathub);
            auto again = catalogue::read_mapping(exported.text);
            ASSERT_TRUE(again) << exported.text;
            EXPECT_EQ(again->entries.at(0).value, name);
        }
    }
}

}  // namespace
