/*
 * Runs read_mapping over texts of quoted keys and values in braces, and checks either the entries
 * it returns or the place and wording of its error. Two tables drive most of it: the good cases
 * compare the whole list of entries, the bad ones compare line, column and message exactly. Two
 * further tests build their input in code, one cutting a valid text at every length and one
 * repeating half the keys of a large text. The result must be tested before its entries or its
 * error are read, so each test does that first.
 */
#include "catalogue/mapping.h"

#include <gtest/gtest.h>

#include "cases.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace catalogue {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Pairs compare and print without this file defining operators on the shared type.
Pairs pairs_of(const std::vector<MappingEntry>& mapping) {
    Pairs pairs;
    for (const auto& entry : mapping)
        pairs.emplace_back(entry.key, entry.value);
    return pairs;
}

// In aggregate initialisation the base comes first, so the leading string of each case goes to
// harness::Labelled and the next two to text and expected.
struct GoodCase : harness::Labelled {
    std::string text;
    Pairs expected;
};

class GoodMapping : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodMapping, ReadsEntriesInOrder) {
    const GoodCase& c = GetParam();
    auto result = read_mapping(c.text);
    // FAIL returns from the test, so the comparison below runs only when there is a result. It
    // prints the reader's error with "text" in the place of a path.
    if (!result) {
        const auto& error = result.error();
        FAIL() << text::describe_text_error("text", error);
    }
    // Comparing whole vectors checks the number of entries and their order as well as the strings.
    EXPECT_EQ(pairs_of(result->entries), c.expected);
}

// Some expected values need working out. In the repeated key case, a is given 1, 3 and then 5, the
// last time in double quotes, which makes no other key: it stays first and ends as 5. An octal
// escape takes at most three digits, so \1012 is the letter A followed by a plain 2. \xe9 names a
// code point, not a byte, and so becomes the two UTF-8 bytes C3 A9. An unknown escape such as \d
// keeps its backslash.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodMapping,
    testing::Values(
        GoodCase{"EmptyBraces", "{}", {}},
        GoodCase{"EmptyBracesWithBlanks", " \n\t{ \r\n }\n\n", {}},
        GoodCase{"OneEntry", "{'org.gimp.GIMP': 'GIMP'}", {{"org.gimp.GIMP", "GIMP"}}},
        GoodCase{"KeepsFileOrder",
                 "{'b': 'B', 'a': 'A', 'c': 'C'}",
                 {{"b", "B"}, {"a", "A"}, {"c", "C"}}},
        GoodCase{"BothQuoteKinds", R"({"a": 'x"y', 'b': "it's"})", {{"a", "x\"y"}, {"b", "it's"}}},
        GoodCase{"TrailingComma", "{\n  'a': 'A',\n  'b': 'B',\n}\n", {{"a", "A"}, {"b", "B"}}},
        GoodCase{"SharedDisplayName",
                 "{'a': 'Same', 'b': 'Other', 'c': 'Same'}",
                 {{"a", "Same"}, {"b", "Other"}, {"c", "Same"}}},
        GoodCase{"RepeatedKeyKeepsFirstPlaceTakesLastValue",
                 "{'a': '1', 'b': '2', 'a': '3', 'c': '4', \"a\": '5'}",
                 {{"a", "5"}, {"b", "2"}, {"c", "4"}}},
        GoodCase{"RequiredEscapes", R"({'k': 'q\'d\"b\\n\nt\t'})", {{"k", "q'd\"b\\n\nt\t"}}},
        GoodCase{"EscapedQuoteOfOtherKind",
                 R"({"k": "a\'b", 'l': 'a\"b'})",
                 {{"k", "a'b"}, {"l", "a\"b"}}},
        GoodCase{"BackslashBeforeClosingQuoteEscapesIt",
                 R"({'k': 'a\\', 'l': 'b\''})",
                 {{"k", "a\\"}, {"l", "b'"}}},
        GoodCase{"FurtherEscapes",
                 R"({'k': '\r\a\b\f\v|\101\1012|\x41\xe9|\u00e9\u20ac|\U0001F600'})",
                 {{"k", "\r\a\b\f\v|AA2|A\xC3\xA9|\xC3\xA9\xE2\x82\xAC|\xF0\x9F\x98\x80"}}},
        GoodCase{"UnknownEscapeKeptAsWritten", R"({'k': 'C:\data\q'})", {{"k", "C:\\data\\q"}}},
        GoodCase{"Comments",
                 "# catalogue\n{ # apps\n'a' # id\n: # colon\n'A' # name\n, # next\n} # end",
                 {{"a", "A"}}},
        GoodCase{"HashAndColonInsideStrings", "{'a#b': 'c: d, }'}", {{"a#b", "c: d, }"}}},
        GoodCase{"LineBreaksBetweenEveryToken",
                 "\r\n{\r'a'\n\n:\r\n'A'\f,\t'b'\n:'B'\n}\r\n",
                 {{"a", "A"}, {"b", "B"}}},
        GoodCase{"NoBlanksAtAll", "{'a':'A','b':'B'}", {{"a", "A"}, {"b", "B"}}},
        GoodCase{"EmptyStrings", "{'': \"\"}", {{"", ""}}},
        GoodCase{"ByteOrderMarkAtStart", "\xEF\xBB\xBF{'a': 'A'}", {{"a", "A"}}},
        GoodCase{"RawUtf8Kept", "{'a': 'Caf\xC3\xA9\tbar'}", {{"a", "Caf\xC3\xA9\tbar"}}}),
    harness::CaseName());

