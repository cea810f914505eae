// The leads that find a program under another family's name, and what this
// machine says of them: the export's programs.ids, AppStream catalogues
// (DEP-11 YAML, AppStream XML), and the package tools' file indexes.
#include <gtest/gtest.h>

#include <string>

#include "resolve/program_ids.h"
#include "text/appstream.h"
#include "text/command_owners.h"

namespace {

using Owners = text::CommandOwners;
using namespace std::string_literals;

TEST(ProgramIds, ReadsLeadsAndRefusesBadLinesAtTheirPlace) {
    auto ids = resolve::read_program_ids(
        "# written by setup export\n"
        "vlc\tappstream\torg.videolan.VLC\n"
        "fd\tcommand\tfd\n"
        "fd\tcommand\tfd2\n"  // the first command is kept
        "\n"
        "Bad\tcommand\tx\n"           // not an Arch name
        "htop\tcommand\n"             // a field missing
        "htop\tdesktop\thtop\n"       // no such kind
        "htop\tcommand\t-rf\n"        // an option, not a command
        "htop\tcommand\t/bin/htop\n"  // a path
        "htop\tappstream\tio x\n"     // a blank inside
        "meld\tappstream\torg.gnome.Meld\r\n",
        text::arch_names);
    // No htop key may appear, since each htop line was refused; vlc, fd and meld are left.
    ASSERT_EQ(ids.leads.size(), 3u);
    EXPECT_EQ(ids.leads.at("vlc").component, "org.videolan.VLC");
    // A lead of one kind leaves the other kind's field unset, not empty.
    EXPECT_EQ(ids.leads.at("vlc").command, std::nullopt);
    EXPECT_EQ(ids.leads.at("fd").command, "fd");
    // The meld line ends in CR LF, and the CR must not end up in the component ID.
    EXPECT_EQ(ids.leads.at("meld").component, "org.gnome.Meld");
    std::vector<std::string> places;
    for (const auto& fault : ids.faults)
        places.push_back(std::to_string(fault.line) + ":" + std::to_string(fault.column));
    // A fault points at the start of the bad field: htop and a tab fill columns 1 to 5, so the
    // unknown kind stands at 8:6. The value with a blank inside is placed at its start, column 16,
    // not at the blank. A line with too few fields gives column 1.
    EXPECT_EQ(places, (std::vector<std::string>{"6:1", "7:1", "8:6", "9:14", "10:14", "11:16"}));
    EXPECT_NE(ids.faults[2].message.find("\"desktop\""), std::string::npos)
        << ids.faults[2].message;
}

// The header document has no ID and gives no entry. ID and Package may come in either order, bare
// or quoted. Only a top-level ID counts: taking the one nested under Extends would tie
// org.gnome.Other to vlc-plugin-extra.
TEST(AppStream, Dep11DocumentsGiveEachComponentsPackage) {
    text::ComponentPackages packages;
    text::add_dep11_components(
        "---\n"
        "File: DEP-11\n"
        "Origin: debian-bookworm-main\n"
        "---\n"
        "Type: desktop-application\n"
        "ID: org.videolan.VLC\n"
        "Package: vlc\n"
        "Name:\n"
        "  C: VLC media player\n"
        "---\n"
        "Type: console-application\n"
        "Package: \"fd-find\"\n"
        "ID: 'io.github.sharkdp.fd'\n"
        "Provides:\n"
        "  binaries:\n"
        "  - fdfind\n"
        "---\n"
        "Type: addon\n"
        "ID: org.videolan.VLC\n"  // a second package of the same ID: the first stays
        "Package: vlc-plugin-extra\n"
        "Extends:\n"
        "  - ID: org.gnome.Other\n",
        packages);
    EXPECT_EQ(packages, (text::ComponentPackages{{"io.github.sharkdp.fd", "fd-find"},
                                                 {"org.videolan.VLC", "vlc"}}));
}

// The id inside extends names another component, so it must not replace the component's own.
// Blanks around a pkgname are trimmed, and a component without a pkgname gives no entry.
TEST(AppStream, XmlComponentsGiveTheirOwnIdAndPackage) {
    text::ComponentPackages packages;
    text::add_xml_components(
        "<?xml version=\"1.0\"?>\n"
        "<components version=\"0.14\" origin=\"extra\">\n"
        "  <component type=\"desktop-application\">\n"
        "    <id>org.videolan.VLC</id>\n"
        "    <pkgname>vlc</pkgname>\n"
        "    <name>VLC</name>\n"
        "  </component>\n"
        "  <component type=\"addon\">\n"
        "    <id>org.gnome.Meld.plugin</id>\n"
        "    <extends><id>org.gnome.Meld</id></extends>\n"
        "    <pkgname> meld-plugins </pkgname>\n"
        "  </component>\n"
        "  <component>\n"
        "    <id>org.without.Package</id>\n"
        "  </component>\n"
        "</components>\n",
        packages);
    EXPECT_EQ(packages, (text::ComponentPackages{{"org.gnome.Meld.plugin", "meld-plugins"},
                                                 {"org.videolan.VLC", "vlc"}}));
}

struct OwnersCase {
    const char* label;
    Owners (*read)(std::string_view);
    // A std::string rather than a C string, because the pacman case holds NUL bytes between its
    // fields.
    std::string output;
    Owners expected;
};

class CommandOwnersRead : public testing::TestWithParam<OwnersCase> {};

TEST_P(CommandOwnersRead, OnlyProgramsFoldersCount) {
    EXPECT_EQ(GetParam().read(GetParam().output), GetParam().expected);
}

// The dnf cases show the package name being cut from name-version-release.arch, with or without an
// epoch: "vim-enhanced-2:9.0.2081-1.fc39.x86_64" gives "vim-enhanced", whose own hyphen stays.
// man-db drops out because its file lies in no programs folder. The pacman literals are split
// after \0 since a digit right behind it would be read as part of the octal escape; the line with
// two fields is skipped.
INSTANTIATE_TEST_SUITE_P(
    Tools, CommandOwnersRead,
    testing::Values(
        OwnersCase{"AptFile",
                   text::owners_in_apt_file,
                   "htop: /usr/bin/htop\n"
                   "fd-find: /usr/bin/fdfind\n"
                   "busybox: /bin/htop\n"  // a second owner: the first stays
                   "iproute2: /sbin/ip\n"
                   "doc-pkg: /usr/share/doc/htop\n",
                   {{"fdfind", "fd-find"}, {"htop", "htop"}, {"ip", "iproute2"}}},
        OwnersCase{"DnfFour",
                   text::owners_in_dnf_provides,
                   "Last metadata expiration check: 0:10:02 ago on Mon 1 Jan 2024.\n"
                   "htop-3.2.2-2.fc38.x86_64 : Interactive process viewer\n"
                   "Repo        : fedora\n"
                   "Matched from:\n"
                   "Filename    : /usr/bin/htop\n"
                   "\n"
                   "vim-enhanced-2:9.0.2081-1.fc39.x86_64 : A version of the VIM editor\n"
                   "Repo        : updates\n"
                   "Matched from:\n"
                   "Filename    : /usr/bin/vim\n"
                   "\n",
                   {{"htop", "htop"}, {"vim", "vim-enhanced"}}},
        OwnersCase{"DnfFive",
                   text::owners_in_dnf_provides,
                   "ripgrep-14.1.0-1.fc40.x86_64 : Line-oriented search tool\n"
                   "Repo         : fedora\n"
                   "Matched From : \n"
                   "Filename     : /usr/bin/rg\n"
                   "\n"
                   "man-db-2.12.0-5.fc40.x86_64 : Tools for searching and reading man pages\n"
                   "Repo         : fedora\n"
                   "Matched From : \n"
                   "Filename     : /usr/share/man/man1/rg.1.gz\n",
                   {{"rg", "ripgrep"}}},
        OwnersCase{"PacmanMachineReadable",
                   text::owners_in_pacman_files,
                   "extra\0htop\0"
                   "3.3.0-1\0usr/bin/htop\n"
                   "extra\0fd\0"
                   "10.1.0-1\0usr/bin/fd\n"
                   "short\0line\n"s,
                   {{"fd", "fd"}, {"htop", "htop"}}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
