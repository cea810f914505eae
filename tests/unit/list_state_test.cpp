#include "prompt/list_state.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using prompt::Key;
using prompt::KeyKind;
using prompt::ListEnd;
using prompt::ListState;
using Indices = std::vector<std::size_t>;

constexpr std::size_t tall = 40;

// Keys written as words: "down space / fire enter". Names stand for keys,
// "space" for a space; any other word is typed, one character at a time.
std::vector<Key> parse_keys(const std::string& words) {
    static const std::pair<const char*, KeyKind> names[] = {
        {"up", KeyKind::up},        {"down", KeyKind::down},       {"home", KeyKind::home},
        {"end", KeyKind::end},      {"pgup", KeyKind::page_up},    {"pgdn", KeyKind::page_down},
        {"enter", KeyKind::enter},  {"bs", KeyKind::backspace},    {"esc", KeyKind::escape},
        {"^C", KeyKind::interrupt}, {"^D", KeyKind::end_of_input}, {"^Z", KeyKind::suspend},
    };
    std::vector<Key> keys;
    std::istringstream stream(words);
    std::string word;
    while (stream >> word) {
        bool named = false;
        for (const auto& [name, kind] : names) {
            if (word == name) keys.push_back({kind, {}}), named = true;
        }
        if (named) continue;
        if (word == "space") word = " ";
        for (std::size_t at = 0; at < word.size();) {
            std::size_t length = 1;
            while (at + length < word.size() && (word[at + length] & 0xC0) == 0x80)
                ++length;
            keys.push_back({KeyKind::text, word.substr(at, length)});
            at += length;
        }
    }
    return keys;
}

ListState press(ListState state, const std::string& words, std::size_t rows = tall) {
    for (const Key& key : parse_keys(words))
        state = prompt::press_key(std::move(state), key, rows);
    return state;
}

// The same keys in one burst, as a paste or keys typed ahead arrive.
ListState press_together(ListState state, const std::string& words, std::size_t rows = tall) {
    return prompt::press_keys(std::move(state), parse_keys(words), rows);
}

Indices shown_entries(const ListState& state) {
    return state.shown;
}

const std::vector<std::string_view> apps = {"Firefox", "Thunderbird", "firejail", "VLC",
                                            "Back to Main Menu"};

TEST(ListState, KeySequencesGiveTheirAnswer) {
    struct Case {
        bool multiple;
        std::string keys;
        ListEnd outcome;
        Indices answer;
    } cases[] = {
        {false, "enter", ListEnd::confirmed, {0}},
        {false, "down down enter", ListEnd::confirmed, {2}},
        {false, "up enter", ListEnd::confirmed, {4}},        // wraps to the bottom
        {false, "end down enter", ListEnd::confirmed, {0}},  // wraps to the top
        {false, "end home enter", ListEnd::confirmed, {0}},
        {false, "space a enter", ListEnd::confirmed, {0}},      // no marks in single choice
        {false, "/ vlc enter enter", ListEnd::confirmed, {3}},  // first Enter keeps the list
        {false, "/ zzz enter enter", ListEnd::open, {}},        // nothing to choose
        {true, "space down down space enter", ListEnd::confirmed, {0, 2}},
        {true, "end space home space enter", ListEnd::confirmed, {0, 4}},  // list order
        {true, "space space enter", ListEnd::open, {}},                    // unmarked again
        {true, "a enter", ListEnd::confirmed, {0, 1, 2, 3, 4}},
        {true, "a a enter", ListEnd::open, {}},
        {true, "/ fire enter a esc enter", ListEnd::confirmed, {0, 2}},
        {true, "/ fire enter space down space enter", ListEnd::confirmed, {0, 2}},
        // Marks survive the filter: made before, under and after it.
        {true, "down space / vlc enter space esc enter", ListEnd::confirmed, {1, 3}},
        {true, "space / zzz enter enter", ListEnd::confirmed, {0}},
        {true, "down space ^C", ListEnd::interrupted, {}},
        {false, "/ fi ^D", ListEnd::end_of_input, {}},
        {true, "^Z", ListEnd::open, {}},
    };
    for (const auto& c : cases) {
        for (auto pressing : {press, press_together}) {
            ListState state = pressing(prompt::open_list(apps, c.multiple, tall), c.keys, tall);
            EXPECT_EQ(state.outcome, c.outcome) << c.keys;
            EXPECT_EQ(state.answer, c.answer) << c.keys;
        }
    }
}

// Keys pressed together act as pressed one by one, but for Ctrl-C: it ends
// the list at once, before the keys that came with it, even an answer.
TEST(ListState, CtrlCAmongKeysPressedTogetherEndsTheListAtOnce) {
    for (const char* keys : {"enter ^C", "/ fire enter down space enter ^C", "/ x ^D ^C"}) {
        ListState state = press_together(prompt::open_list(apps, true, tall), keys);
        EXPECT_EQ(state.outcome, ListEnd::interrupted) << keys;
        EXPECT_TRUE(state.answer.empty()) << keys;
        EXPECT_TRUE(state.filter.empty()) << keys;
    }
}

