// The list prompt on 100,000 entries: opening it, and each kind of key, must
// each cost well under 5 ms including drawing the frame.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "prompt/frame.h"
#include "prompt/list_state.h"

namespace {

constexpr std::size_t entry_count = 100000;
constexpr std::size_t columns = 120;
constexpr std::size_t rows = 50;

const std::vector<std::string_view>& many_entries() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        made.reserve(entry_count);
        for (std::size_t n = 0; n < entry_count; ++n) {
            made.push_back("package-" + std::to_string(n * 7919 % entry_count) +
                           (n % 10 == 0 ? "-Ünïcödé-漢字" : "-tools"));
        }
        return made;
    }();
    static const std::vector<std::string_view> entries(texts.begin(), texts.end());
    return entries;
}

prompt::Key text(const char* typed) {
    return {prompt::KeyKind::text, typed};
}

void draw(const prompt::ListState& state) {
    benchmark::DoNotOptimize(
        prompt::draw_frame(state, "Select programs to install", true, columns, rows));
}

void BM_OpenAndDraw(benchmark::State& bench) {
    const auto& entries = many_entries();
    for (auto _ : bench) {
        prompt::ListState state = prompt::open_list(entries, true, rows);
        draw(state);
    }
}
BENCHMARK(BM_OpenAndDraw)->Unit(benchmark::kMillisecond);

// One key on an open list, and the frame after it.
void run_key(benchmark::State& bench, const std::vector<prompt::Key>& setup,
             const prompt::Key& key) {
    const auto& entries = many_entries();
    prompt::ListState opened = prompt::open_list(entries, true, rows);
    for (const auto& earlier : setup)
        opened = prompt::press_key(std::move(opened), earlier, rows);
    for (auto _ : bench) {
        bench.PauseTiming();
        prompt::ListState state = opened;
        bench.ResumeTiming();
        state = prompt::press_key(std::move(state), key, rows);
        draw(state);
    }
}

void BM_KeyDown(benchmark::State& bench) {
    run_key(bench, {}, {prompt::KeyKind::down, {}});
}
BENCHMARK(BM_KeyDown)->Unit(benchmark::kMillisecond);

void BM_KeyEnd(benchmark::State& bench) {
    run_key(bench, {}, {prompt::KeyKind::end, {}});
}
BENCHMARK(BM_KeyEnd)->Unit(benchmark::kMillisecond);

void BM_KeyMarkAll(benchmark::State& bench) {
    run_key(bench, {}, text("a"));
}
BENCHMARK(BM_KeyMarkAll)->Unit(benchmark::kMillisecond);

// The first letter of a filter tests every entry.
void BM_KeyFilterFirstLetter(benchmark::State& bench) {
    run_key(bench, {text("/")}, text("7"));
}
BENCHMARK(BM_KeyFilterFirstLetter)->Unit(benchmark::kMillisecond);

// A non-ASCII filter takes the slower, decoding path through every entry.
void BM_KeyFilterUnicode(benchmark::State& bench) {
    run_key(bench, {text("/")}, text("ü"));
}
BENCHMARK(BM_KeyFilterUnicode)->Unit(benchmark::kMillisecond);

// Backspace widens the filter again, so every entry is tested afresh.
void BM_KeyFilterBackspace(benchmark::State& bench) {
    run_key(bench, {text("/"), text("1"), text("2")}, {prompt::KeyKind::backspace, {}});
}
BENCHMARK(BM_KeyFilterBackspace)->Unit(benchmark::kMillisecond);

// Esc clears the filter and brings back the whole list.
void BM_KeyClearFilter(benchmark::State& bench) {
    run_key(bench, {text("/"), text("1"), text("2")}, {prompt::KeyKind::escape, {}});
}
BENCHMARK(BM_KeyClearFilter)->Unit(benchmark::kMillisecond);

void BM_KeyConfirm(benchmark::State& bench) {
    run_key(bench, {text("a")}, {prompt::KeyKind::enter, {}});
}
BENCHMARK(BM_KeyConfirm)->Unit(benchmark::kMillisecond);

}  // namespace
