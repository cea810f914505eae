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
        bool typing;
        Indices shown;
        std::size_t cursor_entry;
    } cases[] = {
        {"/ fire", "fire", true, {0, 2}, 0},
        {"/ FIRE", "FIRE", true, {0, 2}, 0},
        {"/ vlcx bs", "vlc", true, {3}, 3},
        {"/ vlc bs bs bs", "", true, {0, 1, 2, 3, 4}, 3},  // the cursor stays on its entry
        {"/ bs", "", false, {0, 1, 2, 3, 4}, 0},           // Backspace on nothing ends typing
        {"/ fire enter", "fire", false, {0, 2}, 0},
        {"/ fire down", "fire", false, {0, 2}, 2},  // an arrow ends typing and moves
        {"/ fire esc", "", false, {0, 1, 2, 3, 4}, 0},
        {"/ fire enter esc", "", false, {0, 1, 2, 3, 4}, 0},
        {"/ fire enter / jail", "firejail", true, {2}, 2},  // typing again goes on from there
        {"down down / fire", "fire", true, {0, 2}, 2},      // the cursor keeps firejail
        {"down / fire", "fire", true, {0, 2}, 0},           // Thunderbird left: to the first
        {"/ k space to", "k to", true, {4}, 4},             // Space is typed while filtering
        {"/ zzz", "zzz", true, {}, 0},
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
        bool markers;
        bool header = true;
        bool hint = true;
    } cases[] = {
        {5, 24, 5, false},
        {21, 24, 21, false},
        {22, 24, 19, true},
        {0, 24, 1, false},
        {100000, 24, 19, true},
        {10, 6, 1, true},
        // On a small terminal the hint goes first; the markers, telling how
        // many entries are out of sight, stay before the message does.
        {2, 5, 2, false},
        {3, 5, 3, false, true, false},
        {10, 5, 1, true, true, false},
        {2, 4, 2, false, true, false},
        {10, 4, 1, true, false, false},
        {10, 3, 1, true, false, false},
        // Too small for message, entry and hint: the hint goes, then the message.
        {10, 2, 1, false, true, false},
        {10, 1, 1, false, false, false},
        {10, 0, 1, false, false, false},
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
