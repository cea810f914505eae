#include "actions/family/command.h"

#include <algorithm>

namespace actions {
namespace {

// Characters a shell reads as themselves anywhere in a word.
bool plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./:=@%+,").find(c) != std::string_view::npos;
}

std::string quoted(std::string_view word) {
    bool needs_quotes = word.empty();
    for (char c : word)
        if (!plain(c)) needs_quotes = true;
    if (!needs_quotes) return std::string(word);
    // Single quotes keep everything but a single quote, which is closed,
    // escaped and reopened.
    std::string text = "'";
    for (char c : word) {
        if (c == '\'') {
            text += "'\\''";
        } else {
            text += c;
        }
    }
    return text + "'";
}

}  // namespace

Command program(std::vector<std::string> words) {
    return {.words = std::move(words)};
}

Command program_in_c_locale(std::vector<std::string> words) {
    auto command = program(std::move(words));
    command.environment.emplace_back("LC_ALL=C");
    return command;
}

Command shell_line(std::string line) {
    return {.words = {std::move(line)}, .shell = true};
}

Command with_words(Command command, const std::vector<std::string>& words) {
    command.words.insert(command.words.end(), words.begin(), words.end());
    return command;
}

bool uses_sudo(const Command& command) {
    if (command.words.empty()) return false;
    if (command.shell) return command.words.front().starts_with("sudo ");
    return command.words.front() == "sudo";
}

Command without_sudo(Command command) {
    if (command.words.empty()) return command;
    if (!command.shell) {
        if (command.words.front() == "sudo") command.words.erase(command.words.begin());
        return command;
    }
    // Every "sudo " that starts a word of the line: "sudo apt update && sudo
    // apt upgrade -y" becomes "apt update && apt upgrade -y".
    std::string& line = command.words.front();
    std::string result;
    for (std::size_t at = 0; at < line.size();) {
        bool word_start = at == 0 || line[at - 1] == ' ';
        if (word_start && line.compare(at, 5, "sudo ") == 0) {
            at += 5;
            continue;
        }
        result += line[at++];
    }
    line = std::move(result);
    return command;
}

std::string shell_text(const Command& command) {
    if (command.shell) return command.words.empty() ? std::string() : command.words.front();
    std::string text;
    for (const auto& word : command.words) {
        if (!text.empty()) text += ' ';
        text += quoted(word);
    }
    // A descriptor's number says nothing of what it holds: its name does.
    const char* separator = "  # the built-in ";
    for (const auto& handed : command.handed) {
        auto place = "/dev/fd/" + std::to_string(handed.descriptor);
        if (std::find(command.words.begin(), command.words.end(), place) == command.words.end()) {
            continue;
        }
        text += separator;
        text += handed.name;
        separator = ", ";
    }
    return text;
}

}  // namespace actions