// A paste lands whole in the filter, which then lets through only what holds
// all of it.
TEST(ListState, APasteLandsWholeInTheFilter) {
    const std::string pasted(20000, 'z');
    const std::string shorter(19999, 'z');
    const std::vector<std::string_view> entries = {shorter, pasted, "Back to Main Menu"};
    ListState state = press(prompt::open_list(entries, true, tall), "/");
    state = press_together(std::move(state), pasted);
    EXPECT_EQ(state.filter, pasted);
    EXPECT_EQ(shown_entries(state), Indices{1});
    EXPECT_EQ(state.cursor, 0u);
    state = press_together(std::move(state), "bs enter down space enter");
    EXPECT_EQ(shown_entries(state), (Indices{0, 1}));
    EXPECT_EQ(state.answer, Indices{0});  // from the pasted entry, down wraps to the first
}

// With the caller's Back entry named, "mark all" passes it by: Back would
// undo every other mark.
TEST(ListState, MarkAllLeavesTheBackEntryAlone) {
    const prompt::ListRules back_last{apps.size() - 1};
    const std::pair<std::string, Indices> cases[] = {
        {"a enter", {0, 1, 2, 3}},
        {"a a end space enter", {4}},            // the second a clears what the first marked
        {"end space a enter", {0, 1, 2, 3, 4}},  // Back marked by hand stays marked
        {"/ b enter a esc enter", {1}},          // only the shown ones: Thunderbird, not Back
    };
    for (const auto& [keys, answer] : cases) {
        ListState state = press(prompt::open_list(apps, true, tall, back_last), keys);
        EXPECT_EQ(state.answer, answer) << keys;
    }
}

TEST(ListState, AnEmptyMultipleChoiceIsRefusedUntilTheNextKey) {
    ListState state = press(prompt::open_list(apps, true, tall), "enter");
    EXPECT_EQ(state.outcome, ListEnd::open);
    EXPECT_TRUE(state.refused);
    state = press(std::move(state), "down");
    EXPECT_FALSE(state.refused);
    state = press(std::move(state), "space enter");
    EXPECT_EQ(state.answer, Indices{1});
}

TEST(ListState, TheFilterNarrowsByCaseInsensitiveSubstring) {
    struct Case {
        std::string keys;
        std::string filter;
        bool typing = true;
        Indices shown;
        std::size_t cursor_entry = 0;
    } cases[] = {
        {.keys = "/ fire", .filter = "fire", .shown = {0, 2}},
        {.keys = "/ FIRE", .filter = "FIRE", .shown = {0, 2}},
        {.keys = "/ vlcx bs", .filter = "vlc", .shown = {3}, .cursor_entry = 3},
        // The cursor stays on its entry.
        {.keys = "/ vlc bs bs bs", .filter = "", .shown = {0, 1, 2, 3, 4}, .cursor_entry = 3},
        // Backspace on nothing ends typing.
        {.keys = "/ bs", .filter = "", .typing = false, .shown = {0, 1, 2, 3, 4}},
        {.keys = "/ fire enter", .filter = "fire", .typing = false, .shown = {0, 2}},
        // An arrow ends typing and moves.
        {.keys = "/ fire down",
         .filter = "fire",
         .typing = false,
         .shown = {0, 2},
         .cursor_entry = 2},
        {.keys = "/ fire esc", .filter = "", .typing = false, .shown = {0, 1, 2, 3, 4}},
        {.keys = "/ fire enter esc", .filter = "", .typing = false, .shown = {0, 1, 2, 3, 4}},
        // Typing again goes on from there.
        {.keys = "/ fire enter / jail", .filter = "firejail", .shown = {2}, .cursor_entry = 2},
        // The cursor keeps firejail.
        {.keys = "down down / fire", .filter = "fire", .shown = {0, 2}, .cursor_entry = 2},
        // Thunderbird left: to the first.
        {.keys = "down / fire", .filter = "fire", .shown = {0, 2}},
        // Space is typed while filtering.
        {.keys = "/ k space to", .filter = "k to", .shown = {4}, .cursor_entry = 4},
        {.keys = "/ zzz", .filter = "zzz", .shown = {}},
    };
    for (const auto& c : cases) {
        ListState state = press(prompt::open_list(apps, true, tall), c.keys);
        EXPECT_EQ(state.filter, c.filter) << c.keys;
        EXPECT_EQ(state.typing, c.typing) << c.keys;
        EXPECT_EQ(shown_entries(state), c.shown) << c.keys;
        if (!state.shown.empty()) {
            EXPECT_EQ(state.shown[state.cursor], c.cursor_entry) << c.keys;
        }
        // Typed in one burst, the filter is applied once, to the same effect.
        ListState together = press_together(prompt::open_list(apps, true, tall), c.keys);
        EXPECT_EQ(together.filter, c.filter) << c.keys;
        EXPECT_EQ(together.typing, c.typing) << c.keys;
        EXPECT_EQ(shown_entries(together), c.shown) << c.keys;
    }
}

