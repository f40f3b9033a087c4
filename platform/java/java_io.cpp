/*
 * Opens files from the streaming assets folder through Java-style URLs and reads them by byte,
 * block or line. Opening a URL maps its text to a file and loads that whole file into a stream; an
 * InputStreamReader can wrap the stream and a BufferedReader can wrap the reader, each forwarding
 * single-byte reads to the object beneath. Closing a wrapper passes down the same chain to the
 * stream, after which reads raise. The read position lives in the stream, so everything wrapped
 * around one stream shares it.
 */
#include "platform/java/java_io.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "engine/core/application.h"

namespace platform::java {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJarPrefix = "jar:file://";
constexpr std::string_view kAssetsMarker = "!/assets/";

[[noreturn]] void NotFound(const std::string& what) {
    throw JavaException("java.io.FileNotFoundException: " + what);
}

// Two paths count as this app's package: the data path itself and base.apk beside it. With a data
// path of /a/b, both /a/b and /a/base.apk match. The comparison is on normalised text and does not
// touch the disk.
bool IsPackage(const fs::path& package) {
    const fs::path data = engine::Application::DataPath().lexically_normal();
    const fs::path normal = package.lexically_normal();
    return normal == data || normal == data.parent_path() / "base.apk";
}

// Splits the URL into prefix, package, marker and asset path. With /data/app/base.apk as the
// package, the marker sits at 11 + 18 = 29 and the asset path starts at 29 + 9 = 38. The prefix
// contains no '!', so the marker cannot be found inside it and the length passed to substr does
// not wrap.
fs::path AssetFile(const std::string& url) {
    if (!url.starts_with(kJarPrefix)) throw JavaException("java.io.IOException: unsupported URL: " + url);
    const size_t marker = url.find(kAssetsMarker);
    if (marker == std::string::npos) NotFound(url);
    const fs::path package(url.substr(kJarPrefix.size(), marker - kJarPrefix.size()));
    if (!IsPackage(package)) NotFound(url);
    // Normalising first folds inner steps, so a/../b becomes b, while a/../../x becomes ../x and
    // is refused. An absolute path must be refused too, since joining it with / would discard the
    // assets folder.
    const fs::path inner = fs::path(url.substr(marker + kAssetsMarker.size())).lexically_normal();
    if (inner.empty() || inner.is_absolute() || *inner.begin() == "..")
        throw JavaException("java.lang.SecurityException: path leaves the package assets: " + url);
    for (const auto& part : inner)
        if (part == "..")
            throw JavaException("java.lang.SecurityException: path leaves the package assets: " + url);
    return engine::Application::StreamingAssetsPath() / inner;
}

// position never passes bytes.size(), which keeps the unsigned subtraction in the handlers from
// wrapping. CheckOpen reads closed, so call it with the mutex held.
struct Stream {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    size_t position = 0;
    bool closed = false;

    void CheckOpen() const {
        if (closed) throw JavaException("java.io.IOException: Stream closed");
    }
};

JavaObject NewInputStream(std::vector<uint8_t> bytes) {
    auto stream = std::make_shared<Stream>();
    stream->bytes = std::move(bytes);
    std::map<std::string, JavaMethod> methods;
    methods["available"] = [stream](JavaArgs&) -> JavaValue {
        std::lock_guard lock(stream->mutex);
        stream->CheckOpen();
        // Clamped because a Java int cannot report more than INT32_MAX bytes.
        return static_cast<int32_t>(std::min<size_t>(stream->bytes.size() - stream->position, INT32_MAX));
    };
    methods["read"] = [stream](JavaArgs& args) -> JavaValue {
        std::lock_guard lock(stream->mutex);
        stream->CheckOpen();
        const size_t left = stream->bytes.size() - stream->position;
        // Bytes are unsigned, so a single read gives 0 to 255 and -1 can only mean the end.
        if (args.empty()) return left == 0 ? int32_t{-1} : int32_t{stream->bytes[stream->position++]};
        const JavaBytes& buffer = args[0].AsBytes();
        if (!buffer) throw JavaException("java.lang.NullPointerException: read into a null array");
        // An empty buffer answers 0 even at the end of the data, so this test has to come before
        // the one that gives -1.
        if (buffer->empty()) return int32_t{0};
        if (left == 0) return int32_t{-1};
        // A read may fill only part of the buffer: with 10 bytes left and a buffer of 4,
        // successive reads return 4, 4, 2 and then -1.
        const size_t count = std::min(left, buffer->size());
        std::copy_n(stream->bytes.begin() + static_cast<std::ptrdiff_t>(stream->position), count,
                    buffer->begin());
        stream->position += count;
        return static_cast<int32_t>(count);
    };
    methods["close"] = [stream](JavaArgs&) -> JavaValue {
        std::lock_guard lock(stream->mutex);
        // Closing twice is allowed, as there is no CheckOpen here.
        stream->closed = true;
        return {};
    };
    return JavaObject("java.io.InputStream", std::move(methods));
}

JavaObject NewUrl(JavaArgs& args) {
    if (args.size() != 1)
        throw JavaException("java.lang.IllegalArgumentException: URL(String) takes one text");
    const std::string text = args[0].AsString();
    // Only the presence of a protocol is checked here; an unsupported one is accepted now and
    // raises when openStream is called.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        throw JavaException("java.net.MalformedURLException: no protocol: " + text);
    std::map<std::string, JavaMethod> methods;
    methods["toString"] = [text](JavaArgs&) -> JavaValue { return text; };
    methods["openStream"] = [text](JavaArgs&) -> JavaValue {
        const fs::path file = AssetFile(text);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) NotFound(text);
        std::ifstream in(file, std::ios::binary);
        if (!in) NotFound(text);
        // The file is read whole, so each openStream call gives an independent stream that starts
        // at 0 and no longer needs the file.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return NewInputStream(std::move(bytes));
    };
    return JavaObject("java.net.URL", std::move(methods));
}

