#include "prompt/keys.h"

#include "utf8/utf8.h"

namespace prompt {
namespace {

constexpr char escape_byte = '\x1b';

// No key the terminal sends is longer; a longer run is noise (a stray paste),
// dropped rather than kept waiting for an end that may never come.
constexpr std::size_t longest_sequence = 32;

// Bytes of a sequence that is complete so far, and the key it stands for.
struct Scan {
    std::size_t length = 0;  // 0: more bytes are needed
    Key key;
};

KeyKind final_letter_key(char letter) {
    switch (letter) {
        case 'A':
            return KeyKind::up;
        case 'B':
            return KeyKind::down;
        case 'H':
            return KeyKind::home;
        case 'F':
            return KeyKind::end;
        default:
            return KeyKind::ignored;
    }
}

KeyKind tilde_key(std::string_view parameters) {
    // Only the first parameter names the key; the rest are modifiers.
    std::string_view number = parameters.substr(0, parameters.find(';'));
    if (number == "1" || number == "7") return KeyKind::home;
    if (number == "4" || number == "8") return KeyKind::end;
    if (number == "5") return KeyKind::page_up;
    if (number == "6") return KeyKind::page_down;
    return KeyKind::ignored;
}

// ESC [ parameters final, and ESC O letter (the keypad form of the arrows).
Scan scan_escape(std::string_view bytes) {
    if (bytes.size() < 2) return {};
    char kind = bytes[1];
    if (kind == 'O') {
        if (bytes.size() < 3) return {};
        return {3, {final_letter_key(bytes[2]), {}}};
    }
    // ESC with another key at once is that key with Alt held, as terminals
    // send it: the ESC is dropped and the key counts as itself.
    if (kind != '[') return {1, {KeyKind::ignored, {}}};
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        if (at >= longest_sequence) return {at, {KeyKind::ignored, {}}};
        auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte >= 0x40 && byte <= 0x7E) {
            std::string_view parameters = bytes.substr(2, at - 2);
            KeyKind key = byte == '~' ? tilde_key(parameters) : final_letter_key(bytes[at]);
            return {at + 1, {key, {}}};
        }
        if (byte < 0x20 || byte > 0x3F) return {at, {KeyKind::ignored, {}}};
    }
    return {};
}

Scan scan_control(unsigned char byte) {
    switch (byte) {
        case '\r':
        case '\n':
            return {1, {KeyKind::enter, {}}};
        case 0x7F:
        case 0x08:
            return {1, {KeyKind::backspace, {}}};
        case 0x03:
            return {1, {KeyKind::interrupt, {}}};
        case 0x04:
            return {1, {KeyKind::end_of_input, {}}};
        case 0x1A:
            return {1, {KeyKind::suspend, {}}};
        case 0x0C:
            return {1, {KeyKind::redraw, {}}};
        case 0x10:
            return {1, {KeyKind::up, {}}};
        case 0x0E:
            return {1, {KeyKind::down, {}}};
        default:
            return {1, {KeyKind::ignored, {}}};
    }
}

Scan scan_one(std::string_view bytes) {
    auto byte = static_cast<unsigned char>(bytes[0]);
    if (byte == static_cast<unsigned char>(escape_byte)) return scan_escape(bytes);
    if (byte < 0x20 || byte == 0x7F) return scan_control(byte);
    utf8::Decoded decoded = utf8::decode(bytes, 0);
    if (!decoded.valid) {
        // Half a character waits for the rest; a byte that can start nothing is dropped.
        if (decoded.incomplete) return {};
        return {1, {KeyKind::ignored, {}}};
    }
    if (decoded.code >= 0x80 && decoded.code < 0xA0)
        return {decoded.length, {KeyKind::ignored, {}}};
    return {decoded.length, {KeyKind::text, std::string(bytes.substr(0, decoded.length))}};
}

}  // namespace

std::vector<Key> take_keys(std::string& pending, bool input_paused) {
    std::vector<Key> keys;
    std::size_t position = 0;
    while (position < pending.size()) {
        std::string_view rest = std::string_view(pending).substr(position);
        Scan scan = scan_one(rest);
        if (scan.length == 0) {
            if (!input_paused) break;
            // Nothing more came: an ESC alone is the Escape key, the rest of an
            // unfinished sequence is dropped.
            bool lone_escape = rest.size() == 1 && rest[0] == escape_byte;
            scan = {rest.size(), {lone_escape ? KeyKind::escape : KeyKind::ignored, {}}};
        }
        if (scan.key.kind != KeyKind::ignored) keys.push_back(std::move(scan.key));
        position += scan.length;
    }
    pending.erase(0, position);
    return keys;
}

}  // namespace prompt
