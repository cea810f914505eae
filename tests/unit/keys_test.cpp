#include "prompt/keys.h"

#include <gtest/gtest.h>

namespace {

using prompt::Key;
using prompt::KeyKind;
using prompt::take_keys;

Key kind(KeyKind k) {
    return Key{k, {}};
}
Key text(const std::string& t) {
    return Key{KeyKind::text, t};
}

TEST(TakeKeys, ReadsTheKeysTerminalsSend) {
    struct Case {
        std::string bytes;
        std::vector<Key> keys;
    } cases[] = {
        {"\x1b[A\x1b[B", {kind(KeyKind::up), kind(KeyKind::down)}},
        {"\x1bOA\x1bOB", {kind(KeyKind::up), kind(KeyKind::down)}},  // keypad mode
        {"\x1b[1;5A", {kind(KeyKind::up)}},                          // with a modifier
        {"\x10\x0e", {kind(KeyKind::up), kind(KeyKind::down)}},      // Ctrl-P, Ctrl-N
        {"\x1b[H\x1b[F\x1bOH\x1bOF",
         {kind(KeyKind::home), kind(KeyKind::end), kind(KeyKind::home), kind(KeyKind::end)}},
        {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {kind(KeyKind::home), kind(KeyKind::end), kind(KeyKind::home), kind(KeyKind::end)}},
        {"\x1b[5~\x1b[6~", {kind(KeyKind::page_up), kind(KeyKind::page_down)}},
        {"\r\n", {kind(KeyKind::enter), kind(KeyKind::enter)}},
        {"\x7f\x08", {kind(KeyKind::backspace), kind(KeyKind::backspace)}},
        {"\x03\x04\x1a\x0c",
         {kind(KeyKind::interrupt), kind(KeyKind::end_of_input), kind(KeyKind::suspend),
          kind(KeyKind::redraw)}},
        {"a /é漢", {text("a"), text(" "), text("/"), text("é"), text("漢")}},
        // Keys the list has no use for vanish whole, not as stray letters.
        {"\x1b[3~x\x1b[200~y\x1b[15;2~", {text("x"), text("y")}},
        // Alt with a key: the ESC before it is dropped, the key counts as itself.
        {"\x1b\x1b[A", {kind(KeyKind::up)}},
        {"\x1b"
         "a\x1b\r\x1b\x7f\x1b/\x1b\xc3\xa9",
         {text("a"), kind(KeyKind::enter), kind(KeyKind::backspace), text("/"), text("é")}},
        {"\x01\t\xc2\x85", {}},
        // The start of a character no further byte could complete is dropped
        // at once, not held for the next read.
        {"\xe0\x80", {}},
        {"\xed\xa0", {}},
        {"\xff"
         "a",
         {text("a")}},
    };
    for (const auto& c : cases) {
        std::string pending = c.bytes;
        EXPECT_EQ(take_keys(pending, false), c.keys) << testing::PrintToString(c.bytes);
        EXPECT_EQ(pending, "") << testing::PrintToString(c.bytes);
    }
}

TEST(TakeKeys, KeepsAnUnfinishedSequenceForTheNextRead) {
    std::string pending = "a\x1b[";
    EXPECT_EQ(take_keys(pending, false), std::vector<Key>{text("a")});
    EXPECT_EQ(pending, "\x1b[");
    pending += "B";
    EXPECT_EQ(take_keys(pending, false), std::vector<Key>{kind(KeyKind::down)});

    pending.assign(1, '\xc3');
    EXPECT_EQ(take_keys(pending, false), std::vector<Key>{});
    pending += "\xa9";
    EXPECT_EQ(take_keys(pending, false), std::vector<Key>{text("é")});
}

TEST(TakeKeys, AnEndlessSequenceIsNotHeldForever) {
    std::string pending = "\x1b[" + std::string(1000, '1');
    take_keys(pending, false);
    EXPECT_LE(pending.size(), 32u);
    pending += "\x1b[A";
    auto keys = take_keys(pending, false);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), kind(KeyKind::up));
}

TEST(TakeKeys, ALoneEscapeIsTheEscapeKeyOnceInputPauses) {
    std::string pending = "\x1b";
    EXPECT_EQ(take_keys(pending, false), std::vector<Key>{});
    EXPECT_EQ(take_keys(pending, true), std::vector<Key>{kind(KeyKind::escape)});
    EXPECT_EQ(pending, "");

    // The key after an ESC that came with it, in the next read: Alt with that key.
    pending = "\x1b";
    EXPECT_EQ(take_keys(pending, false), std::vector<Key>{});
    pending += "a";
    EXPECT_EQ(take_keys(pending, false), std::vector<Key>{text("a")});

    pending = "\x1b[1";  // a sequence cut off for good is dropped, not typed
    EXPECT_EQ(take_keys(pending, true), std::vector<Key>{});
    EXPECT_EQ(pending, "");
}

}  // namespace
