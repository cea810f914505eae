// The catalogue readers as the tool uses them: a file read whole, then cut
// into entries or read as a mapping. The catalogues come from
// bench/run-hyperfine.sh, which also times `wc -l` on the same files; without
// its variables the file benchmarks say so and are skipped.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

#include "host/output.h"
#include "menu/line_list.h"
#include "menu/mapping.h"
#include "menu/prompt_lines.h"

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

// Page faults per iteration: on a virtual machine each one can cost as much
// as scanning kilobytes of text, so they explain most of a reader's time.
class FaultCounter {
  public:
    explicit FaultCounter(benchmark::State& state) : state_(state), start_(minor_faults()) {}
    ~FaultCounter() {
        state_.counters["faults"] = benchmark::Counter(static_cast<double>(minor_faults() - start_),
                                                       benchmark::Counter::kAvgIterations);
    }
    FaultCounter(const FaultCounter&) = delete;
    FaultCounter& operator=(const FaultCounter&) = delete;

  private:
    benchmark::State& state_;
    long start_;
};

void read_line_list_file(benchmark::State& state) {
    const char* path = catalogue(state, "SETUP_BENCH_LINES");
    if (path == nullptr) return;
    std::size_t bytes = 0;
    FaultCounter faults(state);
    for (auto _ : state) {
        auto text = host::read_text_file(path);
        auto entries = menu::read_line_list(text);
        bytes = text.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(read_line_list_file)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the file alone: the floor under any reader that holds the text.
void read_file_only(benchmark::State& state) {
    const char* path = catalogue(state, "SETUP_BENCH_LINES");
    if (path == nullptr) return;
    FaultCounter faults(state);
    for (auto _ : state) {
        auto text = host::read_text_file(path);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(read_file_only)->Unit(benchmark::kMillisecond)->UseRealTime();

void read_line_list_text(benchmark::State& state) {
    const char* path = catalogue(state, "SETUP_BENCH_LINES");
    if (path == nullptr) return;
    auto text = host::read_text_file(path);
    FaultCounter faults(state);
    for (auto _ : state) {
        auto entries = menu::read_line_list(text);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(read_line_list_text)->Unit(benchmark::kMillisecond)->UseRealTime();

void read_mapping_file(benchmark::State& state) {
    const char* path = catalogue(state, "SETUP_BENCH_MAPPING");
    if (path == nullptr) return;
    FaultCounter faults(state);
    for (auto _ : state) {
        auto text = host::read_text_file(path);
        auto mapping = menu::read_mapping(text);
        if (!std::holds_alternative<menu::Mapping>(mapping)) {
            state.SkipWithError("the mapping catalogue does not read");
            break;
        }
        benchmark::DoNotOptimize(mapping);
    }
}
BENCHMARK(read_mapping_file)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the machine charges for memory a process touches for the first time,
// one write per 4 KiB page of 64 MiB: the cost every reader pays for the room
// its result takes, and `wc -l` does not.
void fresh_memory_64MiB(benchmark::State& state) {
    constexpr std::size_t size = std::size_t{64} << 20;
    FaultCounter faults(state);
    for (auto _ : state) {
        std::unique_ptr<char[]> block(new char[size]);
        for (std::size_t at = 0; at < size; at += 4096)
            block[at] = 1;
        benchmark::DoNotOptimize(block.get());
    }
}
BENCHMARK(fresh_memory_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A long answer in a long list: the parser's worst realistic case.
void parse_answer_long(benchmark::State& state) {
    std::string typed;
    for (int i = 1; i <= 1000; ++i)
        typed += std::to_string((i * 7919) % 100000 + 1) + (i % 2 ? ", " : " ");
    for (auto _ : state) {
        auto answer = menu::parse_answer(typed, 100000, true);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(parse_answer_long);

}  // namespace
