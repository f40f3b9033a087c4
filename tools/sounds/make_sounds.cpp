// Makes the game's sound clips: short effects for the audio manager's tags and one music loop,
// synthesised from tones, noise and envelopes, written as 16-bit mono WAV files named after the
// tag (content/sounds/<Tag>.wav, which AudioClips::Get("<Tag>") reads).
//
// Run by hand and commit the output, so a designer who replaces a clip keeps it:
//     tools/sounds/generate.sh            (writes content/sounds/)
//     tools/sounds/generate.sh OUT_DIR
// The noise is seeded, so the same source always makes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEffectRate = 44100;
constexpr int kMusicRate = 22050;

using Samples = std::vector<double>;

// Deterministic white noise in [-1, 1].
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }

private:
    uint32_t state;
};

double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A tone's harmonics fade with their number: bright but never harsh.
double Voice(double phase, int harmonics, double brightness) {
    double v = 0.0, norm = 0.0;
    for (int h = 1; h <= harmonics; ++h) {
        double a = std::pow(brightness, h - 1);
        v += a * std::sin(phase * h);
        norm += a;
    }
    return v / norm;
}

// Attack, then exponential decay with `decay` seconds to fall to a third.
double Envelope(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

Samples Silence(double seconds, int rate) {
    return Samples(static_cast<size_t>(seconds * rate), 0.0);
}

// Adds a tone gliding from f0 to f1 (exponentially) starting at `start` seconds.
void Tone(Samples& out, int rate, double start, double length, double f0, double f1, double gain,
          double attack, double decay, int harmonics = 3, double brightness = 0.35) {
    double phase = 0.0;
    size_t first = static_cast<size_t>(start * rate);
    size_t count = static_cast<size_t>(length * rate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double f = f0 * std::pow(f1 / f0, t / length);
        phase += 2.0 * kPi * f / rate;
        // A short release at the very end so nothing clicks.
        double tail = std::min(1.0, (length - t) / 0.004);
        out[first + i] += gain * Envelope(t, attack, decay) * tail * Voice(phase, harmonics, brightness);
    }
}

// Adds noise through a one-pole low-pass at `cutoff` Hz.
void Burst(Samples& out, int rate, double start, double length, double cutoff, double gain, double attack,
           double decay, uint32_t seed) {
    Noise noise(seed);
    double alpha = 1.0 - std::exp(-2.0 * kPi * cutoff / rate);
    double low = 0.0;
    size_t first = static_cast<size_t>(start * rate);
    size_t count = static_cast<size_t>(length * rate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        low += alpha * (noise.Next() - low);
        double tail = std::min(1.0, (length - t) / 0.004);
        out[first + i] += gain * Envelope(t, attack, decay) * tail * low;
    }
}

// Peaks at `peak` of full scale.
void Normalize(Samples& s, double peak = 0.7) {
    double top = 0.0;
    for (double v : s) top = std::max(top, std::abs(v));
    if (top > 0.0)
        for (double& v : s) v *= peak / top;
}

bool WriteWav(const std::filesystem::path& file, const Samples& samples, int rate) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (double v : samples) {
        auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        u16(static_cast<uint16_t>(s));
    }
    return static_cast<bool>(out);
}

// A soft, short tick: every button of the interface.
Samples Click() {
    Samples s = Silence(0.06, kEffectRate);
    Tone(s, kEffectRate, 0.0, 0.06, 1800.0, 1400.0, 0.8, 0.001, 0.012, 2, 0.3);
    Burst(s, kEffectRate, 0.0, 0.02, 6000.0, 0.25, 0.0005, 0.004, 11);
    Normalize(s, 0.55);
    return s;
}

// A coin: two quick bright notes, the second held.
Samples CashOut() {
    Samples s = Silence(0.35, kEffectRate);
    Tone(s, kEffectRate, 0.0, 0.07, Note(14), Note(14), 0.7, 0.002, 0.05, 4, 0.45);   // B5
    Tone(s, kEffectRate, 0.06, 0.29, Note(19), Note(19), 0.8, 0.002, 0.09, 4, 0.45);  // E6
    Normalize(s);
    return s;
}

// A shower of coins: a rising run of coin notes, each ringing into the next.
Samples CashPayout() {
    Samples s = Silence(0.8, kEffectRate);
    const int run[] = {14, 19, 17, 22, 26, 31};
    for (int i = 0; i < 6; ++i)
        Tone(s, kEffectRate, i * 0.07, 0.8 - i * 0.07, Note(run[i]), Note(run[i]), 0.6 - i * 0.04, 0.002, 0.1,
             4, 0.45);
    Normalize(s);
    return s;
}

