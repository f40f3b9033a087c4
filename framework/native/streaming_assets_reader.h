#pragma once
// Reads files inside the application package through the platform's Java bridge, the way the
// phone offers them, and installs that reader into FileUtility.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Veldane::Utility {

// Bytes through java.net.URL openStream, available and read; nothing when the address does not
// open, also after retrying it with the package file named "base".
std::optional<std::vector<uint8_t>> ReadStreamingAssetBytes(const std::string& url);
// Text line by line through InputStreamReader and BufferedReader, each line followed by "\n";
// the same "base" retry.
std::optional<std::string> ReadStreamingAssetText(const std::string& url);

void InstallStreamingAssetsReader();

}  // namespace Veldane::Utility
