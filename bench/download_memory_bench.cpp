// Peak resident memory while a 100 MiB creative downloads from a loopback server, against an
// idle run of the same length: the body goes to its temporary file as it arrives, so the peak
// should not grow with the file. Peaks come from the kernel (VmHWM), reset before each run.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "framework/native/file_download_request.h"

namespace {

constexpr std::size_t kFileBytes = 100u << 20;
constexpr std::size_t kChunk = 256u << 10;

// Kibibytes of the named line of /proc/self/status ("VmHWM", "VmRSS").
double StatusKiB(const std::string& name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1));
    return 0;
}

// Writing 5 to clear_refs resets the peak to the current size (Linux 4.0 and later).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

class Loopback {
public:
    Loopback() {
        server.Get("/creative.mp4", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                kFileBytes, "video/mp4", [](size_t offset, size_t, httplib::DataSink& sink) {
                    static const std::string chunk(kChunk, 'v');
                    return sink.write(chunk.data(), std::min(kChunk, kFileBytes - offset));
                });
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
        std::string pattern = (std::filesystem::temp_directory_path() / "download-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~Loopback() {
        server.stop();
        thread.join();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/creative.mp4"; }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::filesystem::path dir;
};

// Returns how long the download took.
std::chrono::duration<double> Download(Loopback& loopback) {
    const auto start = std::chrono::steady_clock::now();
    Veldane::Web::FileDownloadRequest request(loopback.Url(), (loopback.dir / "creative.mp4").string());
    request.OverwriteIfExists = true;
    auto done = std::make_shared<std::promise<void>>();
    request.Executed = [done] { done->set_value(); };
    request.StartDownload();
    done->get_future().wait();
    return std::chrono::steady_clock::now() - start;
}

void BM_PeakWhileDownloading100MiB(benchmark::State& state) {
    Loopback loopback;
    double peak = 0, base = 0, seconds = 0;
    for (auto _ : state) {
        base = StatusKiB("VmRSS");
        ResetPeak();
        seconds = Download(loopback).count();
        peak = StatusKiB("VmHWM");
    }
    std::error_code ec;
    state.counters["file_MiB"] =
        static_cast<double>(std::filesystem::file_size(loopback.dir / "creative.mp4", ec)) / 1024 / 1024;
    state.counters["peak_MiB"] = peak / 1024;
    state.counters["growth_MiB"] = (peak - base) / 1024;
    state.counters["seconds"] = seconds;
}
BENCHMARK(BM_PeakWhileDownloading100MiB)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same process with the server up and nothing downloading, for as long as a download takes.
void BM_PeakWhileIdle(benchmark::State& state) {
    Loopback loopback;
    double peak = 0, base = 0;
    for (auto _ : state) {
        base = StatusKiB("VmRSS");
        ResetPeak();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        peak = StatusKiB("VmHWM");
    }
    state.counters["peak_MiB"] = peak / 1024;
    state.counters["growth_MiB"] = (peak - base) / 1024;
}
BENCHMARK(BM_PeakWhileIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
