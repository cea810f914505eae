// The catalogue readers as the tool uses them: a file read whole, then cut
// into entries or read as a mapping. The catalogues come from
// bench/run-hyperfine.sh, which also times `wc -l` on the same files, and are
// named by SETUP_BENCH_LINES (a 50 MB line list), SETUP_BENCH_FAMILY (a
// 100,000-entry main menu) and SETUP_BENCH_MAPPING (a 100,000-entry Flatpak
// catalogue); without them the file benchmarks say so and are skipped.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "catalogue/line_list.h"
#include "catalogue/mapping.h"
#include "host/text_file.h"
#include "prompt/answer.h"

namespace {

// The file named by an environment variable, or nothing (and the benchmark
// skipped) when it is not set.
const char* catalogue(benchmark::State& state, const char* variable) {
    const char* path = std::getenv(variable);
    if (path == nullptr || *path == '\0') {
        state.SkipWithError(
            (std::string(variable) + " is not set; run bench/run-hyperfine.sh").c_str());
    }
    return path;
}

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times `read` once per iteration, the previous result dropped untimed, and
// counts page faults per iteration: on a virtual machine each one can cost as
// much as scanning kilobytes of text, so they explain most of a reader's time.
//
// Cold: the freed memory goes back to the system before each iteration, so
// that it starts as the tool does in a fresh process, with every page it fills
// new to it. Warm: the allocator keeps everything (large blocks too come from
// its heap, not from mappings of their own) and one untimed round fills it
// first, so what is left is the reader's own work.
template <typename Read>
void time_reader(benchmark::State& state, bool cold, Read read) {
    std::optional<decltype(read())> kept;
    if (!cold) {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        kept.emplace(read());
    }
    long start = minor_faults();
    for (auto _ : state) {
        state.PauseTiming();
        kept.reset();
        if (cold) malloc_trim(0);
        state.ResumeTiming();
        kept.emplace(read());
        benchmark::DoNotOptimize(kept);
    }
    state.counters["faults"] = benchmark::Counter(static_cast<double>(minor_faults() - start),
                                                  benchmark::Counter::kAvgIterations);
}

void read_line_list_file(benchmark::State& state, const char* variable, bool cold) {
    const char* path = catalogue(state, variable);
    if (path == nullptr) return;
    time_reader(state, cold, [path] {
        auto text = std::make_unique<std::string>(host::read_text_file(path));
        auto entries = std::get<0>(catalogue::read_line_list(*text));
        return std::make_pair(std::move(text), std::move(entries));
    });
}
BENCHMARK_CAPTURE(read_line_list_file, catalogue_cold, "SETUP_BENCH_LINES", true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(read_line_list_file, catalogue_warm, "SETUP_BENCH_LINES", false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(read_line_list_file, family_cold, "SETUP_BENCH_FAMILY", true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(read_line_list_file, family_warm, "SETUP_BENCH_FAMILY", false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The cutting alone, on a text already in memory.
void read_line_list_text(benchmark::State& state, bool cold) {
    const char* path = catalogue(state, "SETUP_BENCH_LINES");
    if (path == nullptr) return;
    std::string text = host::read_text_file(path);
    time_reader(state, cold, [&text] { return std::get<0>(catalogue::read_line_list(text)); });
}
BENCHMARK_CAPTURE(read_line_list_text, cold, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(read_line_list_text, warm, false)->Unit(benchmark::kMillisecond)->UseRealTime();

void read_mapping_file(benchmark::State& state, bool cold) {
    const char* path = catalogue(state, "SETUP_BENCH_MAPPING");
    if (path == nullptr) return;
    if (!std::holds_alternative<catalogue::Mapping>(
            catalogue::read_mapping(host::read_text_file(path)))) {
        state.SkipWithError("the mapping catalogue does not read");
        return;
    }
    time_reader(state, cold,
                [path] { return catalogue::read_mapping(host::read_text_file(path)); });
}
BENCHMARK_CAPTURE(read_mapping_file, cold, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(read_mapping_file, warm, false)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the machine charges for memory a process touches for the first time,
// one write per 4 KiB page of 64 MiB: the cost every reader pays for the room
// its result takes, and `wc -l` does not.
void fresh_memory_64MiB(benchmark::State& state) {
    constexpr std::size_t size = std::size_t{64} << 20;
    time_reader(state, true, [] {
        std::unique_ptr<char[]> block(new char[size]);
        for (std::size_t at = 0; at < size; at += 4096)
            block[at] = 1;
        return block;
    });
}
BENCHMARK(fresh_memory_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A long answer in a long list: the parser's worst realistic case.
void parse_answer_long(benchmark::State& state) {
    std::string typed;
    for (int i = 1; i <= 1000; ++i)
        typed += std::to_string((i * 7919) % 100000 + 1) + (i % 2 ? ", " : " ");
    for (auto _ : state) {
        auto answer = prompt::parse_answer(typed, 100000, true);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(parse_answer_long);

}  // namespace
