// The readers undo plans with: apt's simulated removals and its record of
// automatic installs, pacman's "Required By", flatpak's runtimes, and which
// of a run's packages others still need.
#include "text/removal_texts.h"

#include <gtest/gtest.h>

#include "actions/family/removal_plan.h"

namespace {

using Names = std::vector<std::string>;

// Only "Remv" lines count. The version in brackets is dropped, but an architecture stays part of
// the name.
TEST(RemovalTexts, AptSimulationNamesWhatItWouldRemove) {
    EXPECT_EQ(text::simulated_removals("NOTE: This is only a simulation!\n"
                                       "Remv figlet [2.2.5-3+b1]\n"
                                       "Remv libfoo:i386 [1.0]\n"
                                       "Inst other (1)\n"),
              (Names{"figlet", "libfoo:i386"}));
}

// The line of dpkg itself tells the native architecture, here amd64, so plain libjq1 means the
// amd64 package although i386 is installed too. fonts-x has no native build and falls to all. gone
// is in state rc, its configuration left but the package removed, so four names asked for give
// three results.
TEST(RemovalTexts, ThePlainNameIsTheNativeArchitecturesOrAll) {
    std::string status =
        "ii  dpkg:amd64\nii  libjq1:amd64\nii  libjq1:i386\nii  fonts-x:all\nrc  gone:amd64\n";
    auto found =
        text::installed_architectures(status, {"libjq1", "libjq1:i386", "fonts-x", "gone"});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name + ":" + found[0].arch, "libjq1:amd64");
    EXPECT_EQ(found[1].name + ":" + found[1].arch, "libjq1:i386");
    EXPECT_EQ(found[2].name + ":" + found[2].arch, "fonts-x:all");
}

// A stanza is matched by name and architecture together, so the i386 figlet keeps its 0. cowsay
// has no stanza and gets a new one at the end. The input's last stanza lacks the blank line after
// it, which must be added first, or the new one would run into it.
TEST(RemovalTexts, MarkingAutoChangesOnlyTheRunsStanzas) {
    std::string states =
        "Package: figlet\nArchitecture: amd64\nAuto-Installed: 0\n\n"
        "Package: libc6\nArchitecture: amd64\nAuto-Installed: 1\n\n"
        "Package: figlet\nArchitecture: i386\nAuto-Installed: 0\n";
    auto marked = text::marked_auto(states, {{"figlet", "amd64"}, {"cowsay", "all"}});
    EXPECT_EQ(marked,
              "Package: figlet\nArchitecture: amd64\nAuto-Installed: 1\n\n"
              "Package: libc6\nArchitecture: amd64\nAuto-Installed: 1\n\n"
              "Package: figlet\nArchitecture: i386\nAuto-Installed: 0\n\n"
              "Package: cowsay\nArchitecture: all\nAuto-Installed: 1\n\n");
}

// The indented line carries on the "Required By" list, and the next field ends it. "None" stands
// for an empty list, not for a package of that name.
TEST(RemovalTexts, PacmanRequiredByAcrossWrappedLines) {
    auto needs = text::required_by(
        "Name            : a\nRequired By     : None\nOptional For    : x\n\n"
        "Name            : b\nRequired By     : c  d\n                  e\nConflicts With  : "
        "None\n");
    EXPECT_EQ(needs["a"], Names{});
    EXPECT_EQ(needs["b"], (Names{"c", "d", "e"}));
    EXPECT_EQ(needs.count(""), 0u) << "a package without a name";
}

TEST(RemovalTexts, FlatpakAppsWithTheirRuntimes) {
    auto apps = text::app_runtimes("org.a.App\torg.gnome.Platform/x86_64/46\norg.b.B\t\n\n");
    // Counted before the lookups, because operator[] adds a missing key. The app without a runtime
    // is kept with an empty value, while the blank line adds nothing.
    EXPECT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps["org.a.App"], "org.gnome.Platform/x86_64/46");
    EXPECT_EQ(apps["org.b.B"], "");
}

// Entries before the given time are left out, so old is missing from both results. In dpkg's log a
// purge counts like a removal, each package is given with its architecture and then without, and a
// line with an empty name is skipped.
TEST(RemovalTexts, WhatTheToolsLogsShowRemovedSinceATime) {
    std::string dpkg =
        "2026-12-18 04:00:00 remove old:amd64 1 <none>\n"
        "2026-12-18 05:00:00 status installed figlet:amd64 2\n"
        "2026-12-18 05:00:01 remove figlet:amd64 2 <none>\n"
        "2026-12-18 05:00:02 purge libx:i386 3 <none>\n"
        "2026-12-18 05:00:03 remove :amd64 3 <none>\n";
    EXPECT_EQ(text::dpkg_removed_since(dpkg, "2026-12-18 04:20:31"),
              (Names{"figlet:amd64", "figlet", "libx:i386", "libx"}));
    std::string pacman =
        "[2026-12-18T04:00:00+0000] [ALPM] removed old (1-1)\n"
        "[2026-12-18T05:00:00+0000] [ALPM] installed figlet (2-1)\n"
        "[2026-12-18T05:00:01+0000] [ALPM] removed figlet (2-1)\n"
        "[2026-12-18T05:00:02+0000] [PACMAN] removed nothing\n";
    // pacman's stamps have brackets, a T and an offset, yet are compared with a time written in
    // dpkg's form. Only removals logged by [ALPM] count, not the [PACMAN] line.
    EXPECT_EQ(text::pacman_removed_since(pacman, "2026-12-18 04:20:31"), Names{"figlet"});
}

TEST(RemovalPlan, WhatOthersNeedStaysAndSoDoesWhatItNeeds) {
    // c, from outside, needs b, which needs a: both stay; nothing needs d.
    std::vector<std::pair<std::string, std::string>> kept;
    // The map leads from a package to those that need it. At first a looks free, as only b of the
    // same run needs it. Once c keeps b, a has to stay as well, so the check must repeat until
    // nothing changes, and kept lists b before a.
    auto free = actions::free_of_others({"a", "b", "d"}, {{"a", {"b"}}, {"b", {"c"}}}, kept);
    EXPECT_EQ(free, Names{"d"});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], (std::pair<std::string, std::string>{"b", "needed by c"}));
    EXPECT_EQ(kept[1], (std::pair<std::string, std::string>{"a", "needed by b"}));
}

}  // namespace