TEST(ListState, FiltersUnicodeEntriesAndEditsWholeCharacters) {
    const std::vector<std::string_view> names = {"Ärger", "ärmel", "Straße", "日本語"};
    ListState state = press(prompt::open_list(names, false, tall), "/ Ä");
    EXPECT_EQ(shown_entries(state), (Indices{0, 1}));
    state = press(std::move(state), "bs 本");
    EXPECT_EQ(state.filter, "本");
    EXPECT_EQ(shown_entries(state), Indices{3});
    state = press(std::move(state), "bs");
    EXPECT_EQ(state.filter, "");
}

TEST(ListState, TheWindowFollowsTheCursor) {
    // 8 terminal rows leave a window of 3 entries between the two marker lines.
    constexpr std::size_t rows = 8;
    ASSERT_EQ(prompt::list_window(20, rows).rows, 3u);
    std::vector<std::string> texts;
    for (int n = 0; n < 20; ++n)
        texts.push_back("entry " + std::to_string(n));
    const std::vector<std::string_view> many(texts.begin(), texts.end());
    struct Case {
        std::string keys;
        std::size_t cursor;
        std::size_t top;
    } cases[] = {
        {"", 0, 0},
        {"down down", 2, 0},
        {"down down down", 3, 1},
        {"down down down down up up up", 1, 1},
        {"end", 19, 17},
        {"up", 19, 17},
        {"end down", 0, 0},
        {"pgdn", 3, 1},
        {"pgdn pgdn pgdn pgdn pgdn pgdn pgdn", 19, 17},
        {"end pgup", 16, 16},
        {"end pgup pgup pgup pgup pgup pgup pgup", 0, 0},
        {"end / 5", 0, 0},        // entry 19 is filtered out: the cursor goes to the first match
        {"end / 1", 10, 8},       // entry 19 is still shown, among 1 and 10 to 19
        {"/ 1 end esc", 19, 17},  // the cursor stays on entry 19 in the full list
    };
    for (const auto& c : cases) {
        ListState state = press(prompt::open_list(many, false, rows), c.keys, rows);
        EXPECT_EQ(state.cursor, c.cursor) << c.keys;
        EXPECT_EQ(state.top, c.top) << c.keys;
    }

    ListState state = press(prompt::open_list(many, false, 40), "end", 40);
    state = prompt::fit_to_terminal(std::move(state), rows);  // the terminal shrank
    EXPECT_EQ(state.top, 17u);
}

TEST(ListWindow, LeavesRoomForMessageHintAndMarkers) {
    struct Case {
        std::size_t shown;
        std::size_t terminal_rows;
        std::size_t rows;
        bool markers = false;
        bool header = true;
        bool hint = true;
    } cases[] = {
        {.shown = 5, .terminal_rows = 24, .rows = 5},
        {.shown = 21, .terminal_rows = 24, .rows = 21},
        {.shown = 22, .terminal_rows = 24, .rows = 19, .markers = true},
        {.shown = 0, .terminal_rows = 24, .rows = 1},
        {.shown = 100000, .terminal_rows = 24, .rows = 19, .markers = true},
        {.shown = 10, .terminal_rows = 6, .rows = 1, .markers = true},
        // On a small terminal the hint goes first; the markers, telling how
        // many entries are out of sight, stay before the message does.
        {.shown = 2, .terminal_rows = 5, .rows = 2},
        {.shown = 3, .terminal_rows = 5, .rows = 3, .hint = false},
        {.shown = 10, .terminal_rows = 5, .rows = 1, .markers = true, .hint = false},
        {.shown = 2, .terminal_rows = 4, .rows = 2, .hint = false},
        {.shown = 10,
         .terminal_rows = 4,
         .rows = 1,
         .markers = true,
         .header = false,
         .hint = false},
        {.shown = 10,
         .terminal_rows = 3,
         .rows = 1,
         .markers = true,
         .header = false,
         .hint = false},
        // Too small for message, entry and hint: the hint goes, then the message.
        {.shown = 10, .terminal_rows = 2, .rows = 1, .hint = false},
        {.shown = 10, .terminal_rows = 1, .rows = 1, .header = false, .hint = false},
        {.shown = 10, .terminal_rows = 0, .rows = 1, .header = false, .hint = false},
    };
    for (const auto& c : cases) {
        auto window = prompt::list_window(c.shown, c.terminal_rows);
        EXPECT_EQ(window.rows, c.rows) << c.shown << " in " << c.terminal_rows;
        EXPECT_EQ(window.markers, c.markers) << c.shown << " in " << c.terminal_rows;
        EXPECT_EQ(window.header, c.header) << c.shown << " in " << c.terminal_rows;
        EXPECT_EQ(window.hint, c.hint) << c.shown << " in " << c.terminal_rows;
    }
}

}  // namespace
