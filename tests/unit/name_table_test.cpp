// The table of names that differ between families: its grammar, its errors
// with their places, and the built-in copy.
#include <gtest/gtest.h>

#include "catalogue/shipped_files.h"
#include "resolve/name_table.h"

namespace {

using resolve::Side;

// The cells stand in the order Arch, Debian, Fedora, so names[1] is the Debian one. Blanks around
// cells and a CR at the end of a line are dropped, a comma splits one cell into several names, and
// "-" reads as an empty list.
TEST(NameTable, ReadsRowsOfThreeCellsWithNoneAndSeveral) {
    auto table = resolve::read_name_table(
        "# arch debian fedora\n"
        "\n"
        "docker   docker.io   moby-engine\n"
        "  openssh openssh-client,openssh-server openssh-clients\r\n"
        "yay - -\n");
    ASSERT_TRUE(table) << table.error().message;
    ASSERT_EQ(table->rows.size(), 3u);
    const auto* row = resolve::row_of(*table, Side::fedora, "openssh-clients");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->line, 4u);
    EXPECT_EQ(row->names[1], (std::vector<std::string>{"openssh-client", "openssh-server"}));
    EXPECT_TRUE(resolve::row_of(*table, Side::arch, "yay")->names[1].empty());
    // A name is sought only in the column of the side asked for. Here docker is an Arch name, and
    // the Debian cell of its row holds docker.io, so the answer is null.
    EXPECT_EQ(resolve::row_of(*table, Side::debian, "docker"), nullptr);
}

struct Refused {
    const char* label;
    const char* text;
    // Line and column count from 1. The column is that of the faulty name, not of its cell: in "xx
    // yy,less- zz" it is 7, just after the comma. A row short of cells is placed one past its end,
    // so the ten characters of "fd fd-find" give 11.
    std::size_t line;
    std::size_t column;
    // Only a part of the message, looked for with find, so the words around it are free to change.
    const char* says;
};

class NameTableRefuses : public testing::TestWithParam<Refused> {};

TEST_P(NameTableRefuses, NamingThePlace) {
    const auto& c = GetParam();
    auto table = resolve::read_name_table(c.text);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().line, c.line);
    EXPECT_EQ(table.error().column, c.column);
    EXPECT_NE(table.error().message.find(c.says), std::string::npos) << table.error().message;
}

// The label becomes the end of the test's name, so it must be unique and hold only letters, digits
// or underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(
    Rows, NameTableRefuses,
    testing::Values(Refused{"TwoCells", "# c\nfd fd-find\n", 2, 11,
                            "holds 2 cells where it needs 3"},
                    Refused{"FourCells", "fd fd-find fd-find extra\n", 1, 20, "holds 4 cells"},
                    Refused{"DebianGrammar", "ab cd ef\nfd Fd-find fd-find\n", 2, 4,
                            "not a Debian package name"},
                    Refused{"NameAfterComma", "xx yy,less- zz\n", 1, 7, "trailing \"-\""},
                    Refused{"EmptyBetweenCommas", "xx yy,,zz zz\n", 1, 7, "it is empty"},
                    Refused{"ArchGrammar", "Docker docker.io moby-engine\n", 1, 1, "not an Arch"},
                    Refused{"RpmGrammar", "ab cd e/f\n", 1, 7, "not an RPM package name"},
                    Refused{"AllNone", "- - -\n", 1, 1, "names no package"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NameTable, TheBuiltInCopyReadsAndKnowsTheSameNameTraps) {
    auto shipped = catalogue::shipped_file("names/package-names.txt");
    ASSERT_TRUE(shipped);
    auto table = resolve::read_name_table(shipped->text);
    ASSERT_TRUE(table) << table.error().line << ":" << table.error().column << ": "
                       << table.error().message;
    // Debian's docker is a tray tool and its delta a debugger: neither may
    // stand in for Arch's.
    EXPECT_EQ(resolve::row_of(*table, Side::arch, "docker")->names[1],
              std::vector<std::string>{"docker.io"});
    EXPECT_TRUE(resolve::row_of(*table, Side::arch, "git-delta")->names[1].empty());
}

}  // namespace