JavaObject SourceArgument(JavaArgs& args, const char* what) {
    if (args.empty()) throw JavaException(std::string("java.lang.IllegalArgumentException: ") + what);
    const JavaObject& source = args[0].AsObject();
    if (source.IsNull()) throw JavaException(std::string("java.lang.NullPointerException: ") + what);
    return source;
}

// Bytes pass through unchanged: UTF-8 decoded to Java text and encoded back is the same bytes.
JavaObject NewInputStreamReader(JavaArgs& args) {
    JavaObject stream = SourceArgument(args, "InputStreamReader needs an input stream");
    std::map<std::string, JavaMethod> methods;
    // read without arguments returns one byte, or -1 at the end, and readLine depends on that.
    methods["read"] = [stream](JavaArgs&) -> JavaValue { return stream.Call("read"); };
    methods["close"] = [stream](JavaArgs&) -> JavaValue { return stream.Call("close"); };
    return JavaObject("java.io.InputStreamReader", std::move(methods));
}

struct LineState {
    std::mutex mutex;
    // Set when a line ended at '\r', so that a '\n' arriving first in the next call is taken as
    // the rest of the same line end.
    bool pendingCarriageReturn = false;
};

JavaObject NewBufferedReader(JavaArgs& args) {
    JavaObject reader = SourceArgument(args, "BufferedReader needs a reader");
    auto state = std::make_shared<LineState>();
    std::map<std::string, JavaMethod> methods;
    // A line ends at "\n", "\r" or "\r\n"; null once nothing is left.
    methods["readLine"] = [reader, state](JavaArgs&) -> JavaValue {
        // Held for the whole line, so that two threads using this reader cannot each take part of
        // one line.
        std::lock_guard lock(state->mutex);
        std::string line;
        bool any = false;
        for (;;) {
            // For the text "a\r\nb" the first call returns "a" at '\r'; the second drops the '\n',
            // reads b and returns "b" when -1 arrives; the third returns null.
            const int32_t c = reader.Call("read").AsInt();
            if (c < 0) break;
            if (state->pendingCarriageReturn) {
                state->pendingCarriageReturn = false;
                if (c == '\n') continue;
            }
            // Set after the skipped '\n' but before the line-end tests: "a\r\n" yields "a" and
            // then null, while a bare "\n" still counts as an empty line.
            any = true;
            if (c == '\n') return line;
            if (c == '\r') {
                state->pendingCarriageReturn = true;
                return line;
            }
            line += static_cast<char>(c);
        }
        if (!any) return {};
        return line;
    };
    methods["close"] = [reader](JavaArgs&) -> JavaValue { return reader.Call("close"); };
    return JavaObject("java.io.BufferedReader", std::move(methods));
}

}  // namespace

std::vector<JavaClassDefinition> IoClasses() {
    std::vector<JavaClassDefinition> classes;
    classes.push_back({"java.net.URL", &NewUrl, {}, {}});
    // Registered by name but without a constructor: instances come from openStream, and NewObject
    // raises.
    classes.push_back({"java.io.InputStream", {}, {}, {}});
    classes.push_back({"java.io.InputStreamReader", &NewInputStreamReader, {}, {}});
    classes.push_back({"java.io.BufferedReader", &NewBufferedReader, {}, {}});
    return classes;
}

}  // namespace platform::java