// Lines and columns count from 1. A column counts bytes, so a tab moves it by one: in the last
// case of the table the second line is a tab, 'a', a tab and 'A', and the value's quote is at
// column 6.
struct BadCase : harness::Labelled {
    std::string text;
    std::size_t line;
    std::size_t column;
    const char* message;
};

class BadMapping : public testing::TestWithParam<BadCase> {};

// All three parts of the error are compared, so a change to the wording of a message or to the
// place it points at must be made in the table too.
TEST_P(BadMapping, SaysWhereAndWhat) {
    const BadCase& c = GetParam();
    auto result = read_mapping(c.text);
    ASSERT_FALSE(result) << "read a mapping from " << c.text;
    const auto& error = result.error();
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_EQ(error.message, c.message);
}

// The place depends on the kind of error. An unterminated string is reported at its opening quote,
// even when the text breaks off later: {'a': 'A gives column 7. A bad escape is reported at its
// backslash, a raw NUL at its own byte, even after a backslash. A wrong token is reported where it
// starts, and a missing one just past the last byte, so the ten bytes of {'a': 'A', give column
// 11. The texts with a raw NUL pass their length of 11, since a std::string made from the literal
// alone would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMapping,
    testing::Values(
        BadCase{"EmptyText", "", 1, 1, "empty file"},
        BadCase{"OnlyBlanksAndComments", "  \n# nothing\n", 3, 1, "empty file"},
        BadCase{"NoOpeningBrace", "\n  'a': 'A'}", 2, 3, "expected '{'"},
        BadCase{"ListInsteadOfMapping", "['a']", 1, 1, "expected '{'"},
        BadCase{"UnterminatedAtEnd", "{'a': 'A", 1, 7, "unterminated string"},
        BadCase{"UnterminatedAtLineBreak", "{\n 'a': 'A\n'}", 2, 7, "unterminated string"},
        BadCase{"UnterminatedAtCarriageReturn", "{'a\r': 'A'}", 1, 2, "unterminated string"},
        BadCase{"QuoteKindsDoNotPair", "{'a\": \"A\"}", 1, 2, "unterminated string"},
        BadCase{"EscapedClosingQuote", R"({'a': 'A\'})", 1, 7, "unterminated string"},
        BadCase{"BackslashAtEnd", "{'a': 'A\\", 1, 7, "unterminated string"},
        BadCase{"BackslashBeforeLineBreak", "{'a': 'A\\\n'}", 1, 7, "unterminated string"},
        BadCase{"MissingColon", "{\n  'a': 'A',\n  'b' 'B'\n}", 3, 7, "expected ':' after key"},
        BadCase{"CommaForColon", "{'a', 'A'}", 1, 5, "expected ':' after key"},
        BadCase{"NumberValue", "{'a': 1}", 1, 7, "expected a string value"},
        BadCase{"BareWordValue", "{'a': GIMP}", 1, 7, "expected a string value"},
        BadCase{"CallValue", "{'a': __import__('os')}", 1, 7, "expected a string value"},
        BadCase{"PrefixedString", "{'a': r'A'}", 1, 7, "expected a string value"},
        BadCase{"NumberKey", "{1: 'A'}", 1, 2, "expected a string key"},
        BadCase{"DoubleComma", "{'a': 'A',, 'b': 'B'}", 1, 11, "expected a string key"},
        BadCase{"LeadingComma", "{, 'a': 'A'}", 1, 2, "expected a string key"},
        BadCase{"AdjacentStrings", "{'a': 'A' 'B'}", 1, 11, "expected ',' or '}'"},
        BadCase{"MissingComma", "{'a': 'A'\n 'b': 'B'}", 2, 2, "expected ',' or '}'"},
        BadCase{"MissingClosingBrace", "{'a': 'A'\n", 2, 1, "expected ',' or '}' at end of file"},
        BadCase{"EndAfterComma", "{'a': 'A',", 1, 11, "expected a string key at end of file"},
        BadCase{"EndAfterColon", "{'a':  # value\n", 2, 1,
                "expected a string value at end of file"},
        BadCase{"OnlyOpeningBrace", "{", 1, 2, "expected a string key at end of file"},
        BadCase{"TextAfterClosingBrace", "{'a': 'A'}\n\n  x", 3, 3, "unexpected text after '}'"},
        BadCase{"SecondMapping", "{} {}", 1, 4, "unexpected text after '}'"},
        BadCase{"UnterminatedAfterClosingBrace", "{}'", 1, 3, "unexpected text after '}'"},
        BadCase{"ShortHexEscape", R"({'a': 'x\x4'})", 1, 9, "invalid escape '\\x'"},
        BadCase{"NonHexEscape", R"({'a': '\u12g4'})", 1, 8, "invalid escape '\\u'"},
        BadCase{"SurrogateEscape", R"({'a': '\ud800'})", 1, 8, "invalid escape '\\u'"},
        BadCase{"BeyondUnicodeEscape", R"({'a': '\U00110000'})", 1, 8, "invalid escape '\\U'"},
        BadCase{"NamedEscape", R"({'a': '\N{DASH}'})", 1, 8, "unsupported escape '\\N'"},
        BadCase{"NulByteInString", std::string("{'a': 'A\0'}", 11), 1, 9, "NUL byte in string"},
        BadCase{"HexEscapeForNulInKey", R"({'a.b.c\x00evil': 'A'})", 1, 8,
                "escape for a NUL byte in string"},
        BadCase{"NulByteAfterBackslash", std::string("{'a': '\\\0'}", 11), 1, 9,
                "NUL byte in string"},
        BadCase{"OctalEscapeForNul", R"({'a': 'A\0'})", 1, 9, "escape for a NUL byte in string"},
        BadCase{"UnicodeEscapeForNul", R"({'a': '\U00000000'})", 1, 8,
                "escape for a NUL byte in string"},
        BadCase{"ColumnCountsBytesAfterTab", "{\n\t'a'\t'A'}", 2, 6, "expected ':' after key"}),
    harness::CaseName());

