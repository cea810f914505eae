// What was layered on the booted deployment, from `rpm-ostree status --json`
// as it prints it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/ostree_status.h"
#include "text/text_error.h"

namespace {

using Names = std::vector<std::string>;

// A deployment object with the fields rpm-ostree prints around the ones read.
std::string deployment(const std::string& booted, const std::string& requested,
                       const std::string& local = "[]") {
    // The arguments go in as raw JSON, so a caller passes "true" or a whole array with its quotes
    // and brackets. The fields around them make the reader step over nested objects, a negative
    // number with an exponent, and null. "packages" holds htop whatever is requested, which shows
    // that the names do not come from there: with "[]" requested the expected list is empty.
    return "    {\n"
           "      \"id\" : \"fedora-4d1c9b2e.0\",\n"
           "      \"osname\" : \"fedora\",\n"
           "      \"serial\" : 0,\n"
           "      \"checksum\" : \"4d1c9b2e\",\n"
           "      \"version\" : \"40.20240501.0\",\n"
           "      \"timestamp\" : 1714550000,\n"
           "      \"origin\" : \"fedora:fedora/40/x86_64/silverblue\",\n"
           "      \"base-commit-meta\" : {\n"
           "        \"ostree.bootable\" : true,\n"
           "        \"rpmostree.rpmmd-repos\" : [{\"id\" : \"fedora\", \"timestamp\" : -1.5e+3}],\n"
           "        \"ostree.linux\" : \"6.8.5-301.fc40.x86_64\"\n"
           "      },\n"
           "      \"packages\" : [\"htop\"],\n"
           "      \"requested-packages\" : " +
           requested +
           ",\n"
           "      \"requested-local-packages\" : " +
           local +
           ",\n"
           "      \"base-removals\" : [],\n"
           "      \"unlocked\" : \"none\",\n"
           "      \"pinned\" : false,\n"
           "      \"staged\" : null,\n"
           "      \"booted\" : " +
           booted + "\n    }";
}

std::string status(const std::vector<std::string>& deployments) {
    std::string text = "{\n  \"deployments\" : [\n";
    // A comma follows each deployment but the last, since the reader refuses a trailing one.
    // Comparing i + 1 with the size also holds for an empty list, which leaves an empty array.
    for (std::size_t i = 0; i < deployments.size(); ++i)
        text += deployments[i] + (i + 1 < deployments.size() ? ",\n" : "\n");
    return text +
           "  ],\n  \"transaction\" : null,\n  \"cached-update\" : null,\n"
           "  \"update-driver\" : null\n}\n";
}

TEST(OstreeStatus, ReadsTheBootedDeploymentsLayeredPackages) {
    struct Case {
        const char* name;
        std::string json;
        // Empty and absent differ: an empty list means a booted deployment with nothing layered,
        // nullopt means that no deployment is booted.
        std::optional<Names> layered;
    };
    const Case cases[] = {
        {"two deployments, the booted one second: the pending one's list is not this machine's",
         status({deployment("false", "[\"htop\", \"vim-enhanced\", \"zsh\"]"),
                 deployment("true", "[\"zsh\", \"gnome-tweaks\", \"htop\"]",
                            "[\"mytool-1.0-1.fc40.x86_64\"]")}),
         Names{"gnome-tweaks", "htop", "mytool-1.0-1.fc40.x86_64", "zsh"}},
        // htop is layered, zsh requested but in the image: inactive, kept.
        {"booted only", status({deployment("true", "[\"zsh\", \"htop\", \"zsh\"]")}),
         Names{"htop", "zsh"}},
        {"nothing layered", status({deployment("true", "[]")}), Names{}},
        {"no deployment booted", status({deployment("false", "[\"htop\"]")}), std::nullopt},
        {"no deployments", status({}), std::nullopt},
        {"escapes", R"({"deployments": [{"booted": true, "requested-packages":
            ["a\"b\\c\/d\b\f\n\r\t", "caf\u00e9", "\ud83d\ude00", "\u0041"]}]})",
         Names{"A", "a\"b\\c/d\b\f\n\r\t", "caf\xc3\xa9", "\xf0\x9f\x98\x80"}},
        // Each string is one name, whatever it holds: a NUL, a blank or a
        // line break is the export's to refuse, never a place to split.
        {"a NUL, a blank, a line break", R"({"deployments": [{"booted": true, "requested-packages":
            ["htop", "a\u0000b", "c d", "e\nf"]}]})",
         Names{std::string("a\0b", 3), "c d", "e\nf", "htop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = text::booted_layered_packages(c.json);
        // A missing booted deployment is a successful read, so this must hold for the nullopt
        // cases as well. Only malformed text gives an error.
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(*read, c.layered);
    }
}

