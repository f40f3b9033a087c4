#pragma once
// A decoded sound: float samples in [-1, 1], interleaved when stereo. A clip never changes once
// made and is shared (AudioClipPtr) by sources, the clip library and the mixer's voices, so it
// stays alive while any voice still plays it, whoever dropped it first.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
    struct Token {};

public:
    // The mixer is 2D stereo: mono and stereo clips are all it needs.
    static constexpr int kMaxChannels = 2;
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 384000;
    // Sounds are short effects and loops; anything larger is a mistake or a hostile file.
    static constexpr std::size_t kMaxWavBytes = 64u << 20;

    // Null (and a logged error) when channels are not 1 or 2, the rate is out of range, or the
    // samples are empty or not whole frames. Non-finite samples become silence.
    static AudioClipPtr Create(std::string name, std::vector<float> samples, int channels, int sampleRate);
    // PCM 16-bit or float 32-bit WAV (plain or extensible header), mono or stereo; the clip is
    // named after the file's stem. Null (and a logged error) for anything else, including a
    // bad header or a data chunk cut short.
    static AudioClipPtr LoadWav(const std::filesystem::path& path);
    // The same from bytes in memory; `name` labels the clip and the error messages.
    static AudioClipPtr DecodeWav(std::string name, std::string_view bytes);

    AudioClip(Token, std::string name, std::vector<float> samples, int channels, int sampleRate);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    const std::vector<float>& Samples() const { return samples; }
    // Samples per channel.
    std::size_t FrameCount() const { return samples.size() / static_cast<std::size_t>(channels); }
    double Length() const { return static_cast<double>(FrameCount()) / sampleRate; }

private:
    // `label` names the source in errors (a path); `clipName` is what the clip is called.
    static AudioClipPtr Decode(std::string_view label, std::string clipName, std::string_view bytes);

    std::string name;
    std::vector<float> samples;
    int channels;
    int sampleRate;
};

}  // namespace engine
