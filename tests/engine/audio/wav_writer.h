/*
 * Assembles WAV byte strings in memory: Wav wraps a format chunk, optional extra chunks and sample
 * data in a RIFF container, while Pcm16 and Float32 turn samples into that data. Fields go through
 * PutU16 and PutU32, which emit the low byte first on any host. The spec is not compared with the
 * data, so a test can make the two disagree.
 */
#pragma once
// Builds WAV bytes for tests: a well-formed header around the given samples, with knobs to
// break it the ways real files break.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace engine::testing {

struct WavSpec {
    std::uint16_t format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    std::uint16_t subFormat = 1;
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 8000;
    std::uint16_t bits = 16;
    int blockAlign = -1;  // -1: channels * bits / 8
};

inline void PutU16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
inline void PutU32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string Chunk(const std::string& id, const std::string& body) {
    std::string s = id;
    // The size leaves out the pad byte that keeps chunks on even offsets: a 3-byte body is stored
    // as size 3 followed by 4 bytes.
    PutU32(s, static_cast<std::uint32_t>(body.size()));
    s += body;
    if (body.size() % 2) s.push_back('\0');
    return s;
}

inline std::string FormatChunk(const WavSpec& shape) {
    std::string f;
    const std::uint16_t align = shape.blockAlign >= 0 ? static_cast<std::uint16_t>(shape.blockAlign)
                                                      : shape.channels * shape.bits / 8;
    PutU16(f, shape.format);
    PutU16(f, shape.channels);
    PutU32(f, shape.sampleRate);
    PutU32(f, shape.sampleRate * align);
    PutU16(f, align);
    PutU16(f, shape.bits);
    if (shape.format == 0xFFFE) {
        // 22 bytes follow this count: 2 + 4 + 2 + 14, making the chunk body 40 bytes in all.
        PutU16(f, 22);
        PutU16(f, shape.bits);
        PutU32(f, 0);
        PutU16(f, shape.subFormat);
        // The length is given because the literal begins with a zero byte; without it the string
        // would come out empty.
        f += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return Chunk("fmt ", f);
}

// `before` holds chunks placed between "fmt " and "data".
inline std::string Wav(const WavSpec& shape, const std::string& data, const std::string& before = {}) {
    std::string body = "WAVE" + FormatChunk(shape) + before + Chunk("data", data);
    std::string s = "RIFF";
    // Counts from "WAVE" on, without the 8 bytes of "RIFF" and the size itself.
    PutU32(s, static_cast<std::uint32_t>(body.size()));
    return s + body;
}

inline std::string Pcm16(const std::vector<std::int16_t>& samples) {
    std::string s;
    for (std::int16_t v : samples) PutU16(s, static_cast<std::uint16_t>(v));
    return s;
}

inline std::string Float32(const std::vector<float>& samples) {
    std::string s;
    for (float v : samples) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        PutU32(s, bits);
    }
    return s;
}

}  // namespace engine::testing