// Places count from 1 and the column starts again on each line, as the case with 3:21 shows. A
// value of the wrong type is placed at its first character, a broken number or escape where the
// table says: "1." at the character after the point, "012" at its start, a lone surrogate at its
// backslash. An unterminated string is placed where the text ends, not at its opening quote.
TEST(OstreeStatus, MalformedOutputIsPositioned) {
    // Each pair is the text and the whole error as line:column: message. In the nesting case the
    // first bracket is at column 7, so column 72 is the 66th of the 100: the reader gives up on
    // depth before it meets the closing ones. The second booted deployment is placed at its
    // opening brace, column 36, though the conflict only shows at its "booted" field. The text
    // with a NUL after the object is again built with a length, or the bytes behind it would be
    // lost.
    const std::pair<std::string, std::string> cases[] = {
        {"", "1:1: expected an object"},
        {"[]", "1:1: expected an object"},
        {"{\"deployments\": {}}", "1:17: expected \"deployments\" to be an array"},
        {"{\"deployments\": [1]}", "1:18: expected a deployment object"},
        {"{\"deployments\": [{\"booted\": \"yes\"}]}", "1:29: expected true or false, found '\"'"},
        {"{\"deployments\": [{\"booted\": tru}]}", "1:29: expected true"},
        {"{\"deployments\": [{\"requested-packages\": [\"a\", 1]}]}",
         "1:47: expected a string, found '1'"},
        {"{\n  \"deployments\": [\n    {\"booted\": true,}\n  ]\n}",
         "3:21: expected '\"', found '}'"},
        {"{\"deployments\": [],}", "1:20: expected '\"', found '}'"},
        {"{\"deployments\": []", "1:19: expected '}', found the end"},
        {"{\"deployments\": []} {}", "1:21: unexpected text after the end"},
        // A NUL byte is text like any other, never an end before the end.
        {"{\"deployments\": []}" + std::string("\0{}", 3), "1:20: unexpected text after the end"},
        {"{\"a\": \"open}", "1:13: unterminated string"},
        {"{\"a\": \"tab\there\"}", "1:11: control character in string"},
        {"{\"a\": \"\\x\"}", "1:8: unknown escape '\\x'"},
        // What is not printable is named by its value, never written into the
        // one line of the message.
        {"{\"a\": \"\\\n\"}", "1:8: unknown escape: '\\' before byte 0x0A"},
        {"{\"deployments\": [{\"booted\": \x1b[2J}]}",
         "1:29: expected true or false, found byte 0x1B"},
        {"{\"a\": \"\\u12G4\"}", "1:10: expected four hex digits after \\u"},
        {"{\"a\": \"\\ud83d\"}", "1:8: high surrogate without its low half"},
        {"{\"a\": \"\\ude00\"}", "1:8: lone low surrogate"},
        {"{\"a\": 012}", "1:7: number with a leading zero"},
        {"{\"a\": -}", "1:7: expected a value, found '-'"},
        {"{\"a\": 1.}", "1:9: expected a digit after '.'"},
        {"{\"a\": 1e}", "1:9: expected a digit in the exponent"},
        {"{\"a\": nul}", "1:7: expected null"},
        {"{\"a\": " + std::string(100, '[') + std::string(100, ']') + "}",
         "1:72: nested too deeply"},
        {"{\"deployments\": [{\"booted\": true}, {\"booted\": true}]}",
         "1:36: a second booted deployment"},
    };
    for (const auto& [json, error] : cases) {
        SCOPED_TRACE(json);
        auto read = text::booted_layered_packages(json);
        // An ASSERT leaves the test at once, so error() is not asked of a successful read. The
        // cases after that one are then not run.
        ASSERT_FALSE(read) << "read without an error";
        const auto& e = read.error();
        EXPECT_EQ(std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message,
                  error);
    }
}

}  // namespace
