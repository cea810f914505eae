/*
 * Turns keys into changes of a ListState, doing no input or drawing of its own. A key goes to the
 * filter text or to the list, depending on `typing`; either way follow_cursor then brings `cursor`
 * and `top` back into range for the terminal's height. Those two are positions in `shown`, while
 * marks and answers hold entry indices, which is why marks survive a change of filter. Once
 * `outcome` is no longer open, press_key and press_keys return the state unchanged.
 */
#include "prompt/list_state.h"

#include <algorithm>
#include <numeric>

#include "prompt/text_match.h"
#include "utf8/utf8.h"

namespace prompt {
namespace {

std::size_t window_rows(const ListState& state, std::size_t terminal_rows) {
    return list_window(state.shown.size(), terminal_rows).rows;
}

void follow_cursor(ListState& state, std::size_t terminal_rows) {
    const std::size_t count = state.shown.size();
    const std::size_t rows = window_rows(state, terminal_rows);
    // Handled apart because `count - 1` below would wrap around for an empty list.
    if (count == 0) {
        state.cursor = state.top = 0;
        return;
    }
    state.cursor = std::min(state.cursor, count - 1);
    if (state.cursor < state.top) state.top = state.cursor;
    // With 5 rows, top 3 and cursor 9, top becomes 5, which puts the cursor on the last row of the
    // window.
    if (state.cursor >= state.top + rows) state.top = state.cursor + 1 - rows;
    // After the list got shorter or the terminal taller, top moves back so that no row stays empty
    // while entries lie above: 8 entries in 5 rows allow a top of 3 at most.
    state.top = std::min(state.top, count > rows ? count - rows : 0);
}

// Applies the filter text to every entry. The cursor stays on its entry when
// that entry is still shown.
void apply_filter(ListState& state) {
    const auto& entries = *state.entries;
    const bool had_cursor = !state.shown.empty();
    // Read before `shown` is rebuilt, since the same position may name another entry afterwards.
    const std::size_t current = had_cursor ? state.shown[state.cursor] : 0;
    Needle needle = make_needle(state.filter);
    if (needle.folded.empty()) {
        state.shown.resize(entries.size());
        std::iota(state.shown.begin(), state.shown.end(), std::size_t{0});
    } else {
        state.shown.clear();
        for (std::size_t index = 0; index < entries.size(); ++index) {
            if (contains_folded(entries[index], needle)) state.shown.push_back(index);
        }
    }
    // Both branches leave `shown` in ascending order, which the binary search needs: with {2, 5,
    // 9} and current 5 the cursor becomes 1. When the entry is gone, the cursor goes to the first
    // row.
    auto found = std::lower_bound(state.shown.begin(), state.shown.end(), current);
    bool kept = had_cursor && found != state.shown.end() && *found == current;
    state.cursor = kept ? static_cast<std::size_t>(found - state.shown.begin()) : 0;
    state.top = std::min(state.top, state.cursor);
}

// Up and down wrap around at the ends of the shown entries, while paging stops there. Other kinds
// change nothing, so press_in_list can pass on whatever it doesn't handle.
void move_cursor(ListState& state, KeyKind kind, std::size_t terminal_rows) {
    const std::size_t count = state.shown.size();
    if (count == 0) return;
    const std::size_t page = window_rows(state, terminal_rows);
    std::size_t& cursor = state.cursor;
    switch (kind) {
        case KeyKind::up:
            cursor = cursor == 0 ? count - 1 : cursor - 1;
            break;
        case KeyKind::down:
            cursor = cursor + 1 == count ? 0 : cursor + 1;
            break;
        case KeyKind::home:
            cursor = 0;
            break;
        case KeyKind::end:
            cursor = count - 1;
            break;
        case KeyKind::page_up:
            // Compared before subtracting, as the result is unsigned: with a page of 5, cursor 7
            // goes to 2 and cursor 3 to 0.
            cursor = cursor > page ? cursor - page : 0;
            break;
        case KeyKind::page_down:
            cursor = std::min(cursor + page, count - 1);
            break;
        default:
            break;
    }
}

bool is_movement(KeyKind kind) {
    return kind == KeyKind::up || kind == KeyKind::down || kind == KeyKind::home ||
           kind == KeyKind::end || kind == KeyKind::page_up || kind == KeyKind::page_down;
}

// Marks change through here so that `marked_count` stays equal to the number of set flags; the
// early return keeps an entry from being counted twice.
void set_mark(ListState& state, std::size_t index, bool on) {
    if (static_cast<bool>(state.marked[index]) == on) return;
    state.marked[index] = on ? 1 : 0;
    state.marked_count = on ? state.marked_count + 1 : state.marked_count - 1;
}

// Marks every shown entry but the Back entry, which would undo them all; or
// clears them when they are all marked already.
void mark_all_shown(ListState& state) {
    // An empty `back` differs from every index, so without a Back entry all of them count.
    auto counts = [&](std::size_t index) { return index != state.rules.back; };
    // Settled before the loop below starts changing marks: a single unmarked entry among those
    // shown means that all get marked.
    bool all_marked = std::all_of(state.shown.begin(), state.shown.end(), [&](std::size_t index) {
        return !counts(index) || state.marked[index] != 0;
    });
    for (std::size_t index : state.shown) {
        if (counts(index)) set_mark(state, index, !all_marked);
    }
}

void confirm(ListState& state) {
    if (!state.multiple) {
        // Enter on a filter that matches nothing leaves the list open.
        if (state.shown.empty()) return;
        state.answer = {state.shown[state.cursor]};
        state.outcome = ListEnd::confirmed;
        return;
    }
    if (state.marked_count == 0) {
        state.refused = true;
        return;
    }
    state.answer.clear();
    state.answer.reserve(state.marked_count);
    // Goes over all entries rather than `shown`, so marks hidden by the filter are part of the
    // answer.
    for (std::size_t index = 0; index < state.marked.size(); ++index) {
        if (state.marked[index] != 0) state.answer.push_back(index);
    }
    state.outcome = ListEnd::confirmed;
}

void clear_filter(ListState& state) {
    state.typing = false;
    if (state.filter.empty()) return;
    state.filter.clear();
    apply_filter(state);
}

// Changes the filter text for a key typed into it; false for a key that does
// something else. The list is left for the caller to filter.
bool edit_filter(ListState& state, const Key& key) {
    if (key.kind == KeyKind::text) {
        state.filter += key.text;
        return true;
    }
    if (key.kind == KeyKind::backspace && !state.filter.empty()) {
        // Cuts at a character's start, so that one backspace removes all bytes of a multi-byte
        // character.
        state.filter.resize(utf8::last_character_start(state.filter));
        return true;
    }
    return false;
}

void press_while_typing(ListState& state, const Key& key, std::size_t terminal_rows) {
    if (edit_filter(state, key)) {
        apply_filter(state);
        return;
    }
    switch (key.kind) {
        // Reached only with an empty filter, as edit_filter takes every other backspace.
        case KeyKind::backspace:
            state.typing = false;
            break;
        // The filter stays in force; it takes another Enter, now read by the list, to confirm.
        case KeyKind::enter:
            state.typing = false;
            break;
        case KeyKind::escape:
            clear_filter(state);
            break;
        default:
            if (is_movement(key.kind)) {
                state.typing = false;
                move_cursor(state, key.kind, terminal_rows);
            }
            break;
    }
}

void press_in_list(ListState& state, const Key& key, std::size_t terminal_rows) {
    switch (key.kind) {
        case KeyKind::text:
            if (key.text == "/") {
                state.typing = true;
            } else if (key.text == " " && state.multiple && !state.shown.empty()) {
                std::size_t index = state.shown[state.cursor];
                set_mark(state, index, state.marked[index] == 0);
            } else if (key.text == "a" && state.multiple) {
                mark_all_shown(state);
            }
            break;
        case KeyKind::enter:
            confirm(state);
            break;
        case KeyKind::escape:
            clear_filter(state);
            break;
        default:
            move_cursor(state, key.kind, terminal_rows);
            break;
    }
}

}  // namespace

Window list_window(std::size_t shown_count, std::size_t terminal_rows) {
    // The frame keeps one terminal line free above it where there is room,
    // and takes a line for the message and one for the key hint where they
    // fit beside an entry. It never takes more lines than the terminal has,
    // or every redraw would push a copy of it into the scroll-back.
    const std::size_t lines =
        terminal_rows >= 4 ? terminal_rows - 1 : std::max<std::size_t>(terminal_rows, 1);
    Window window;
    window.header = lines >= 2;
    window.hint = lines >= 3;
    const std::size_t space = lines - (window.header ? 1 : 0) - (window.hint ? 1 : 0);
    // An empty list still takes one row, so `rows` is never 0.
    const std::size_t needed = std::max<std::size_t>(shown_count, 1);
    if (needed <= space) {
        window.rows = needed;
    } else if (lines >= 5) {
        // Two rows go to the markers: a terminal of 24 has 23 lines and a space of 21, so 30
        // entries get 19 rows.
        window.rows = space - 2;
        window.markers = true;
    } else if (lines >= 3) {
        // A small terminal: the key hint goes first. How many entries lie out
        // of sight matters more than the message, so the two marker lines and
        // one entry come before it.
        window.hint = false;
        // With 3 lines, two entries fit under the message once the hint is gone.
        if (needed <= lines - 1) {
            window.rows = needed;
        } else {
            window.markers = true;
            window.header = lines >= 4;
            window.rows = lines - 2 - (window.header ? 1 : 0);
        }
    } else {
        window.rows = space;
    }
    return window;
}

ListState open_list(const std::vector<std::string_view>& entries, bool multiple,
                    std::size_t terminal_rows, ListRules rules) {
    ListState state;
    // Only a pointer is kept, so `entries` must outlive the state and its copies.
    state.entries = &entries;
    state.multiple = multiple;
    state.rules = rules;
    state.shown.resize(entries.size());
    std::iota(state.shown.begin(), state.shown.end(), std::size_t{0});
    state.marked.assign(entries.size(), 0);
    follow_cursor(state, terminal_rows);
    return state;
}

ListState press_key(ListState state, const Key& key, std::size_t terminal_rows) {
    if (state.outcome != ListEnd::open) return state;
    // A refusal lasts until the next key.
    state.refused = false;
    if (key.kind == KeyKind::interrupt) {
        state.outcome = ListEnd::interrupted;
    } else if (key.kind == KeyKind::end_of_input) {
        state.outcome = ListEnd::end_of_input;
    } else if (state.typing) {
        press_while_typing(state, key, terminal_rows);
    } else {
        press_in_list(state, key, terminal_rows);
    }
    follow_cursor(state, terminal_rows);
    return state;
}

ListState press_keys(ListState state, std::span<const Key> keys, std::size_t terminal_rows) {
    if (state.outcome != ListEnd::open) return state;
    if (std::any_of(keys.begin(), keys.end(),
                    [](const Key& key) { return key.kind == KeyKind::interrupt; })) {
        state.outcome = ListEnd::interrupted;
        return state;
    }
    bool filter_changed = false;
    for (const Key& key : keys) {
        if (state.outcome != ListEnd::open) break;
        // Only the text changes here; `shown` is out of date until the run of typed characters
        // ends.
        if (state.typing && edit_filter(state, key)) {
            filter_changed = true;
            continue;
        }
        // The next key may move, mark or confirm by `shown`, so the waiting filter has to be
        // applied first.
        if (filter_changed) apply_filter(state);
        filter_changed = false;
        state = press_key(std::move(state), key, terminal_rows);
    }
    if (filter_changed) {
        apply_filter(state);
        // Typed characters bypass press_key, which otherwise does this.
        follow_cursor(state, terminal_rows);
    }
    return state;
}

ListState fit_to_terminal(ListState state, std::size_t terminal_rows) {
    follow_cursor(state, terminal_rows);
    return state;
}

}  // namespace prompt
