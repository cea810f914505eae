// The name grammars against the shared table of words, which the playbook's
// check reads too.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "text/package_names.h"

namespace {

// The keys are the words in the first column of the shared table. A new kind there needs an entry
// here, or the test stops at its first row.
const std::map<std::string, const text::NameGrammar*> grammars{
    {"debian", &text::debian_names},
    {"arch", &text::arch_names},
    {"rpm", &text::rpm_names},
    {"flatpak", &text::flatpak_ids},
};

TEST(PackageNames, FollowTheSharedTable) {
    std::ifstream table(SETUP_SOURCE_DIR "/tests/fixtures/package_names.txt");
    ASSERT_TRUE(table) << "cannot read the table";
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line.front() == '#') continue;
        // A row is kind, word and verdict, parted by tabs. Without any tab, first is npos and
        // first + 1 wraps to 0, so the second search fails too and one check covers both. For
        // "debian\tless-\trefused" the tabs are at 6 and 12, and the word is the 5 characters from
        // 7.
        auto first = line.find('\t');
        auto second = line.find('\t', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        auto kind = line.substr(0, first);
        auto word = line.substr(first + 1, second - first - 1);
        auto expected = line.substr(second + 1);
        ASSERT_TRUE(grammars.count(kind)) << line;
        auto fault = text::name_fault(*grammars.at(kind), word);
        EXPECT_EQ(fault ? "refused" : "ok", expected)
            << kind << " " << word << ": " << fault.value_or("");
        ++cases;
    }
    // A table without rows would otherwise pass without testing anything.
    EXPECT_GT(cases, 0);
}

TEST(PackageNames, SayWhyAndShowControlBytesEscaped) {
    EXPECT_EQ(text::name_fault(text::debian_names, "less-"),
              "\"less-\" is not a Debian package name: apt reads a trailing \"-\" as \"remove\"");
    // The length keeps the NUL and the b behind it in the name. The message shows the byte escaped
    // within the name and by its value after it.
    EXPECT_EQ(text::name_fault(text::debian_names, std::string("a\0b", 3)),
              "\"a\\x00b\" is not a Debian package name: byte 0x00 is not allowed in one");
    EXPECT_EQ(text::name_fault(text::rpm_names, "\x1b[31m"),
              "\"\\x1b[31m\" is not an RPM package name: byte 0x1B is not allowed in one");
}

}  // namespace
