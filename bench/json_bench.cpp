// The framework's JSON reader and writer against nlohmann-json and RapidJSON on the same generated
// documents: nested records with escaped texts and numbers of every form (1 MiB and 18 MiB), a
// numeric-heavy one and a string-heavy one (4 MiB each).
//
// Each iteration runs every library on the same text and times them apart; the counters give each
// throughput in MiB/s and our ratio to each (above 1 is faster). `Parse` leaves the free of the
// result out of the timer, `ParseFree` counts it, `Write` times writing the parsed document back.
// Before its timed run each library parses and frees once untimed, so no library's timer pays for
// the allocator work another library's free left behind.
// `Memory` reports the peak heap growth of one parse in MB, taken from a malloc wrapper (not in
// sanitizer builds, whose allocator owns malloc).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include <malloc.h>
#include <nlohmann/json.hpp>

#if __has_include(<rapidjson/document.h>)
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#define MOWER_HAVE_RAPIDJSON 1
#endif

#include "framework/json/json_parser.h"
#include "framework/json/json_writer.h"

#if defined(__SANITIZE_ADDRESS__)
#define MOWER_COUNT_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOWER_COUNT_HEAP 0
#endif
#endif
#ifndef MOWER_COUNT_HEAP
#define MOWER_COUNT_HEAP 1
#endif

#if MOWER_COUNT_HEAP
// Every allocation of the program, RapidJSON's own pool included, goes through these; they count
// live bytes only while a measurement is on, so the timed runs pay one untaken branch.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void Counted(void* p) {
    if (!p) return;
    const long long now = liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}
