/*
 * Checks how clips are made from samples in memory, from WAV bytes and from files, and how the
 * AudioClips library finds and keeps them by name. Inputs are built with the WAV writer helpers
 * and, for the corrupt cases, damaged by hand. A refused clip must be null and leave exactly one
 * error, so those loops open a new LogCapture on each pass to count from zero. The library and the
 * content path are global, so the library tests set both up and put them back around each test.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio_clips.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "tests/support/temp_dir.h"
#include "wav_writer.h"

namespace engine {
namespace {

using testing::Chunk;
using testing::Float32;
using testing::Pcm16;
using testing::Wav;
using testing::WavSpec;

TEST(AudioClipCreate, KeepsSamplesAndComputesLength) {
    // Samples are interleaved, so 8000 of them in two channels are 4000 frames, and at 2000 frames
    // a second that is 2 s.
    auto clip = AudioClip::Create("beep", std::vector<float>(8000, 0.25f), 2, 2000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "beep");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 2000);
    EXPECT_EQ(clip->FrameCount(), 4000u);
    EXPECT_DOUBLE_EQ(clip->Length(), 2.0);
}

// NaN and infinity are replaced by 0 one by one. The clip is not refused, and its sample count and
// the samples around them stay as they were.
TEST(AudioClipCreate, NonFiniteSamplesBecomeSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto clip = AudioClip::Create("noisy", {0.5f, nan, -inf, -0.5f}, 1, 1000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, 0.f, 0.f, -0.5f}));
}

// Every row breaks one rule. In the last, three samples cannot be divided into stereo frames of
// two.
TEST(AudioClipCreate, RejectsWhatTheMixerCannotPlay) {
    struct Case {
        const char* what;
        std::vector<float> samples;
        int channels;
        int rate;
    };
    const Case cases[] = {
        {"no channels", {0.f, 0.f}, 0, 8000}, {"three channels", {0.f, 0.f, 0.f}, 3, 8000},
        {"zero rate", {0.f}, 1, 0},           {"absurd rate", {0.f}, 1, 10'000'000},
        {"no samples", {}, 1, 8000},          {"half a stereo frame", {0.f, 0.f, 0.f}, 2, 8000},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(AudioClip::Create("bad", c.samples, c.channels, c.rate)) << c.what;
        EXPECT_EQ(log.Count(LogType::Error), 1) << c.what;
    }
}

TEST(AudioClipWav, LoadsGenerated16BitFile) {
    testing::TempDir dir;
    // An empty spec gives a mono 16-bit file at 8000 Hz, as the checks on the clip show.
    const auto file = dir.Write("blip.wav", Wav({}, Pcm16({0, 16384, -32768, 32767, -16384})));
    auto clip = AudioClip::LoadWav(file);
    ASSERT_TRUE(clip);
    // The clip takes its name from the file, without folder or extension.
    EXPECT_EQ(clip->Name(), "blip");
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->SampleRate(), 8000);
    ASSERT_EQ(clip->FrameCount(), 5u);
    EXPECT_DOUBLE_EQ(clip->Length(), 5.0 / 8000.0);
    EXPECT_FLOAT_EQ(clip->Samples()[0], 0.f);
    // 16-bit samples are divided by 32768: 16384 gives 0.5 and -32768 exactly -1. The largest,
    // 32767, falls just short of 1, hence the tolerance on that one.
    EXPECT_FLOAT_EQ(clip->Samples()[1], 0.5f);
    EXPECT_FLOAT_EQ(clip->Samples()[2], -1.f);
    EXPECT_NEAR(clip->Samples()[3], 1.f, 1e-4);
    EXPECT_FLOAT_EQ(clip->Samples()[4], -0.5f);
}

TEST(AudioClipWav, DecodesFloatStereoExtensibleAndSkipsOtherChunks) {
    struct Case {
        const char* what;
        WavSpec shape;
        std::string data;
        int channels;
        std::vector<float> expected;
        // Last and with a default, so that rows without an extra chunk can leave it out. Its bytes
        // are placed ahead of the data chunk.
        std::string before = {};
    };
    WavSpec floatStereo{.format = 3, .channels = 2, .sampleRate = 44100, .bits = 32};
    // In the extensible format the format field only says that the real encoding, PCM or float, is
    // given in the sub-format.
    WavSpec extensible16{.format = 0xFFFE, .subFormat = 1, .channels = 2, .bits = 16};
    WavSpec extensibleFloat{.format = 0xFFFE, .subFormat = 3, .channels = 1, .bits = 32};
    const Case cases[] = {
        {"float stereo", floatStereo, Float32({0.25f, -0.75f, 1.f, 0.f}), 2, {0.25f, -0.75f, 1.f, 0.f}},
        {"extensible PCM", extensible16, Pcm16({16384, -16384}), 2, {0.5f, -0.5f}},
        {"extensible float", extensibleFloat, Float32({0.125f}), 1, {0.125f}},
        // An odd-sized chunk before the data: its pad byte must be skipped too.
        {"odd chunk", {}, Pcm16({-8192}), 1, {-0.25f}, Chunk("LIST", "abc")},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto clip = AudioClip::DecodeWav(c.what, Wav(c.shape, c.data, c.before));
        ASSERT_TRUE(clip) << c.what;
        EXPECT_EQ(clip->Channels(), c.channels) << c.what;
        // Exact comparison works because every expected value is a binary fraction, such as -8192
        // / 32768 = -0.25.
        EXPECT_EQ(clip->Samples(), c.expected) << c.what;
        EXPECT_EQ(log.Count(LogType::Error), 0) << c.what;
    }
}

TEST(AudioClipWav, RejectsCorruptFilesWithOneLoggedError) {
    const std::string good = Wav({}, Pcm16({1, 2, 3, 4}));
    // The header still announces 8 bytes of samples, but only 5 are left.
    std::string truncatedData = good.substr(0, good.size() - 3);
    std::string overlongChunk = good;
    // Offset 16 follows the 12-byte RIFF header and the four letters of the chunk name, so it is
    // the low byte of the little-endian size. The chunk now claims 127 bytes in a file of 52.
    overlongChunk[16] = '\x7F';  // the format chunk claims more bytes than the file holds
    std::string noFormat = "RIFF";
    // The overall size is left at 0. The expected reason is still the missing chunk, so the
    // decoder must reach the chunks in spite of that field.
    testing::PutU32(noFormat, 0);
    noFormat += "WAVE" + Chunk("data", Pcm16({1}));
    std::string noData = "RIFF";
    testing::PutU32(noData, 0);
    noData += "WAVE" + testing::FormatChunk({});
    std::string shortFormat = "RIFF";
    testing::PutU32(shortFormat, 0);
    shortFormat += "WAVE" + Chunk("fmt ", "\x01\x00\x01\x00") + Chunk("data", Pcm16({1}));

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Each row expects a specific reason, so a file refused for a different defect than the
    // intended one fails the test. The cut at 40 bytes falls inside the header of the data chunk,
    // which starts at 36, so that chunk counts as absent.
    const Case cases[] = {
        {"empty", "", "not a RIFF WAVE file"},
        {"text", "this is not a sound at all", "not a RIFF WAVE file"},
        {"header only", good.substr(0, 12), "has no format chunk"},
        {"cut inside a chunk header", good.substr(0, 40), "has no data chunk"},
        {"truncated data", truncatedData, "the data chunk is truncated"},
        {"chunk past the end", overlongChunk, "runs past the end of the file"},
        {"no format chunk", noFormat, "has no format chunk"},
        {"no data chunk", noData, "has no data chunk"},
        {"short format chunk", shortFormat, "the format chunk is too short"},
        {"8-bit PCM", Wav({.bits = 8}, "\x80\x80"), "unsupported encoding"},
        {"24-bit PCM", Wav({.bits = 24}, std::string(6, '\0')), "unsupported encoding"},
        {"64-bit float", Wav({.format = 3, .bits = 64}, std::string(8, '\0')), "unsupported encoding"},
        {"compressed", Wav({.format = 2, .bits = 4}, std::string(8, '\0')), "unsupported encoding"},
        {"no channels", Wav({.channels = 0}, Pcm16({1})), "unsupported channel count"},
        {"six channels", Wav({.channels = 6}, Pcm16({1, 2, 3, 4, 5, 6})), "unsupported channel count"},
        {"zero rate", Wav({.sampleRate = 0}, Pcm16({1})), "out of range"},
        {"bad block align", Wav({.blockAlign = 7}, Pcm16({1})), "inconsistent block alignment"},
        {"empty data", Wav({}, ""), "no samples"},
        {"partial frame", Wav({.channels = 2}, Pcm16({1, 2, 3})), "ends inside a frame"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(AudioClip::DecodeWav("broken", c.bytes)) << c.what;
        // An assertion that ends the test, because the next line's failure message reads the first
        // log entry, which must exist.
        ASSERT_EQ(log.Count(LogType::Error), 1) << c.what;
        EXPECT_TRUE(log.ContainsSubstring(c.reason)) << c.what << ": " << log.Messages().front().text;
        // The name given to the decoder has to appear in the message, so the log tells which sound
        // was bad.
        EXPECT_TRUE(log.ContainsSubstring("broken")) << c.what;
    }
}

TEST(AudioClipWav, CorruptOrMissingFileIsNullWithItsPathLogged) {
    testing::TempDir dir;
    const std::string good = Wav({}, Pcm16({1, 2, 3, 4}));
    const auto corrupt = dir.Write("corrupt.wav", good.substr(0, good.size() - 1));
    // One file exists but lacks its last byte, the other was never written; both must end in the
    // same way.
    for (const auto& file : {corrupt, dir.path() / "missing.wav"}) {
        LogCapture log;
        EXPECT_FALSE(AudioClip::LoadWav(file));
        EXPECT_EQ(log.Count(LogType::Error), 1);
        EXPECT_TRUE(log.ContainsSubstring(file.string()));
    }
}

class AudioClipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The library outlives a single test, so clips or failures remembered from an earlier one
        // would otherwise answer for the same name here.
        AudioClips::Clear();
        Application::SetContentPath(dir.path());
    }
    void TearDown() override {
        AudioClips::Clear();
        // Resets the path before the temporary directory, a member of the fixture, is destroyed.
        Application::SetContentPath({});
    }
    testing::TempDir dir;
};

TEST_F(AudioClipsTest, LoadsOnceAndShares) {
    dir.Write("sounds/cut.wav", Wav({}, Pcm16({100, 200})));
    dir.Write("sounds/ui/click.wav", Wav({}, Pcm16({300})));
    // Names are relative to the sounds folder of the content path and have no extension;
    // subfolders are written with a slash, as in ui/click below.
    auto first = AudioClips::Get("cut");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name(), "cut");
    // Changed on disk after the first load: the library keeps what it decoded.
    dir.Write("sounds/cut.wav", Wav({}, Pcm16({1, 2, 3, 4, 5})));
    // Compares the pointers: both calls must return the very same clip. Its two frames, not the
    // five now on disk, show that the file was not read again.
    EXPECT_EQ(AudioClips::Get("cut"), first);
    EXPECT_EQ(AudioClips::Get("cut")->FrameCount(), 2u);
    auto click = AudioClips::Get("ui/click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->FrameCount(), 1u);
}

TEST_F(AudioClipsTest, FailuresAreLoggedOnceAndStayNull) {
    dir.Write("sounds/corrupt.wav", "RIFF....WAVEjunk");
    // A valid sound outside the sounds folder. It makes the ../secret case meaningful: the file
    // can be loaded, so a null result has to come from refusing the name.
    dir.Write("secret.wav", Wav({}, Pcm16({1})));
    for (const char* name : {"missing", "corrupt", "../secret", "/etc/passwd", "sub\\x", ""}) {
        LogCapture log;
        EXPECT_FALSE(AudioClips::Get(name)) << name;
        // The second request is null as well but adds no error, so the failure itself is
        // remembered for that name.
        EXPECT_FALSE(AudioClips::Get(name)) << name;
        EXPECT_EQ(log.Count(LogType::Error), 1) << name;
    }
}

}  // namespace
}  // namespace engine