// The parts are joined by colons in the order path, line, column, with a space only before the
// message.
TEST(DescribeMappingError, GivesPathLineColumnAndMessage) {
    EXPECT_EQ(text::describe_text_error("data/prompts/flatpaks.txt",
                                        MappingError{3, 14, "expected ':' after key"}),
              "data/prompts/flatpaks.txt:3:14: expected ':' after key");
}

// A text that ends at its closing brace is malformed when cut anywhere before
// it; every cut must be told apart from a good file and point inside the text
// it was given (line 1 column 1 up to one past the last byte).
TEST(ReadMapping, RejectsEveryTruncation) {
    // The text mixes what a cut could split: a CR LF pair, comments, an escaped quote, hex,
    // Unicode, octal and unknown escapes, a repeated key, a trailing comma and a lone CR before
    // the brace.
    const std::string text =
        "# apps\r\n{ 'a\\'b': \"\\x41\\u00e9\\101\\q\",  # note\n"
        "\t'c': 'D', 'a\\'b': 'E',\r}";
    // The whole text must be read without error first, or the failures below would say nothing
    // about the cuts.
    ASSERT_TRUE(read_mapping(text));
    // Length 0 is included, which is the empty text; the full length is not, as that is the valid
    // one.
    for (std::size_t length = 0; length < text.size(); ++length) {
        std::string cut = text.substr(0, length);
        auto result = read_mapping(cut);
        ASSERT_FALSE(result) << "cut at " << length;
        const auto& error = result.error();
        // Counts the lines of the cut as the upper bound for the error's line. CR LF counts once,
        // at its LF, and a CR with no LF after it counts by itself. A cut between the two leaves a
        // lone CR: the first seven bytes, "# apps" and CR, make two lines.
        std::size_t lines = 1;
        for (std::size_t i = 0; i < cut.size(); ++i) {
            if (cut[i] == '\n' || (cut[i] == '\r' && (i + 1 == cut.size() || cut[i + 1] != '\n')))
                ++lines;
        }
        EXPECT_GE(error.line, 1u) << "cut at " << length;
        EXPECT_LE(error.line, lines) << "cut at " << length;
        EXPECT_GE(error.column, 1u) << "cut at " << length;
        // This bound is loose, as it uses the length of the whole cut and not of the line. It
        // holds on every line, because no line is longer than the text around it.
        EXPECT_LE(error.column, cut.size() + 1) << "cut at " << length;
    }
}

