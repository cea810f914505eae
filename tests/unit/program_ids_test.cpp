// The identities of programs, read from the files their packages own as each
// family's tool lists them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/program_ids.h"

namespace {

using text::ProgramId;

// As `pacman -Ql firefox jq` prints them: folders too, each ending with "/".
constexpr std::string_view pacman_list =
    "firefox /usr/\n"
    "firefox /usr/bin/\n"
    "firefox /usr/bin/firefox\n"
    "firefox /usr/lib/firefox/firefox-bin\n"
    "firefox /usr/share/metainfo/\n"
    "firefox /usr/share/metainfo/org.mozilla.firefox.metainfo.xml\n"
    "jq /usr/bin/jq\n"
    "jq /usr/share/man/man1/jq.1.gz\n";

// As `dpkg-query -W -f='${Package}\n${db-fsys:Files}' jq gimp` prints them:
// each path indented by one blank, the last line of a package without a break.
constexpr std::string_view dpkg_list =
    "jq\n"
    " /.\n"
    " /usr\n"
    " /usr/bin\n"
    " /usr/bin/jq\n"
    " /usr/share/doc/jq/copyright\n"
    "gimp\n"
    " /usr/bin/gimp\n"
    " /usr/bin/gimp-2.10\n"
    " /usr/share/metainfo/org.gimp.GIMP.appdata.xml\n"
    " /usr/share/metainfo/gimp-data-extras.metainfo.xml\n"
    " /usr/share/metainfo/sub/ignored.metainfo.xml";

// As `rpm -q --qf '[%{NAME}\t%{FILENAMES}\n]' htop nosuch` prints them, with
// merged /bin and /usr/bin both holding a command.
constexpr std::string_view rpm_list =
    "htop\t/usr/bin/htop\n"
    "htop\t/usr/share/appdata/htop.appdata.xml\n"
    "htop\t/usr/share/icons/hicolor/scalable/apps/htop.svg\n"
    "package nosuch is not installed\n"
    "coreutils\t/bin/ls\n"
    "coreutils\t/usr/bin/ls\n"
    "coreutils\t/usr/sbin/chroot\n";

struct ListCase {
    const char* label;
    std::vector<text::OwnedFile> (*read)(std::string_view);
    std::string_view output;
    const text::NameGrammar* names;
    std::vector<ProgramId> expected;
};

TEST(ProgramIds, ReadFromEachFamilysListing) {
    const ListCase cases[] = {
        {"pacman",
         text::files_in_pacman_list,
         pacman_list,
         &text::arch_names,
         {{"firefox", "appstream", "org.mozilla.firefox"},
          {"firefox", "command", "firefox"},
          {"jq", "command", "jq"}}},
        {"dpkg",
         text::files_in_dpkg_list,
         dpkg_list,
         &text::debian_names,
         {{"gimp", "appstream", "gimp-data-extras"},
          {"gimp", "appstream", "org.gimp.GIMP"},
          {"gimp", "command", "gimp"},
          {"gimp", "command", "gimp-2.10"},
          {"jq", "command", "jq"}}},
        {"rpm",
         text::files_in_rpm_list,
         rpm_list,
         &text::rpm_names,
         {{"coreutils", "command", "chroot"},
          {"coreutils", "command", "ls"},
          {"htop", "appstream", "htop"},
          {"htop", "command", "htop"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::program_ids(c.read(c.output), *c.names), c.expected) << c.label;
}

TEST(ProgramIds, LeaveOutWhatWouldNotReadBack) {
    std::vector<text::OwnedFile> files{
        {"good", "/usr/bin/ok"},
        {"good", "/usr/bin/two words"},
        {"good", "/usr/bin/-dash"},
        {"good", "/usr/bin/bell\a"},
        {"good", "/usr/share/metainfo/.metainfo.xml"},
        {"Bad Name", "/usr/bin/tool"},
        {"good", "/usr/local/bin/elsewhere"},
    };
    EXPECT_EQ(text::program_ids(files, text::debian_names),
              (std::vector<ProgramId>{{"good", "command", "ok"}}));
    EXPECT_EQ(
        text::program_ids_text({{"jq", "command", "jq"}, {"gimp", "appstream", "org.gimp.GIMP"}}),
        "jq\tcommand\tjq\ngimp\tappstream\torg.gimp.GIMP\n");
}

TEST(ProgramIds, IdFaultsNameTheId) {
    EXPECT_EQ(text::id_fault("org.gimp.GIMP"), std::nullopt);
    EXPECT_EQ(text::id_fault("-rf"), "\"-rf\" starts with \"-\"");
    EXPECT_EQ(text::id_fault("a\tb"), "\"a^Ib\" holds a blank or a control byte");
    EXPECT_EQ(text::id_fault(""), "an empty ID");
}

}  // namespace