void Uncounted(void* p) {
    if (p) liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    if (counting.load(std::memory_order_relaxed)) Counted(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    if (counting.load(std::memory_order_relaxed)) Counted(p);
    return p;
}
void* realloc(void* old, size_t size) {
    if (!counting.load(std::memory_order_relaxed)) return __libc_realloc(old, size);
    const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, size);
    if (p || size == 0) liveBytes.fetch_sub(before);  // moved, or freed by a zero size
    Counted(p);
    return p;
}
void free(void* p) {
    if (counting.load(std::memory_order_relaxed)) Uncounted(p);
    __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    if (counting.load(std::memory_order_relaxed)) Counted(p);
    return p;
}
void* memalign(size_t alignment, size_t size) {
    return aligned_alloc(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = aligned_alloc(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif

namespace {

using Clock = std::chrono::steady_clock;
using Veldane::Serialization::Json::JsonParser;
using Veldane::Serialization::Json::JsonWriter;

constexpr double kMiB = 1024.0 * 1024.0;

class Generator {
public:
    explicit Generator(uint32_t seed) : random(seed) {}

    std::string Records(size_t targetBytes) {
        std::string out = "{\"items\":[";
        for (size_t i = 0; out.size() < targetBytes; ++i) {
            if (i) out += ',';
            Item(out, i);
        }
        out += "],\"count\":1}";
        return out;
    }

    // Rows of samples, as a recorded curve or a tuning table holds them.
    std::string Numbers(size_t targetBytes) {
        std::string out = "{\"samples\":[";
        for (size_t i = 0; out.size() < targetBytes; ++i) {
            if (i) out += ',';
            out += '[';
            for (int j = 0; j < 16; ++j) {
                if (j) out += ',';
                Number(out);
            }
            out += ']';
        }
        out += "]}";
        return out;
    }

    // Localized texts: long strings with escapes and non-ASCII text under short keys.
    std::string Strings(size_t targetBytes) {
        std::string out = "{\"strings\":{";
        for (size_t i = 0; out.size() < targetBytes; ++i) {
            if (i) out += ',';
            out += "\"key_" + std::to_string(i) + "\":\"";
            const int n = 8 + Pick(24);
            for (int p = 0; p < n; ++p) out += TextPiece();
            out += '"';
        }
        out += "}}";
        return out;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    const char* TextPiece() {
        static const char* const kPieces[] = {"grass",        "roll",           " ",       "mower",  "\\n",
                                              "\\\"",         "\xC3\xA9",       "\\u00e9", "island", "\\/",
                                              "\xE4\xB8\xAD", "\\ud83d\\ude00", "_",       "42"};
        return kPieces[Pick(14)];
    }

    void Text(std::string& out) {
        out += '"';
        const int n = 1 + Pick(6);
        for (int i = 0; i < n; ++i) out += TextPiece();
        out += '"';
    }

    void Number(std::string& out) {
        switch (Pick(4)) {
            case 0:
                out += std::to_string(Pick(1000));
                break;
            case 1:
                out += '-';
                out += std::to_string(Pick(100000));
                out += '.';
                out += std::to_string(Pick(1000));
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

enum DocumentKind { kRecords1, kRecords18, kNumbers, kStrings };

const std::string& DocumentOf(int kind) {
    static const std::string records1 = Generator(1).Records(1u << 20);
    static const std::string records18 = Generator(18).Records(18u << 20);
    static const std::string numbers = Generator(2).Numbers(4u << 20);
    static const std::string strings = Generator(3).Strings(4u << 20);
    switch (kind) {
        case kRecords1:
            return records1;
        case kRecords18:
            return records18;
        case kNumbers:
            return numbers;
        default:
            return strings;
    }
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Totals {
    double ours = 0, nlohmann = 0, rapidjson = 0, bytes = 0;
};

void Report(benchmark::State& state, const Totals& t) {
    const double oursRate = t.bytes / t.ours / kMiB;
    const double nlohmannRate = t.bytes / t.nlohmann / kMiB;
    state.counters["ours_MiB/s"] = oursRate;
    state.counters["nlohmann_MiB/s"] = nlohmannRate;
    state.counters["vs_nlohmann"] = oursRate / nlohmannRate;
#ifdef MOWER_HAVE_RAPIDJSON
    const double rapidRate = t.bytes / t.rapidjson / kMiB;
    state.counters["rapidjson_MiB/s"] = rapidRate;
    state.counters["vs_rapidjson"] = oursRate / rapidRate;
#endif
}

#ifdef MOWER_HAVE_RAPIDJSON
std::optional<rapidjson::Document> RapidParse(const std::string& text) {
    std::optional<rapidjson::Document> document(std::in_place);
    document->Parse(text.data(), text.size());
    return document;
}
#endif

// One parse of each library per iteration; with `timeFree` the result's destruction is timed too.
// A free leaves work in the allocator (chunks to merge) that the next allocations pay for; so each
// library first parses and frees once untimed, and the timed parse finds only its own leftovers,
// never another library's.
template <typename Parse>
double TimedParse(Parse parse, bool timeFree) {
    {
        auto warm = parse();
        benchmark::DoNotOptimize(&warm);
    }
    const auto start = Clock::now();
    double s = 0;
    {
        auto result = parse();
        benchmark::DoNotOptimize(&result);
        if (!timeFree) s = Seconds(Clock::now() - start);
    }
    if (timeFree) s = Seconds(Clock::now() - start);
    return s;
}

void RunParse(benchmark::State& state, bool timeFree) {
    const std::string& text = DocumentOf(static_cast<int>(state.range(0)));
    Totals t;
    for (auto _ : state) {
        double iteration = 0;
        const double ours = TimedParse([&] { return JsonParser::Parse(text); }, timeFree);
        t.ours += ours;
        iteration += ours;
        const double nlohmann = TimedParse([&] { return nlohmann::json::parse(text); }, timeFree);
        t.nlohmann += nlohmann;
        iteration += nlohmann;
#ifdef MOWER_HAVE_RAPIDJSON
        const double rapid = TimedParse([&] { return RapidParse(text); }, timeFree);
        t.rapidjson += rapid;
        iteration += rapid;
#endif
        t.bytes += static_cast<double>(text.size());
        state.SetIterationTime(iteration);
    }
    Report(state, t);
}

void BM_Parse(benchmark::State& state) {
    RunParse(state, false);
}

void BM_ParseFree(benchmark::State& state) {
    RunParse(state, true);
}

void BM_Write(benchmark::State& state) {
    const std::string& text = DocumentOf(static_cast<int>(state.range(0)));
    const auto document = JsonParser::Parse(text);
    const auto json = nlohmann::json::parse(text);
#ifdef MOWER_HAVE_RAPIDJSON
    const auto rapid = RapidParse(text);
#endif
    Totals t;
    for (auto _ : state) {
        auto start = Clock::now();
        std::string mine = JsonWriter::Write(*document.tree);
        auto middle = Clock::now();
        std::string other = json.dump();
        auto end = Clock::now();
        benchmark::DoNotOptimize(mine.data());
        benchmark::DoNotOptimize(other.data());
        t.ours += Seconds(middle - start);
        t.nlohmann += Seconds(end - middle);
        double iteration = Seconds(end - start);
#ifdef MOWER_HAVE_RAPIDJSON
        auto rapidStart = Clock::now();
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        rapid->Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
        const double s = Seconds(Clock::now() - rapidStart);
        t.rapidjson += s;
        iteration += s;
#endif
        t.bytes += static_cast<double>(text.size());
        state.SetIterationTime(iteration);
    }
    Report(state, t);
}

#if MOWER_COUNT_HEAP
// Peak heap growth, in MB, while `parse` runs and its result is alive.
template <typename Parse>
double PeakMB(Parse parse) {
    liveBytes = 0;
    peakBytes = 0;
    counting = true;
    {
        auto result = parse();
        benchmark::DoNotOptimize(&result);
    }
    counting = false;
    return static_cast<double>(peakBytes.load()) / 1e6;
}
#endif

void BM_Memory(benchmark::State& state) {
    [[maybe_unused]] const std::string& text = DocumentOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
#if MOWER_COUNT_HEAP
        const double ours = PeakMB([&] { return JsonParser::Parse(text); });
        const double theirs = PeakMB([&] { return nlohmann::json::parse(text); });
        state.counters["ours_peak_MB"] = ours;
        state.counters["nlohmann_peak_MB"] = theirs;
        state.counters["peak_vs_nlohmann"] = ours / theirs;
#ifdef MOWER_HAVE_RAPIDJSON
        const double rapid = PeakMB([&] { return RapidParse(text); });
        state.counters["rapidjson_peak_MB"] = rapid;
#endif
        state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
#endif
    }
}

void Documents(benchmark::internal::Benchmark* b) {
    b->ArgName("doc");  // 0, 1: records of 1 and 18 MiB; 2: numbers; 3: strings
    for (int kind : {kRecords1, kRecords18, kNumbers, kStrings}) b->Arg(kind);
}

BENCHMARK(BM_Parse)->Apply(Documents)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFree)->Apply(Documents)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Apply(Documents)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Apply(Documents)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
