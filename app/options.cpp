#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

namespace app {

namespace {
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

std::string Usage() {
    return "Usage: mower [options]\n"
           "  --headless            run without a window\n"
           "  --frames N            stop after N frames\n"
           "  --data-dir DIR        preferences, caches and logs (default: " +
           DefaultDataDir().string() +
           ")\n"
           "  --seed N              seed of the random generator\n"
           "  --screenshot FILE     write a PNG of the last frame (needs --frames)\n"
           "  --remote-config FILE remote configuration values (a JSON object of key to text)\n"
           "  --input FILE          replay timed touches: one line per event,\n"
           "                        'seconds finger phase x y' (phase began, moved, stationary\n"
           "                        or ended; x, y in pixels of the 1080x1920 screen, from the top)\n"
           "  --dt SECONDS          frame time of headless runs (default 1/60)\n"
           "  --start-time ISO8601  the device clock at launch of headless runs (default: now)\n"
           "  --content-dir DIR     authored content (default: the built-in content)\n"
           "  --help                this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    auto value = [&](size_t& i, const std::string& name) -> const std::string* {
        if (i + 1 >= args.size()) {
            result.error = name + " needs a value";
            return nullptr;
        }
        return &args[++i];
    };
    for (size_t i = 0; i < args.size() && result.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            if (auto v = value(i, a)) {
                int64_t n = 0;
                if (!ParseNumber(*v, n) || n < 0)
                    result.error = "--frames takes a whole number of frames, not '" + *v + "'";
                else
                    o.frames = n;
            }
        } else if (a == "--data-dir") {
            if (auto v = value(i, a)) {
                if (v->empty())
                    result.error = "--data-dir needs a directory";
                else
                    o.dataDir = *v;
            }
        } else if (a == "--content-dir") {
            if (auto v = value(i, a)) o.contentDir = *v;
        } else if (a == "--seed") {
            if (auto v = value(i, a)) {
                if (!ParseNumber(*v, o.seed))
                    result.error = "--seed takes a whole number, not '" + *v + "'";
                else
                    o.seedGiven = true;
            }
        } else if (a == "--screenshot") {
            if (auto v = value(i, a)) {
                if (v->empty())
                    result.error = "--screenshot needs a file name";
                else
                    o.screenshotFile = *v;
            }
        } else if (a == "--remote-config") {
            if (auto v = value(i, a)) {
                if (v->empty())
                    result.error = "--remote-config needs a file name";
                else
                    o.remoteConfigFile = *v;
            }
        } else if (a == "--input") {
            if (auto v = value(i, a)) o.inputFile = *v;
        } else if (a == "--dt") {
            if (auto v = value(i, a)) {
                char* end = nullptr;
                double dt = std::strtod(v->c_str(), &end);
                if (end == v->c_str() || *end != '\0' || !(dt > 0.0) || dt > 1.0)
                    result.error = "--dt takes seconds between 0 and 1, not '" + *v + "'";
                else
                    o.dt = dt;
            }
        } else if (a == "--start-time") {
            if (auto v = value(i, a)) {
                o.startTime = ParseIsoTime(*v);
                if (!o.startTime) result.error = "--start-time takes an ISO 8601 time, not '" + *v + "'";
            }
        } else {
            result.error = "unknown option '" + a + "'";
        }
    }
    if (result.error.empty() && !o.screenshotFile.empty() && (!o.frames || *o.frames == 0))
        result.error = "--screenshot needs --frames N (N of at least 1): the PNG is of frame N";
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    return result;
}

std::string CheckOptionFiles(const Options& options) {
    if (!options.inputFile.empty()) {
        std::error_code ec;
        const auto status = std::filesystem::status(options.inputFile, ec);
        if (ec || !std::filesystem::exists(status))
            return "--input " + options.inputFile.string() + ": no such file";
        if (!std::filesystem::is_regular_file(status))
            return "--input " + options.inputFile.string() + ": not a regular file";
        std::ifstream in(options.inputFile);
        if (!in) return "--input " + options.inputFile.string() + ": cannot be read";
    }
    return {};
}

std::optional<std::chrono::system_clock::time_point> ParseIsoTime(const std::string& text) {
    // YYYY-MM-DD[(T| )hh:mm[:ss[.fraction]]][Z|(+|-)hh[:]mm]
    size_t i = 0;
    auto digits = [&](size_t count, int& out) {
        if (i + count > text.size()) return false;
        out = 0;
        for (size_t k = 0; k < count; ++k) {
            char c = text[i + k];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        i += count;
        return true;
    };
    auto expect = [&](char c) {
        if (i < text.size() && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    std::tm tm{};
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!digits(4, year) || !expect('-') || !digits(2, month) || !expect('-') || !digits(2, day))
        return std::nullopt;
    long long nanos = 0;
    if (i < text.size() && (text[i] == 'T' || text[i] == ' ')) {
        ++i;
        if (!digits(2, hour) || !expect(':') || !digits(2, minute)) return std::nullopt;
        if (expect(':')) {
            if (!digits(2, second)) return std::nullopt;
            if (expect('.')) {
                size_t start = i;
                while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 9)
                    nanos = nanos * 10 + (text[i++] - '0');
                if (i == start) return std::nullopt;
                for (size_t k = i - start; k < 9; ++k) nanos *= 10;
            }
        }
    }
    bool zoned = false;
    int offsetSeconds = 0;
    if (expect('Z')) {
        zoned = true;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        int sign = text[i++] == '-' ? -1 : 1;
        int oh, om;
        if (!digits(2, oh)) return std::nullopt;
        expect(':');
        if (!digits(2, om) || oh > 23 || om > 59) return std::nullopt;
        zoned = true;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    }
    if (i != text.size()) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    // mktime and timegm would carry 2026-02-30 into March; a date that does not exist is refused.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    std::time_t seconds;
    if (zoned) {
        seconds = timegm(&tm) - offsetSeconds;
    } else {
        tm.tm_isdst = -1;
        seconds = std::mktime(&tm);
        if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(seconds) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(nanos));
}

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "mower";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "mower";
    return std::filesystem::temp_directory_path() / "mower";
}

}  // namespace app
