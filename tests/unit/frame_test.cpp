/*
 * Drives the list prompt without a terminal: a state is opened, keys are pressed on it, and the
 * lines drawn from it are compared as plain strings. The tests cover what each mode shows, how
 * lines are cut to the width, and which lines give way when the height shrinks. The last ones
 * check the escape sequences that redraw or erase a frame and the single line left once the prompt
 * is answered.
 */
#include "prompt/frame.h"

#include <gtest/gtest.h>

#include "prompt/text_width.h"

namespace {

using prompt::draw_frame;
using prompt::Key;
using prompt::KeyKind;
using prompt::ListState;
using Lines = std::vector<std::string>;

// Feeds the keys one at a time, each press taking the state the last one returned. The row count
// goes to every press, so a test passes the height it opened the list with.
ListState after(ListState state, const std::vector<Key>& keys, std::size_t rows) {
    for (const Key& key : keys)
        state = prompt::press_key(std::move(state), key, rows);
    return state;
}

const Key down{KeyKind::down, {}};
const Key space{KeyKind::text, " "};
const Key enter{KeyKind::enter, {}};
const Key slash{KeyKind::text, "/"};

TEST(DrawFrame, ShowsMessageEntriesAndKeyHint) {
    const std::vector<std::string_view> entries = {"Update System", "Drivers", "Exit"};
    ListState single = after(prompt::open_list(entries, false, 24), {down}, 24);
    EXPECT_EQ(draw_frame(single, "Main Menu", false, 80, 24).lines,
              (Lines{"? Main Menu", "  Update System", "> Drivers", "  Exit",
                     "up/down move, enter choose, / filter"}));

    // Space marks the entry under the cursor without moving it, so the mark lands on the first
    // entry and the cursor then goes to the second.
    ListState multiple = after(prompt::open_list(entries, true, 24), {space, down}, 24);
    EXPECT_EQ(draw_frame(multiple, "Pick", false, 80, 24).lines,
              (Lines{"? Pick", "  [x] Update System", "> [ ] Drivers", "  [ ] Exit",
                     "1 marked, up/down move, space mark, a mark all, enter confirm, / filter"}));

    // Enter with nothing marked is refused here: the list stays open, and the given text takes the
    // place of the key hint.
    ListState refused =
        after(prompt::open_list(entries, true, 24, {std::nullopt, "mark something"}), {enter}, 24);
    EXPECT_EQ(draw_frame(refused, "Pick", false, 80, 24).lines.back(), "mark something");

    // While the filter is being typed, an underscore follows it and the hint changes. Of the three
    // entries only Exit contains an x.
    ListState filtering =
        after(prompt::open_list(entries, false, 24), {slash, {KeyKind::text, "x"}}, 24);
    EXPECT_EQ(draw_frame(filtering, "Main Menu", false, 80, 24).lines,
              (Lines{"? Main Menu  /x_", "> Exit",
                     "type to filter, enter or arrows keep the list, esc clears"}));

    // Enter ends the typing but keeps the filter, so the underscore goes and the hint now offers
    // esc to clear it.
    ListState no_match =
        after(prompt::open_list(entries, false, 24), {slash, {KeyKind::text, "q"}, enter}, 24);
    EXPECT_EQ(draw_frame(no_match, "Main Menu", false, 80, 24).lines,
              (Lines{"? Main Menu  /q", "  no entry matches",
                     "up/down move, enter choose, / filter, esc clear filter"}));
}

TEST(DrawFrame, CutsEveryLineShortOfTheLastColumn) {
    const std::vector<std::string_view> entries = {
        "漢字漢字漢字漢字",                  // wide: never split in half
        "cafe\u0301 cafe\u0301 cafe\u0301",  // combining marks stay on their letter
        "plain ascii entry that is long",
    };
    // Ten columns leave nine cells for text. An entry spends two on the pointer and one on the
    // ellipsis, which leaves six: three wide characters, or "cafe" with its accent, a blank and
    // one more letter.
    const std::size_t columns = 10;
    ListState state = prompt::open_list(entries, false, 24);
    Lines lines = draw_frame(state, "A rather long message", false, columns, 24).lines;
    EXPECT_EQ(lines[0], "? A rath…");
    EXPECT_EQ(lines[1], "> 漢字漢…");
    EXPECT_EQ(lines[2], "  cafe\u0301 c…");
    EXPECT_EQ(lines[3], "  plain …");
    // Measured in display cells, not bytes, as wide characters take two cells and combining marks
    // none.
    for (const auto& line : lines)
        EXPECT_LE(prompt::display_width(line), columns - 1) << line;
}

TEST(DrawFrame, NeverSendsAnEntrysControlCharactersToTheTerminal) {
    const std::vector<std::string_view> entries = {"\x1b]0;owned\x07", "clear\x1b[2J\x1b[H",
                                                   "bell\a", "rtl\u202eexe.txt"};
    // Colour adds escape sequences of its own, so a search for any ESC would fail there. Both
    // passes therefore look for the entries' own sequences, and the exact text is compared only
    // without colour.
    for (bool colour : {false, true}) {
        ListState state = prompt::open_list(entries, true, 24);
        Lines lines = draw_frame(state, "Pick", colour, 80, 24).lines;
        EXPECT_EQ(lines[1].find("\x1b]"), std::string::npos);
        EXPECT_EQ(lines[2].find("\x1b[2J"), std::string::npos);
        EXPECT_EQ(lines[3].find('\a'), std::string::npos);
        if (!colour) {
            EXPECT_EQ(lines[1], "> [ ] ^[]0;owned^G");
            EXPECT_EQ(lines[2], "  [ ] clear^[[2J^[[H");
            EXPECT_EQ(lines[4], "  [ ] rtl\\u202eexe.txt");
        }
    }
}

TEST(DrawFrame, ColourOnlyWhenAsked) {
    const std::vector<std::string_view> entries = {"one", "two"};
    ListState state = after(prompt::open_list(entries, true, 24), {space}, 24);
    for (const auto& line : draw_frame(state, "Pick", false, 80, 24).lines) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    // Space leaves the cursor on the first entry, so that row shows both colours at once: green
    // for the mark, cyan for the entry under the cursor.
    Lines coloured = draw_frame(state, "Pick", true, 80, 24).lines;
    EXPECT_NE(coloured[1].find("\x1b[32m[x] \x1b[0m"), std::string::npos);
    EXPECT_NE(coloured[1].find("\x1b[36mone\x1b[0m"), std::string::npos);  // the cursor's row
}

TEST(DrawFrame, ScrollsAWindowWithMarkersAboveAndBelow) {
    std::vector<std::string> texts;
    for (int n = 0; n < 50; ++n)
        texts.push_back("entry " + std::to_string(n));
    const std::vector<std::string_view> entries(texts.begin(), texts.end());
    // Nine lines are drawn, one fewer than the rows: message, upper marker, five entries, lower
    // marker and hint. After 7 downs the window ends at entry 7 and so starts at entry 3, with 3
    // above and 50 - 3 - 5 = 42 below.
    constexpr std::size_t rows = 10;  // a window of 5 between the marker lines
    struct Case {
        std::size_t downs;
        std::string above;
        std::string first;
        std::string below;
    } cases[] = {
        {0, "", "> entry 0", "  (45 more below)"},
        {7, "  (3 more above)", "  entry 3", "  (42 more below)"},
        {49, "  (45 more above)", "  entry 45", ""},
    };
    for (const auto& c : cases) {
        ListState state = prompt::open_list(entries, false, rows);
        state = after(std::move(state), std::vector<Key>(c.downs, down), rows);
        Lines lines = draw_frame(state, "Pick", false, 40, rows).lines;
        ASSERT_EQ(lines.size(), rows - 1) << c.downs;
        // At either end of the list the marker line stays, but empty, so the entries keep their
        // place on the screen while scrolling.
        EXPECT_EQ(lines[1], c.above) << c.downs;
        EXPECT_EQ(lines[2], c.first) << c.downs;
        EXPECT_EQ(lines[7], c.below) << c.downs;
    }
}

// On a small terminal the key hint goes first, then the message: the counts of
// the entries out of sight stay with the entry under the cursor.
TEST(DrawFrame, ASmallTerminalKeepsTheCountsOfEntriesOutOfSight) {
    std::vector<std::string> texts;
    for (int n = 0; n < 10; ++n)
        texts.push_back("entry " + std::to_string(n));
    const std::vector<std::string_view> entries(texts.begin(), texts.end());
    const Lines counts_and_entry = {"  (2 more above)", "> entry 2", "  (7 more below)"};
    // Two downs put the cursor on entry 2 of ten, and a window of one entry leaves 2 above and 7
    // below. The hint is gone at 5 rows and the message at 4; at 3 rows the counts and the entry
    // fill the whole height.
    struct Case {
        std::size_t rows;
        Lines lines;
    } cases[] = {
        {6,
         {"? Pick", "  (2 more above)", "> entry 2", "  (7 more below)",
          "up/down move, enter choose, / filter"}},
        {5, {"? Pick", "  (2 more above)", "> entry 2", "  (7 more below)"}},
        {4, counts_and_entry},
        {3, counts_and_entry},
    };
    for (const auto& c : cases) {
        ListState state = prompt::open_list(entries, false, c.rows);
        state = after(std::move(state), std::vector<Key>(2, down), c.rows);
        EXPECT_EQ(draw_frame(state, "Pick", false, 40, c.rows).lines, c.lines) << c.rows;
    }
}

TEST(DrawFrame, FitsTheTerminalWhateverItsSize) {
    std::vector<std::string_view> entries(300, "an entry of some length, 長い");
    // The state is built for 50 rows but drawn at other heights below, as after a resize, so
    // drawing itself must bring the cursor back into the window.
    ListState state = after(prompt::open_list(entries, true, 50), std::vector<Key>(120, down), 50);
    for (std::size_t rows : {1, 2, 4, 5, 6, 7, 24, 50}) {
        for (std::size_t columns : {1, 2, 3, 10, 80}) {
            Lines lines = draw_frame(state, "Pick", false, columns, rows).lines;
            EXPECT_LE(lines.size(), rows) << rows << "x" << columns;
            bool cursor_shown = false;
            for (const auto& line : lines) {
                // One cell stays free at the right edge, except on a terminal one column wide,
                // where a line may still take that single cell.
                EXPECT_LE(prompt::display_width(line), std::max<std::size_t>(columns, 2) - 1);
                cursor_shown = cursor_shown || line.rfind(">", 0) == 0;
            }
            // Below three columns a line has one cell at most, so the pointer is not demanded
            // there. From three columns on it must show, even with a single row.
            EXPECT_TRUE(cursor_shown || columns < 3) << rows << "x" << columns;
        }
    }
}

// The first argument is how many lines the former frame had. The cursor rests on its last line, so
// going back to the top takes one step fewer: 12 lines give 11 up, and 0 or 1 give no move. Each
// line is cleared to its end as it is written, and the final sequence clears whatever a longer
// former frame left below.
TEST(ReplaceFrame, ClearsOnlyThePromptsOwnLines) {
    prompt::Frame frame{{"? Pick", "> one", "hint"}};
    EXPECT_EQ(prompt::replace_frame(0, frame), "\r? Pick\x1b[K\r\n> one\x1b[K\r\nhint\x1b[K\x1b[J");
    EXPECT_EQ(prompt::replace_frame(1, frame), "\r? Pick\x1b[K\r\n> one\x1b[K\r\nhint\x1b[K\x1b[J");
    EXPECT_EQ(prompt::replace_frame(12, frame).substr(0, 6), "\r\x1b[11A");
    EXPECT_EQ(prompt::erase_frame(5), "\r\x1b[4A\x1b[J");
}

TEST(CollapsedLine, ReadsAsATranscript) {
    const std::vector<std::string_view> entries = {"gimp", "vlc", "evil\x1b[2J",
                                                   "Back to Main Menu"};
    // The numbers are indexes into the entries, and the chosen ones are joined with commas.
    EXPECT_EQ(prompt::collapsed_line("Select programs to install", entries, {0, 1}, false),
              "? Select programs to install gimp, vlc");
    EXPECT_EQ(prompt::collapsed_line("Pick", entries, {2}, false), "? Pick evil^[[2J");
    // With nothing chosen, no blank trails the message.
    EXPECT_EQ(prompt::collapsed_line("Pick", entries, {}, false), "? Pick");
    EXPECT_EQ(prompt::collapsed_line("Pick", entries, {1}, true),
              "\x1b[32m? \x1b[0m\x1b[1mPick\x1b[0m \x1b[36mvlc\x1b[0m");
}

}  // namespace
