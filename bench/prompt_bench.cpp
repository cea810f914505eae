// Each key of the list prompt on 700,000 entries, the frame drawn after it
// included: bench/run-hyperfine.sh holds the slowest against its target of
// 16 ms (a frame at 60 Hz). The entries are package-like names, one in ten
// with non-ASCII text, so that both paths of the filter are taken. Also a long
// paste into the filter, held against one second.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "prompt/frame.h"
#include "prompt/keys.h"
#include "prompt/list_state.h"

namespace {

constexpr std::size_t entry_count = 700000;
constexpr std::size_t columns = 120;
constexpr std::size_t rows = 50;

const std::vector<std::string_view>& many_entries() {
    static const std::vector<std::string> texts = [] {
        const char* words[] = {"lib",  "python3", "gnome", "kde",  "font",   "texlive", "rust",
                               "node", "perl",    "qt6",   "mesa", "vulkan", "firmware"};
        constexpr std::size_t word_count = sizeof words / sizeof words[0];
        std::vector<std::string> made;
        made.reserve(entry_count);
        for (std::size_t n = 0; n < entry_count; ++n) {
            std::size_t shuffled = n * 7919 % entry_count;
            made.push_back(std::string(words[shuffled % word_count]) + "-" +
                           words[shuffled / word_count % word_count] + "-" +
                           std::to_string(shuffled) + (n % 10 == 0 ? " — café Ünïcödé 漢字" : ""));
        }
        return made;
    }();
    static const std::vector<std::string_view> entries(texts.begin(), texts.end());
    return entries;
}

prompt::Key text(const char* typed) {
    return {prompt::KeyKind::text, typed};
}

prompt::Key key(prompt::KeyKind kind) {
    return {kind, {}};
}

// One key on a list brought to where `before` leaves it, then the frame: the
// state is copied and dropped outside the timed part, as the tool moves it.
// Copying 700,000 entries' state takes far longer than most keys, so each key
// runs a fixed number of times rather than until the timed part adds up.
void run_key(benchmark::State& bench, const std::vector<prompt::Key>& before,
             const prompt::Key& pressed) {
    prompt::ListState opened = prompt::open_list(many_entries(), true, rows);
    for (const auto& earlier : before)
        opened = prompt::press_key(std::move(opened), earlier, rows);
    for (auto _ : bench) {
        bench.PauseTiming();
        prompt::ListState state = opened;
        bench.ResumeTiming();
        state = prompt::press_key(std::move(state), pressed, rows);
        benchmark::DoNotOptimize(
            prompt::draw_frame(state, "Select programs to install", true, columns, rows));
        bench.PauseTiming();
        state = prompt::ListState{};
        bench.ResumeTiming();
    }
}

void open_and_draw(benchmark::State& bench) {
    for (auto _ : bench) {
        prompt::ListState state = prompt::open_list(many_entries(), true, rows);
        benchmark::DoNotOptimize(
            prompt::draw_frame(state, "Select programs to install", true, columns, rows));
    }
}
BENCHMARK(open_and_draw)->Unit(benchmark::kMillisecond);

// A 50 KB paste into the filter of a list as long as the shipped catalogues,
// its bytes read one at a time as the tool reads them, then the frame:
// bench/run-hyperfine.sh holds it against its target of one second.
void paste_into_filter(benchmark::State& bench) {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        for (int n = 0; n < 50; ++n)
            made.push_back("program-" + std::to_string(n));
        return made;
    }();
    static const std::vector<std::string_view> entries(texts.begin(), texts.end());
    std::string paste;
    while (paste.size() < 50 * 1024)
        paste += "a pasted line of text, ";
    for (auto _ : bench) {
        prompt::ListState state = prompt::open_list(entries, true, rows);
        state = prompt::press_key(std::move(state), text("/"), rows);
        std::string pending;
        std::vector<prompt::Key> keys;
        for (char byte : paste) {
            pending += byte;
            for (prompt::Key& typed : prompt::take_keys(pending, false))
                keys.push_back(std::move(typed));
        }
        state = prompt::press_keys(std::move(state), keys, rows);
        benchmark::DoNotOptimize(
            prompt::draw_frame(state, "Select programs to install", true, columns, rows));
    }
}
BENCHMARK(paste_into_filter)->Unit(benchmark::kMillisecond)->Iterations(1);

using prompt::KeyKind;
const std::vector<prompt::Key> typing = {text("/")};
const std::vector<prompt::Key> filtered = {text("/"), text("n"), text("o")};

BENCHMARK_CAPTURE(run_key, down, {}, key(KeyKind::down))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, end, {}, key(KeyKind::end))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, page_down, {}, key(KeyKind::page_down))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, space, {}, text(" "))->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(run_key, mark_all, {}, text("a"))->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(run_key, slash, {}, text("/"))->Unit(benchmark::kMillisecond)->Iterations(20);
// The first letter of a filter tests every entry; so does one that no entry
// holds, and a non-ASCII one, which has to decode the entries it meets.
BENCHMARK_CAPTURE(run_key, filter_first_letter, typing, text("n"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, filter_no_match, typing, text("q"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, filter_non_ascii, typing, text("ü"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, filter_kelvin_sign_target, typing, text("k"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, filter_next_letter, filtered, text("d"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, filter_backspace, filtered, key(KeyKind::backspace))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, filter_escape, filtered, key(KeyKind::escape))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(run_key, enter_all_marked, {text("a")}, key(KeyKind::enter))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
