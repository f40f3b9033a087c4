// The framework's JSON reader and writer against nlohmann-json on the same generated documents
// (about 1 MiB and 10 MiB of configuration-like JSON: nested objects and arrays, escaped texts,
// numbers of every form). Each iteration runs both on the same text and times them apart; the
// counters give both throughputs in MiB/s and their ratio (ours / nlohmann, above 1 is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/json/json_parser.h"
#include "framework/json/json_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
using Veldane::Serialization::Json::JsonParser;
using Veldane::Serialization::Json::JsonWriter;

constexpr double kMiB = 1024.0 * 1024.0;

class Generator {
public:
    explicit Generator(uint32_t seed) : random(seed) {}

    std::string Document(size_t targetBytes) {
        std::string out = "{\"items\":[";
        for (size_t i = 0; out.size() < targetBytes; ++i) {
            if (i) out += ',';
            Item(out, i);
        }
        out += "],\"count\":1}";
        return out;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    void Text(std::string& out) {
        static const char* const kPieces[] = {"grass",        "roll",           " ",       "mower",  "\\n",
                                              "\\\"",         "\xC3\xA9",       "\\u00e9", "island", "\\/",
                                              "\xE4\xB8\xAD", "\\ud83d\\ude00", "_",       "42"};
        out += '"';
        const int n = 1 + Pick(6);
        for (int i = 0; i < n; ++i) out += kPieces[Pick(14)];
        out += '"';
    }

    void Number(std::string& out) {
        switch (Pick(4)) {
            case 0:
                out += std::to_string(Pick(1000));
                break;
            case 1:
                out += "-" + std::to_string(Pick(100000)) + "." + std::to_string(Pick(1000));
                break;
            case 2:
                out += std::to_string(Pick(10)) + ".5e" + std::to_string(Pick(20) - 10);
                break;
            default:
                out += std::to_string(static_cast<long long>(Pick(1 << 30)) * 4096);
                break;
        }
    }

    void Item(std::string& out, size_t index) {
        out += "{\"id\":" + std::to_string(index) + ",\"name\":";
        Text(out);
        out += ",\"value\":";
        Number(out);
        out += ",\"enabled\":";
        out += Pick(2) ? "true" : "false";
        out += ",\"parent\":null,\"tags\":[";
        const int tags = Pick(5);
        for (int t = 0; t < tags; ++t) {
            if (t) out += ',';
            Text(out);
        }
        out += "],\"position\":{\"x\":";
        Number(out);
        out += ",\"y\":";
        Number(out);
        out += ",\"z\":";
        Number(out);
        out += "},\"levels\":[";
        const int levels = Pick(6);
        for (int l = 0; l < levels; ++l) {
            if (l) out += ',';
            out += "{\"cost\":";
            Number(out);
            out += ",\"unlocked\":";
            out += Pick(2) ? "true" : "false";
            out += '}';
        }
        out += "]}";
    }

    std::mt19937 random;
};

const std::string& DocumentOfMiB(int mib) {
    static const std::string one = Generator(1).Document(1u << 20);
    static const std::string ten = Generator(10).Document(10u << 20);
    return mib == 1 ? one : ten;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void Report(benchmark::State& state, double bytes, double ours, double theirs) {
    const double oursRate = bytes / ours / kMiB;
    const double theirRate = bytes / theirs / kMiB;
    state.counters["ours_MiB/s"] = oursRate;
    state.counters["nlohmann_MiB/s"] = theirRate;
    state.counters["ratio"] = oursRate / theirRate;
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * 2);
}

void BM_Parse(benchmark::State& state) {
    const std::string& text = DocumentOfMiB(static_cast<int>(state.range(0)));
    double ours = 0, theirs = 0, bytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto document = JsonParser::Parse(text);
        auto middle = Clock::now();
        auto json = nlohmann::json::parse(text);
        auto end = Clock::now();
        benchmark::DoNotOptimize(document.tree.get());
        benchmark::DoNotOptimize(json.size());
        ours += Seconds(middle - start);
        theirs += Seconds(end - middle);
        bytes += static_cast<double>(text.size());
        state.SetIterationTime(Seconds(end - start));
    }
    Report(state, bytes, ours, theirs);
}

void BM_Write(benchmark::State& state) {
    const std::string& text = DocumentOfMiB(static_cast<int>(state.range(0)));
    const auto document = JsonParser::Parse(text);
    const auto json = nlohmann::json::parse(text);
    double ours = 0, theirs = 0, bytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::string mine = JsonWriter::Write(*document.tree);
        auto middle = Clock::now();
        std::string other = json.dump();
        auto end = Clock::now();
        benchmark::DoNotOptimize(mine.data());
        benchmark::DoNotOptimize(other.data());
        ours += Seconds(middle - start);
        theirs += Seconds(end - middle);
        bytes += static_cast<double>(text.size());
        state.SetIterationTime(Seconds(end - start));
    }
    Report(state, bytes, ours, theirs);
}

BENCHMARK(BM_Parse)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
