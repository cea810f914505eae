// What apply reads from the package tools' answers: recorded outputs in,
// names out.
#include <gtest/gtest.h>

#include "text/name_sets.h"

namespace {

using Names = text::NameSet;

TEST(QueryOutput, NamesSeparatedByBlanksOrLineBreaksSortedEachOnce) {
    EXPECT_EQ(text::names_in("vim\ngit\r\nbash\n"), (Names{"bash", "git", "vim"}));
    // dnf 5 prints exactly the format: a blank after each name.
    EXPECT_EQ(text::names_in("vim git  vim "), (Names{"git", "vim"}));
    EXPECT_EQ(text::names_in(" \n\t"), Names{});
}

TEST(QueryOutput, DpkgStatusKeepsOnlyWantedAndInstalledPackages) {
    struct Case {
        const char* name;
        std::string recorded;
        Names installed;
    } cases[] = {
        {"the states",
         "ii  hello:amd64\n"
         "rc  figlet:amd64\n"  // removed, its configuration left
         "iU  cowsay:all\n"    // unpacked, not configured
         "iF  sl:amd64\n"      // half configured
         "iiR broken:amd64\n"  // installed, but needs reinstalling
         "hi  held:amd64\n"    // installed, held
         "hiR held-broken:amd64\n"
         "un  never:\n"  // known, never installed
         "ii  dpkg:amd64\n"
         "ii  \n",
         {"dpkg", "dpkg:amd64", "held", "held:amd64", "hello", "hello:amd64"}},
        // A foreign package only by its qualified name, as apt-mark lists it;
        // one of `all` by both.
        {"architectures",
         "ii  libjq1:i386\nii  libjq1:amd64\nii  dpkg:amd64\nii  tzdata:all\n"
         "hi  wine32:i386\n",
         {"dpkg", "dpkg:amd64", "libjq1", "libjq1:amd64", "libjq1:i386", "tzdata", "tzdata:all",
          "wine32:i386"}},
        {"native arm64, read from dpkg's line wherever it comes",
         "ii  hello:amd64\nii  hello:arm64\nii  dpkg:arm64\n",
         {"dpkg", "dpkg:arm64", "hello", "hello:amd64", "hello:arm64"}},
        {"names without an architecture", "ii  hello\nii  libc6\n", {"hello", "libc6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::installed_in_dpkg_status(c.recorded), c.installed);
    }
}

TEST(QueryOutput, AptPolicyKnowsOnlyPackagesWithACandidate) {
    // apt-cache policy hello sl virtual-only no-such-package (LC_ALL=C): the
    // unknown name gets no block at all.
    const std::string recorded =
        "hello:\n"
        "  Installed: (none)\n"
        "  Candidate: 2.10-3\n"
        "  Version table:\n"
        "     2.10-3 500\n"
        "        500 http://deb.debian.org/debian bookworm/main amd64 Packages\n"
        "virtual-only:\n"
        "  Installed: (none)\n"
        "  Candidate: (none)\n"
        "  Version table:\n"
        "sl:\r\n"
        "  Installed: 5.02-1+b1\r\n"
        "  Candidate: 5.02-1+b1\r\n"
        "  Version table:\r\n"
        " *** 5.02-1+b1 500\r\n";
    EXPECT_EQ(text::known_in_apt_policy(recorded), (Names{"hello", "sl"}));
    EXPECT_EQ(text::known_in_apt_policy(""), Names{});
}

TEST(QueryOutput, HoldsFindsExactNamesOnly) {
    Names names{"git", "vim"};
    EXPECT_TRUE(text::holds(names, "vim"));
    EXPECT_FALSE(text::holds(names, "vi"));
    EXPECT_FALSE(text::holds(names, "Vim"));
}

}  // namespace
