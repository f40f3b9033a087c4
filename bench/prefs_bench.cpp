// The cost of one write-through set: a committed SQLite transaction per call; and of a batch.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/prefs/prefs_store.h"

namespace {

class BenchDir {
public:
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

void BM_SetInt(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store(dir.path);
    std::int32_t i = 0;
    for (auto _ : state) store.SetInt("coins", ++i);  // a new value each time; the store starts empty
}
BENCHMARK(BM_SetInt);

void BM_SetString(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store(dir.path);
    // Every write stores a value never stored before (a store may skip a write that changes nothing).
    std::string value(static_cast<std::size_t>(state.range(0)), 'x');
    uint64_t n = 0;
    for (auto _ : state) {
        const std::string serial = std::to_string(n++);
        value.replace(0, std::min(serial.size(), value.size()), serial, 0, value.size());
        store.SetString("profile", value);
    }
}
BENCHMARK(BM_SetString)->Arg(16)->Arg(1024);

// Keys that belong together: one at a time (a commit each) against one batch (one commit).
void BM_FourSetsOneByOne(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store(dir.path);
    std::int32_t i = 0;
    for (auto _ : state) {
        store.SetInt("Level", i);
        store.SetInt("LevelPlayedCounter", i);
        store.SetInt("Star_3", 1);
        store.SetFloat("Cash", static_cast<float>(i++));
    }
}
BENCHMARK(BM_FourSetsOneByOne);

void BM_FourSetsInABatch(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store(dir.path);
    std::int32_t i = 0;
    for (auto _ : state) {
        store.BeginBatch();
        store.SetInt("Level", i);
        store.SetInt("LevelPlayedCounter", i);
        store.SetInt("Star_3", 1);
        store.SetFloat("Cash", static_cast<float>(i++));
        store.EndBatch();
    }
}
BENCHMARK(BM_FourSetsInABatch);

// Reads come from memory; shown for contrast with the writes.
void BM_GetInt(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store(dir.path);
    store.SetInt("coins", 7);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("coins"));
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
