/*
 * Builds immutable, shared clips of interleaved float samples, mono or stereo, from WAV data or
 * from samples made in code. LoadWav reads a whole file and DecodeWav takes bytes in memory; both
 * pass through Decode, which walks the chunks, checks the format and converts the samples. Create
 * applies matching checks to ready-made samples. Each rejected input logs one error and gives a
 * null pointer, so callers must test the result.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/debug.h"

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// WAV numbers are little-endian, and building them byte by byte works on any host and at any
// alignment: 0x44, 0xAC gives 0xAC44, or 44100.
std::uint16_t ReadU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would not
// fit a signed int when shifted by 24.
std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

AudioClipPtr Fail(std::string_view name, std::string_view reason) {
    Debug::LogError("AudioClip: " + std::string(name) + ": " + std::string(reason));
    return nullptr;
}

struct Format {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
};

}  // namespace

AudioClip::AudioClip(Token, std::string name, std::vector<float> samples, int channels, int sampleRate)
    : name(std::move(name)), samples(std::move(samples)), channels(channels), sampleRate(sampleRate) {}

AudioClipPtr AudioClip::Create(std::string name, std::vector<float> samples, int channels, int sampleRate) {
    if (channels < 1 || channels > kMaxChannels)
        return Fail(name, "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)");
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
        return Fail(name, "sample rate " + std::to_string(sampleRate) + " is out of range");
    if (samples.empty()) return Fail(name, "no samples");
    // Five samples in stereo, for example, would leave half a frame at the end.
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        return Fail(name, "the sample count is not a whole number of frames");
    // A single NaN or infinity would spoil every sum it is mixed into, so such samples become
    // silence.
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0.f;
    return std::make_shared<const AudioClip>(Token{}, std::move(name), std::move(samples), channels,
                                             sampleRate);
}

AudioClipPtr AudioClip::LoadWav(const std::filesystem::path& path) {
    const std::string label = path.string();
    std::error_code ec;
    // The error_code form reports a missing file through ec instead of throwing. The size is
    // known, and its limit checked, before any memory is reserved.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Fail(label, "cannot be read (" + ec.message() + ")");
    if (size > kMaxWavBytes) return Fail(label, "is larger than " + std::to_string(kMaxWavBytes) + " bytes");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(label, "cannot be opened");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Catches a file that became shorter after its size was taken.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return Fail(label, "could not be read in full");
    // Errors show the full path, while the clip is named by the stem: "sfx/step.wav" gives "step".
    return Decode(label, path.stem().string(), bytes);
}

AudioClipPtr AudioClip::DecodeWav(std::string name, std::string_view bytes) {
    // The copy keeps the text for error messages alive, because name itself is moved into the
    // clip.
    const std::string label = name;
    return Decode(label, std::move(name), bytes);
}

AudioClipPtr AudioClip::Decode(std::string_view name, std::string clipName, std::string_view bytes) {
    if (bytes.size() > kMaxWavBytes)
        return Fail(name, "is larger than " + std::to_string(kMaxWavBytes) + " bytes");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return Fail(name, "not a RIFF WAVE file");

    // The RIFF length in the header is often wrong in the wild; the chunks are checked against
    // the bytes actually there instead.
    bool haveFormat = false;
    Format format;
    const unsigned char* samples = nullptr;
    std::size_t sampleBytes = 0;
    std::size_t pos = 12;
    // Stops once both chunks are found, in either order, so later chunks are not examined. The
    // first condition guarantees a full 8-byte chunk header to read.
    while (pos + 8 <= size && !(haveFormat && samples)) {
        const std::string_view id = bytes.substr(pos, 4);
        const std::size_t chunkSize = ReadU32(data + pos + 4);
        const std::size_t body = pos + 8;
        // Comparing with the bytes left, rather than adding chunkSize to body, cannot overflow;
        // body is at most size here.
        if (chunkSize > size - body) {
            if (id == "data") return Fail(name, "the data chunk is truncated");
            return Fail(name, "chunk '" + std::string(id) + "' runs past the end of the file");
        }
        if (id == "fmt " && !haveFormat) {
            if (chunkSize < 16) return Fail(name, "the format chunk is too short");
            const unsigned char* f = data + body;
            format.tag = ReadU16(f);
            format.channels = ReadU16(f + 2);
            format.sampleRate = ReadU32(f + 4);
            format.blockAlign = ReadU16(f + 12);
            format.bits = ReadU16(f + 14);
            // The extensible tag only says that the real one lies further on, so it is replaced
            // here and the encoding checks below see plain PCM or float.
            if (format.tag == kFormatExtensible) {
                // The sub-format GUID starts with the plain format tag.
                if (chunkSize < 40) return Fail(name, "the extensible format chunk is too short");
                format.tag = ReadU16(f + 24);
            }
            haveFormat = true;
        } else if (id == "data" && !samples) {
            samples = data + body;
            sampleBytes = chunkSize;
        }
        // A 5-byte chunk at 12 has its body at 20, so the next header is at 26. If the final
        // padding byte is absent, pos lands one past the end and the loop stops.
        pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) return Fail(name, "has no format chunk");
    if (!samples) return Fail(name, "has no data chunk");

    const bool pcm16 = format.tag == kFormatPcm && format.bits == 16;
    const bool float32 = format.tag == kFormatFloat && format.bits == 32;
    if (!pcm16 && !float32)
        return Fail(name, "unsupported encoding (format " + std::to_string(format.tag) + ", " +
                              std::to_string(format.bits) + " bits): PCM 16-bit or float 32-bit only");
    if (format.channels < 1 || format.channels > kMaxChannels)
        return Fail(name, "unsupported channel count " + std::to_string(format.channels));
    if (format.sampleRate < static_cast<std::uint32_t>(kMinSampleRate) ||
        format.sampleRate > static_cast<std::uint32_t>(kMaxSampleRate))
        return Fail(name, "sample rate " + std::to_string(format.sampleRate) + " is out of range");
    const std::size_t bytesPerSample = format.bits / 8u;
    // 16-bit stereo must give 2 * 2 = 4 bytes per frame. With channels and bits already checked,
    // this also makes blockAlign nonzero for the remainder taken below.
    if (format.blockAlign != format.channels * bytesPerSample)
        return Fail(name, "inconsistent block alignment");
    if (sampleBytes == 0) return Fail(name, "no samples");
    if (sampleBytes % format.blockAlign != 0) return Fail(name, "the data chunk ends inside a frame");

    std::vector<float> out(sampleBytes / bytesPerSample);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char* s = samples + i * bytesPerSample;
        if (pcm16) {
            // The signed cast restores negative values: 0x8000 reads as 32768, becomes -32768 and
            // scales to -1. The largest value, 32767, stays just under 1.
            out[i] = static_cast<float>(static_cast<std::int16_t>(ReadU16(s))) / 32768.f;
        } else {
            const std::uint32_t bits = ReadU32(s);
            float value;
            static_assert(sizeof value == sizeof bits);
            // Copies the bit pattern into the float; a cast would convert the integer's value
            // instead.
            std::memcpy(&value, &bits, sizeof value);
            out[i] = value;
        }
    }
    for (float& s : out)
        if (!std::isfinite(s)) s = 0.f;
    return std::make_shared<const AudioClip>(Token{}, std::move(clipName), std::move(out), format.channels,
                                             static_cast<int>(format.sampleRate));
}

}  // namespace engine
