/*
 * Reads package files by driving Java stream objects over the bridge, as bytes or as text. Both
 * public readers go through WithBaseRetry, which calls the matching read function once or twice
 * and turns Java exceptions into an empty result. InstallStreamingAssetsReader gives FileUtility
 * the byte reader.
 */
#include "framework/native/streaming_assets_reader.h"

#include <functional>

#include "engine/core/debug.h"
#include "framework/utilities/file_utility.h"
#include "platform/java/java_bridge.h"

namespace Veldane::Utility {

namespace {

using platform::java::JavaBridge;
using platform::java::JavaException;
using platform::java::JavaObject;

template <typename T>
std::optional<T> WithBaseRetry(const std::string& url, const std::function<T(const std::string&)>& read) {
    try {
        return read(url);
    } catch (const JavaException&) {
        // Installed packages are named "base"; the address built from the data path may not be.
    }
    // Without a different address to try, the first failure ends the read with no log entry.
    auto base = FileUtility::WithBasePackageName(url);
    if (!base || *base == url) return std::nullopt;
    try {
        return read(*base);
    } catch (const JavaException& e) {
        engine::Debug::LogWarning(std::string("Streaming asset not readable: ") + e.what());
        return std::nullopt;
    }
}

JavaObject Open(const std::string& url) {
    return JavaBridge::NewObject("java.net.URL", {url}).Call("openStream").AsObject();
}

std::vector<uint8_t> ReadBytes(const std::string& url) {
    JavaObject stream = Open(url);
    std::vector<uint8_t> bytes;
    for (;;) {
        const int32_t available = stream.Call("available").AsInt();
        // Java's available() may be 0 before the end of the stream. The buffer then still has one
        // byte, because a Java read into an empty array returns 0, which the check below would
        // take for the end.
        auto buffer =
            std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(available > 0 ? available : 1));
        const int32_t read = stream.Call("read", {buffer}).AsInt();
        if (read <= 0) break;
        bytes.insert(bytes.end(), buffer->begin(), buffer->begin() + read);
    }
    stream.Call("close");
    return bytes;
}

std::string ReadText(const std::string& url) {
    JavaObject reader = JavaBridge::NewObject(
        "java.io.BufferedReader", {JavaBridge::NewObject("java.io.InputStreamReader", {Open(url)})});
    std::string text;
    for (;;) {
        const platform::java::JavaValue line = reader.Call("readLine");
        if (line.IsNull()) break;
        // Java's readLine strips the line ending, so "a\r\nb" becomes "a\nb\n": endings are made
        // uniform and the last line gains one.
        text += line.AsString();
        text += '\n';
    }
    reader.Call("close");
    return text;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadStreamingAssetBytes(const std::string& url) {
    return WithBaseRetry<std::vector<uint8_t>>(url, &ReadBytes);
}

std::optional<std::string> ReadStreamingAssetText(const std::string& url) {
    return WithBaseRetry<std::string>(url, &ReadText);
}

void InstallStreamingAssetsReader() {
    FileUtility::SetStreamingAssetsReader(&ReadStreamingAssetBytes);
}

}  // namespace Veldane::Utility