// A level gained: a major arpeggio up to the octave with a little lift at the end.
Samples Upgrade() {
    Samples s = Silence(0.7, kEffectRate);
    const int arpeggio[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        Tone(s, kEffectRate, i * 0.075, 0.7 - i * 0.075, Note(arpeggio[i]),
             Note(arpeggio[i]) * (i == 3 ? 1.01 : 1.0), 0.7, 0.004, i == 3 ? 0.22 : 0.08, 3, 0.4);
    Normalize(s);
    return s;
}

// A roll picked up: a round pop that sweeps up.
Samples Collect() {
    Samples s = Silence(0.16, kEffectRate);
    Tone(s, kEffectRate, 0.0, 0.16, 380.0, 980.0, 0.9, 0.003, 0.07, 2, 0.25);
    Burst(s, kEffectRate, 0.0, 0.03, 3000.0, 0.15, 0.001, 0.01, 23);
    Normalize(s);
    return s;
}

// The bonus chest: a wooden creak, then a glittering chord.
Samples ChestOpen() {
    Samples s = Silence(1.0, kEffectRate);
    Tone(s, kEffectRate, 0.0, 0.25, 140.0, 95.0, 0.5, 0.02, 0.12, 6, 0.6);
    Burst(s, kEffectRate, 0.0, 0.25, 900.0, 0.35, 0.01, 0.1, 37);
    const int chord[] = {10, 14, 17, 22, 26};  // G5 B5 D6 G6 B6
    for (int i = 0; i < 5; ++i)
        Tone(s, kEffectRate, 0.22 + i * 0.04, 0.78 - i * 0.04, Note(chord[i]), Note(chord[i]), 0.35, 0.003,
             0.25, 3, 0.4);
    Normalize(s);
    return s;
}

// A gift opening: paper rustle and a bright "ta-da" of two chords.
Samples OpenPresent() {
    Samples s = Silence(0.9, kEffectRate);
    Burst(s, kEffectRate, 0.0, 0.18, 5000.0, 0.3, 0.005, 0.05, 41);
    for (int n : {3, 7, 10})  // C major
        Tone(s, kEffectRate, 0.08, 0.2, Note(n), Note(n), 0.35, 0.004, 0.08, 3, 0.4);
    for (int n : {8, 12, 15, 20})  // F major, higher, held
        Tone(s, kEffectRate, 0.24, 0.66, Note(n), Note(n), 0.35, 0.004, 0.22, 3, 0.4);
    Normalize(s);
    return s;
}

// Something heavy landing softly: a low drop with a muffled knock.
Samples Thud() {
    Samples s = Silence(0.3, kEffectRate);
    Tone(s, kEffectRate, 0.0, 0.3, 110.0, 55.0, 1.0, 0.002, 0.07, 2, 0.3);
    Burst(s, kEffectRate, 0.0, 0.08, 500.0, 0.6, 0.001, 0.02, 53);
    Normalize(s, 0.75);
    return s;
}

// A tree or rock giving way: a sharp crack, then a falling rumble.
Samples TreeFall() {
    Samples s = Silence(1.1, kEffectRate);
    Burst(s, kEffectRate, 0.0, 0.12, 4000.0, 0.8, 0.001, 0.03, 61);
    Tone(s, kEffectRate, 0.05, 1.05, 180.0, 60.0, 0.6, 0.05, 0.35, 5, 0.55);
    Burst(s, kEffectRate, 0.1, 1.0, 300.0, 0.7, 0.1, 0.3, 67);
    Burst(s, kEffectRate, 0.75, 0.3, 700.0, 0.5, 0.002, 0.06, 71);  // it lands
    Normalize(s);
    return s;
}

// One chop into wood: a dry knock with a short bite of noise.
Samples TreeCut() {
    Samples s = Silence(0.18, kEffectRate);
    Tone(s, kEffectRate, 0.0, 0.18, 320.0, 200.0, 0.7, 0.001, 0.03, 3, 0.5);
    Burst(s, kEffectRate, 0.0, 0.06, 2500.0, 0.6, 0.0005, 0.015, 79);
    Normalize(s);
    return s;
}

// A theme's music: eight bars of four beats over four chords of two bars each, soft pads, a
// walking bass, a plucked melody and a light shaker on the off-beats. Every note ends inside the
// loop, so it repeats without a seam.
struct Tune {
    double beat;        // seconds
    int chords[4][3];   // semitones from A4, two bars each
    int roots[4];       // the bass's root per chord
    int melody[32];     // one note per beat
    double pluckDecay;  // the melody's ring
    int pluckHarmonics;
    double shaker;  // the shaker's level (0: none)
};

Samples MusicOf(const Tune& t) {
    const int bars = 8;
    Samples s = Silence(bars * 4 * t.beat, kMusicRate);
    for (int bar = 0; bar < bars; ++bar) {
        const int c = (bar / 2) % 4;
        double barStart = bar * 4 * t.beat;
        if (bar % 2 == 0)
            for (int n : t.chords[c])
                Tone(s, kMusicRate, barStart, 8 * t.beat, Note(n), Note(n), 0.12, 0.25, 2.5, 2, 0.3);
        for (int b = 0; b < 4; ++b) {
            int root = t.roots[c] + (b == 2 ? 7 : 0);
            Tone(s, kMusicRate, barStart + b * t.beat, t.beat, Note(root), Note(root), 0.35, 0.01, 0.25, 3,
                 0.3);
        }
        for (int e = 0; e < 4; ++e) {
            int note = t.melody[(bar * 4 + e) % 32];
            Tone(s, kMusicRate, barStart + e * t.beat, t.beat * 0.95, Note(note), Note(note), 0.22, 0.005,
                 t.pluckDecay, t.pluckHarmonics, 0.35);
        }
        if (t.shaker > 0.0)
            for (int e = 0; e < 4; ++e)
                Burst(s, kMusicRate, barStart + e * t.beat + t.beat * 0.5, 0.06, 7000.0, t.shaker, 0.002,
                      0.015, 97u + static_cast<uint32_t>(bar * 4 + e));
    }
    Normalize(s, 0.5);
    return s;
}

// The first theme: 120 beats a minute over C - G - Am - F.
Samples Music() {
    return MusicOf(
        {0.5,
         {{-9, -5, -2}, {-14, -10, -7}, {-12, -9, -5}, {-16, -12, -9}},
         {-21, -26, -24, -28},
         {3, 7, 10, 7, 5, 3, 2, 3, 2, 5, 10, 5, 2, -2, 2, 5, 0, 3, 7, 3, 0, 7, 5, 3, 0, 3, 8, 7, 5, 3, 2, 3},
         0.18,
         3,
         0.06});
}

// The desert: a slower minor tune over Am - Dm - E - Am, the melody ringing longer.
Samples MusicDesert() {
    return MusicOf({0.6,
                    {{-12, -9, -5}, {-7, -4, 0}, {-5, -1, 2}, {-12, -9, -5}},
                    {-24, -31, -29, -24},
                    {0,  3, 7, 8, 7, 3, 0,  -1, 2, 5, 8, 5, 2, 0,  -1, 2,
                     -1, 2, 7, 8, 7, 2, -1, -5, 0, 3, 7, 3, 0, -1, 0,  0},
                    0.35,
                    4,
                    0.09});
}

// The winter: soft bells over F - C - Dm - Bb, no shaker.
Samples MusicWinter() {
    return MusicOf({0.55,
                    {{-4, 0, 3}, {-9, -5, -2}, {-7, -4, 0}, {-11, -7, -4}},
                    {-28, -21, -31, -26},
                    {12, 15, 19, 15, 10, 12, 15, 12, 10, 14, 17, 14, 7,  10, 14, 10,
                     8,  12, 15, 12, 9,  12, 17, 15, 14, 12, 10, 7,  10, 12, 10, 8},
                    0.6,
                    2,
                    0.0});
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir = argc > 1 ? argv[1] : "content/sounds";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    struct Clip {
        const char* name;
        std::function<Samples()> make;
        int rate;
    };
    const Clip clips[] = {
        {"Click", Click, kEffectRate},
        {"CashOut", CashOut, kEffectRate},
        {"CashPayout", CashPayout, kEffectRate},
        {"Upgrade", Upgrade, kEffectRate},
        {"Collect", Collect, kEffectRate},
        {"ChestOpen", ChestOpen, kEffectRate},
        {"OpenPresent", OpenPresent, kEffectRate},
        {"Thud", Thud, kEffectRate},
        {"TreeFall", TreeFall, kEffectRate},
        {"TreeCut", TreeCut, kEffectRate},
        {"Music", Music, kMusicRate},
        {"MusicDesert", MusicDesert, kMusicRate},
        {"MusicWinter", MusicWinter, kMusicRate},
    };
    int failures = 0;
    for (const Clip& c : clips) {
        auto file = dir / (std::string(c.name) + ".wav");
        Samples samples = c.make();
        if (!WriteWav(file, samples, c.rate)) {
            std::fprintf(stderr, "make_sounds: could not write %s\n", file.string().c_str());
            ++failures;
            continue;
        }
        std::printf("%-12s %6.2f s  %s\n", c.name, static_cast<double>(samples.size()) / c.rate,
                    file.string().c_str());
    }
    return failures == 0 ? 0 : 1;
}