// A large catalogue with many repeated keys: every key once, in its first
// place, with its last value. How fast it reads is bench/readers_bench.cpp's
// read_mapping_repeated_keys.
TEST(ReadMapping, ReadsLargeCatalogueWithRepeatedKeys) {
    constexpr std::size_t kKeys = 100000;
    std::string text = "{\n";
    for (std::size_t i = 0; i < kKeys; ++i) {
        text += "'org.example.App" + std::to_string(i) + "': 'App " + std::to_string(i) + "',\n";
    }
    // Only the even keys are written again, after all the keys: 150000 entries in the text for
    // 100000 different keys.
    for (std::size_t i = 0; i < kKeys; i += 2) {
        text += "'org.example.App" + std::to_string(i) + "': 'Again " + std::to_string(i) + "',\n";
    }
    text += "}\n";

    auto result = read_mapping(text);
    ASSERT_TRUE(result);
    const auto& mapping = result->entries;
    // ASSERT stops the test here on a wrong count, so the indexing below stays in range. Keeping
    // the repeats as entries of their own would give 150000.
    ASSERT_EQ(mapping.size(), kKeys);
    // Two neighbours at each end are checked, one repeated key and one written once. If a repeated
    // key moved to its later place, App1 would come first here instead of App0.
    EXPECT_EQ(pairs_of({mapping[0]}), (Pairs{{"org.example.App0", "Again 0"}}));
    EXPECT_EQ(pairs_of({mapping[1]}), (Pairs{{"org.example.App1", "App 1"}}));
    // 99998 is even, so it holds the value from the second loop, while 99999 keeps its first.
    EXPECT_EQ(pairs_of({mapping[kKeys - 2]}), (Pairs{{"org.example.App99998", "Again 99998"}}));
    EXPECT_EQ(pairs_of({mapping[kKeys - 1]}), (Pairs{{"org.example.App99999", "App 99999"}}));
}

}  // namespace
}  // namespace catalogue
