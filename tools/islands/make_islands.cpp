// Makes the game's islands: content/islands/islands.json (the island order with each island's
// environment, which is all the game reads of an island at boot, and the bonus islands),
// environments.json (the three environment themes) and one <name>.json per island with
// its ground, its blockers (rocks and trees the mower cannot drive through, physics layer 17),
// its shredder (and, on the bonus island, the animals' pens), its grass kinds, its grass blocks and the grass
// blade positions the grass renderer draws.
//
// Run by hand and commit the output, so a designer who edits an island keeps it:
//     tools/islands/generate.sh            (writes content/islands/)
//     tools/islands/generate.sh OUT_DIR
// The benchmarks' islands are never shipped: the bench build makes them in its own directory,
//     make_islands --bench OUT_DIR
// writing the same kind of catalog with two large islands, "bench_10k" and "bench_50k" (about
// 10,000 and 50,000 grass blocks), for measures of how the frame grows with the island.
// Every island has its own seed, so the same source always makes the same bytes.
//
// The layout: the ship docks at x = 0 and its bridge lands at z = 0, where the ground begins.
// The grass is an irregular blob over the ground, cut into 10 x 10 blocks on a lattice; the
// kinds lie in bands from the start to the far end, cheapest and weakest first, so the grass
// nearest the bridge is always the island's first kind. No block stands under a blocker: the
// blockers are placed first and the blocks their footprints touch are left out (nothing else
// would remove them, and the mower could never cut them). Each block carries a few blades at
// random points inside it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBlock = 10.0;        // block edge, x and z
constexpr double kBlockHeight = 4.0;   // the trigger's height
constexpr double kBlockY = 1.0;        // the trigger's centre above the ground's top (0)
constexpr double kGrassStartZ = 20.0;  // the bridge's landing strip stays clear
constexpr double kEdgeMargin = 15.0;   // grass keeps off the ground's edge
constexpr int kBladesPerBlock = 6;
constexpr int kBlocksPerLine = 8;
constexpr int kBladesPerLine = 8;

// splitmix64: the same numbers on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    int Int(int lo, int hi) { return lo + static_cast<int>(Unit() * (hi - lo + 1)); }

private:
    uint64_t state;
};

struct Color {
    double r, g, b;
};

struct Kind {
    std::string name;
    Color color;
    double value;
    double health;
};

struct Blocker {
    std::string name;
    double x, y, z;
    double sx, sy, sz;
    Color color;
    std::string shape;  // the mesh made to fit the box: "rock" or "tree"
};

struct Block {
    int x, z, kind;
};

// A drop-off (the shredder, a pen of animals): its base's centre and its body's size.
struct Dropoff {
    std::string name;
    double x, z;
    double sx, sy, sz;
    int wanted = 0;  // animals only
    int slots = 0;
};

// The shredder stands on the clear strip between the bridge and the grass, left of the bridge,
// so the mower coming off the ship reaches it in a short turn.
const Dropoff kShredder{"Shredder", -35.0, 10.0, 14.0, 12.0, 10.0};

// The delivery drones' zones, on a few of the islands: on the ground left of the shredder, near
// enough to the bridge to be seen on the way in.
struct DroneZonePlan {
    const char* island;
    double x, z;
};
const DroneZonePlan kDroneZones[] = {
    {"island_03", -95.0, 40.0}, {"island_05", -100.0, 40.0}, {"island_08", -110.0, 40.0}};

struct IslandPlan {
    std::string name;
    std::string environment;
    uint64_t seed;
    double width;  // x
    double depth;  // z
    Color groundColor;
    std::vector<Kind> kinds;
    int rocks;
    int trees;
    std::vector<Dropoff> animals;  // the bonus island's pens, on the strip right of the bridge
};

struct Island {
    IslandPlan plan;
    std::vector<Blocker> blockers;
    std::vector<Block> blocks;
    std::vector<std::pair<double, double>> blades;
};

std::string Num(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s(text);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string ColorText(const Color& c) {
    return "[" + Num(c.r, 2) + ", " + Num(c.g, 2) + ", " + Num(c.b, 2) + "]";
}

// The grass outline: an ellipse over the ground whose radius wobbles with a few harmonics.
class Outline {
public:
    Outline(Rng& rng, double width, double depth)
        : halfX(width / 2.0 - kEdgeMargin), z0(kGrassStartZ), z1(depth - kEdgeMargin) {
        for (int k = 2; k <= 5; ++k)
            harmonics.push_back({k, rng.Range(0.02, 0.08), rng.Range(0.0, 2.0 * kPi)});
    }
    bool Inside(double x, double z) const {
        const double u = x / halfX;
        const double v = (z - (z0 + z1) / 2.0) / ((z1 - z0) / 2.0);
        // Square-ish: a superellipse of power 4 fills the ground better than a circle.
        const double angle = std::atan2(v, u);
        double radius = 1.0;
        for (const auto& h : harmonics) radius -= h.amplitude * (1.0 + std::sin(h.k * angle + h.phase)) / 2.0;
        return std::pow(std::abs(u), 4.0) + std::pow(std::abs(v), 4.0) <= std::pow(radius, 4.0);
    }

private:
    struct Harmonic {
        int k;
        double amplitude, phase;
    };
    double halfX, z0, z1;
    std::vector<Harmonic> harmonics;
};

bool Overlaps(const Blocker& b, double x, double z) {
    return std::abs(x - b.x) < b.sx / 2.0 + kBlock / 2.0 && std::abs(z - b.z) < b.sz / 2.0 + kBlock / 2.0;
}

bool Overlaps(const Dropoff& d, double x, double z) {
    return std::abs(x - d.x) < d.sx / 2.0 + kBlock / 2.0 && std::abs(z - d.z) < d.sz / 2.0 + kBlock / 2.0;
}

Island Make(const IslandPlan& plan) {
    Island island{plan, {}, {}, {}};
    Rng rng(plan.seed);
    const Outline outline(rng, plan.width, plan.depth);

    // Blockers anywhere on the grass but near the bridge, apart from each other.
    auto place = [&](const std::string& name, const std::string& shape, int count, double minSize,
                     double maxSize, double minHeight, double maxHeight, Color color) {
        for (int i = 0, tries = 0; i < count && tries < count * 50; ++tries) {
            const double sx = std::round(rng.Range(minSize, maxSize));
            const double sz = std::round(rng.Range(minSize, maxSize));
            const double sy = std::round(rng.Range(minHeight, maxHeight));
            const double x = std::round(rng.Range(-plan.width / 2.0 + 40.0, plan.width / 2.0 - 40.0));
            const double z = std::round(rng.Range(120.0, plan.depth - 60.0));
            bool clear = true;
            for (const Blocker& other : island.blockers)
                clear &= std::abs(x - other.x) > (sx + other.sx) / 2.0 + 20.0 ||
                         std::abs(z - other.z) > (sz + other.sz) / 2.0 + 20.0;
            if (!clear) continue;
            ++i;
            island.blockers.push_back(
                {name + " " + std::to_string(i), x, sy / 2.0, z, sx, sy, sz, color, shape});
        }
    };
    place("Rock", "rock", plan.rocks, 14.0, 30.0, 8.0, 16.0, {0.5, 0.48, 0.46});
    place("Tree", "tree", plan.trees, 8.0, 12.0, 18.0, 30.0, {0.36, 0.25, 0.16});

    // Blocks on the lattice inside the outline, banded by kind from the start to the far end.
    const int kinds = static_cast<int>(plan.kinds.size());
    const double zFirst = kGrassStartZ + kBlock / 2.0;
    const double zLast = plan.depth - kEdgeMargin - kBlock / 2.0;
    for (double z = zFirst; z <= zLast; z += kBlock) {
        for (double x = -plan.width / 2.0 + kEdgeMargin + kBlock / 2.0; x <= plan.width / 2.0 - kEdgeMargin;
             x += kBlock) {
            // The grass reaches the bridge, so the first cuts are right ahead of the mower.
            const bool byTheBridge = z < kGrassStartZ + 60.0 && std::abs(x) < 60.0;
            if (!outline.Inside(x, z) && !byTheBridge) continue;
            bool under = false;
            for (const Blocker& b : island.blockers) under |= Overlaps(b, x, z);
            under |= Overlaps(kShredder, x, z);
            for (const Dropoff& pen : plan.animals) under |= Overlaps(pen, x, z);
            if (under) continue;
            const double t = std::clamp((z - zFirst) / (zLast - zFirst) + rng.Range(-0.04, 0.04), 0.0, 0.999);
            const int kind = std::min(kinds - 1, static_cast<int>(t * kinds));
            island.blocks.push_back(
                {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(z)), kind});
        }
    }
    // The nearest block decides the island's first cut: keep the start in the first kind.
    for (Block& b : island.blocks)
        if (b.z < zFirst + 3.0 * kBlock) b.kind = 0;

    for (const Block& b : island.blocks)
        for (int i = 0; i < kBladesPerBlock; ++i)
            island.blades.emplace_back(b.x + rng.Range(-kBlock / 2.0, kBlock / 2.0),
                                       b.z + rng.Range(-kBlock / 2.0, kBlock / 2.0));
    return island;
}

std::string IslandJson(const Island& island) {
    const IslandPlan& s = island.plan;
    std::ostringstream out;
    out << "{\n";
    out << "  \"dock\": {\"x\": 0},\n";
    out << "  \"ground\": {\"position\": [0, -1, " << Num(s.depth / 2.0, 1) << "], \"size\": ["
        << Num(s.width, 1) << ", " << Num(s.depth, 1)
        << "], \"thickness\": 2, \"color\": " << ColorText(s.groundColor) << "},\n";
    out << "  \"blockers\": [\n";
    for (size_t i = 0; i < island.blockers.size(); ++i) {
        const Blocker& b = island.blockers[i];
        out << "    {\"name\": \"" << b.name << "\", \"position\": [" << Num(b.x, 1) << ", " << Num(b.y, 1)
            << ", " << Num(b.z, 1) << "], \"size\": [" << Num(b.sx, 1) << ", " << Num(b.sy, 1) << ", "
            << Num(b.sz, 1) << "], \"color\": " << ColorText(b.color) << ", \"shape\": \"" << b.shape << "\"}"
            << (i + 1 < island.blockers.size() ? "," : "") << "\n";
    }
    out << "  ],\n";
    out << "  \"shredder\": {\"position\": [" << Num(kShredder.x, 1) << ", 0, " << Num(kShredder.z, 1)
        << "], \"size\": [" << Num(kShredder.sx, 1) << ", " << Num(kShredder.sy, 1) << ", "
        << Num(kShredder.sz, 1) << "]},\n";
    for (const DroneZonePlan& zone : kDroneZones)
        if (s.name == zone.island)
            out << "  \"droneZones\": [{\"position\": [" << Num(zone.x, 1) << ", 0, " << Num(zone.z, 1)
                << "], \"size\": [30, 30], \"droneHeight\": 30, \"slots\": 3}],\n";
    if (!s.animals.empty()) {
        out << "  \"animals\": [\n";
        for (size_t i = 0; i < s.animals.size(); ++i) {
            const Dropoff& pen = s.animals[i];
            out << "    {\"name\": \"" << pen.name << "\", \"position\": [" << Num(pen.x, 1) << ", 0, "
                << Num(pen.z, 1) << "], \"size\": [" << Num(pen.sx, 1) << ", " << Num(pen.sy, 1) << ", "
                << Num(pen.sz, 1) << "], \"wanted\": " << pen.wanted << ", \"slots\": " << pen.slots << "}"
                << (i + 1 < s.animals.size() ? "," : "") << "\n";
        }
        out << "  ],\n";
        // The bonus island's pens and grass are its rewarded area, fenced along the ground's edge
        // with the gate at the bridge.
        out << "  \"rewardedArea\": {\"position\": [0, 0, " << Num(s.depth / 2.0 + 1.0, 1) << "], \"size\": ["
            << Num(s.width - 10.0, 1) << ", " << Num(s.depth - 2.0, 1)
            << "], \"gateWidth\": 30, \"entrance\": [0, 0, 4], \"chest\": [0, 0, " << Num(s.depth * 0.3, 1)
            << "],\n    \"displayCamera\": {\"position\": [0, 300, -150], \"lookAt\": [0, 0, "
            << Num(s.depth / 2.0, 1) << "]},\n    \"finalCamera\": {\"position\": [60, 70, -50], "
            << "\"lookAt\": [55, 0, 15]},\n    \"sprite\": \"BonusArea\", \"placement\": \"BonusArea\", "
            << "\"text\": \"Offer\", \"shredderActive\": false},\n";
    }
    out << "  \"grass\": {\n";
    out << "    \"kinds\": [\n";
    for (size_t i = 0; i < s.kinds.size(); ++i) {
        const Kind& k = s.kinds[i];
        out << "      {\"name\": \"" << k.name << "\", \"color\": " << ColorText(k.color)
            << ", \"value\": " << Num(k.value, 2) << ", \"health\": " << Num(k.health, 2) << "}"
            << (i + 1 < s.kinds.size() ? "," : "") << "\n";
    }
    out << "    ],\n";
    out << "    \"blockSize\": [" << Num(kBlock, 1) << ", " << Num(kBlockHeight, 1) << ", " << Num(kBlock, 1)
        << "],\n";
    out << "    \"blockY\": " << Num(kBlockY, 1) << ",\n";
    out << "    \"blocks\": [";
    for (size_t i = 0; i < island.blocks.size(); ++i) {
        const Block& b = island.blocks[i];
        out << (i % kBlocksPerLine == 0 ? "\n      " : " ") << "[" << b.x << ", " << b.z << ", " << b.kind
            << "]" << (i + 1 < island.blocks.size() ? "," : "");
    }
    out << "\n    ],\n";
    out << "    \"bladeY\": 0,\n";
    out << "    \"bladesXZ\": [";
    for (size_t i = 0; i < island.blades.size(); ++i) {
        out << (i % kBladesPerLine == 0 ? "\n      " : " ") << Num(island.blades[i].first, 1) << ", "
            << Num(island.blades[i].second, 1) << (i + 1 < island.blades.size() ? "," : "");
    }
    out << "\n    ]\n";
    out << "  }\n";
    out << "}\n";
    return out.str();
}

// The kinds of an island: `count` kinds of rising health and value from the island's level on.
enum class Theme { Basic, Desert, Winter };

std::vector<Kind> Kinds(int level, int count, Theme theme) {
    static const char* const kNames[] = {"Basic", "Premium", "Second Premium", "Rare", "Royal"};
    static const Color kSummer[] = {
        {0.36, 0.70, 0.25}, {0.78, 0.80, 0.22}, {0.20, 0.62, 0.58}, {0.60, 0.36, 0.72}, {0.90, 0.45, 0.20}};
    static const Color kDesert[] = {
        {0.62, 0.70, 0.30}, {0.85, 0.66, 0.25}, {0.45, 0.62, 0.40}, {0.80, 0.40, 0.35}, {0.95, 0.85, 0.35}};
    static const Color kWinter[] = {
        {0.70, 0.86, 0.80}, {0.55, 0.78, 0.92}, {0.82, 0.74, 0.95}, {0.40, 0.55, 0.85}, {0.95, 0.80, 0.55}};
    const Color* colors = theme == Theme::Winter ? kWinter : theme == Theme::Desert ? kDesert : kSummer;
    static const double kValueSteps[] = {1.0, 2.0, 3.5, 6.0, 10.0};
    std::vector<Kind> kinds;
    const double baseValue = 1.0 + 0.25 * level;
    const double baseHealth = 2.0 * level;
    for (int i = 0; i < count; ++i)
        kinds.push_back({kNames[i], colors[i], baseValue * kValueSteps[i], baseHealth + 3.0 * i});
    return kinds;
}

const char* kEnvironments = R"({
  "environments": [
    {
      "environment": "Basic",
      "skyTop": [0.35, 0.6, 0.95],
      "skyBottom": [0.85, 0.9, 1.0],
      "ambientColor": [0.45, 0.5, 0.55],
      "lightColor": [1.0, 0.96, 0.88],
      "lightIntensity": 1.1,
      "music": "Music",
      "objects": [
        {"name": "Sea", "position": [0, -6, 500], "size": [6000, 6000], "color": [0.2, 0.5, 0.8]}
      ]
    },
    {
      "environment": "Desert",
      "skyTop": [0.95, 0.62, 0.3],
      "skyBottom": [1.0, 0.9, 0.7],
      "ambientColor": [0.6, 0.5, 0.4],
      "lightColor": [1.0, 0.85, 0.65],
      "lightIntensity": 1.25,
      "music": "MusicDesert",
      "objects": [
        {"name": "Dunes", "position": [0, -6, 500], "size": [6000, 6000], "color": [0.86, 0.72, 0.45]}
      ]
    },
    {
      "environment": "Winter",
      "skyTop": [0.55, 0.65, 0.8],
      "skyBottom": [0.92, 0.95, 1.0],
      "ambientColor": [0.55, 0.6, 0.7],
      "lightColor": [0.85, 0.9, 1.0],
      "lightIntensity": 0.95,
      "music": "MusicWinter",
      "objects": [
        {"name": "Icy Sea", "position": [0, -6, 500], "size": [6000, 6000], "color": [0.32, 0.5, 0.66]}
      ]
    }
  ]
}
)";

bool Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// The benchmarks' catalog: square-ish islands sized for the blocks asked for (a blob covers
// about two thirds of its ground), the largest shipped island's kinds and blockers.
int MakeBenchIslands(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    struct Wanted {
        const char* name;
        double blocks;
    };
    std::vector<IslandPlan> plans;
    for (const Wanted& w : {Wanted{"bench_10k", 10000.0}, Wanted{"bench_50k", 50000.0}}) {
        const double side = std::sqrt(w.blocks * kBlock * kBlock * 1.42);
        plans.push_back({w.name,
                         "Basic",
                         31337ull + static_cast<uint64_t>(w.blocks),
                         side,
                         side,
                         Color{0.42, 0.64, 0.27},
                         Kinds(9, 5, Theme::Basic),
                         7,
                         13,
                         {}});
    }
    std::string list = "{\n  \"islands\": [";
    for (size_t i = 0; i < plans.size(); ++i) list += (i ? ", \"" : "\"") + plans[i].name + "\"";
    list += "],\n  \"bonusIslands\": []\n}\n";
    bool ok = Write(dir / "islands.json", list) && Write(dir / "environments.json", kEnvironments);
    for (const IslandPlan& plan : plans) {
        const Island island = Make(plan);
        ok &= Write(dir / (plan.name + ".json"), IslandJson(island));
        std::printf("%s: %zu blockers, %zu blocks, %zu blades\n", plan.name.c_str(), island.blockers.size(),
                    island.blocks.size(), island.blades.size());
    }
    if (!ok) std::fprintf(stderr, "could not write the bench islands to %s\n", dir.string().c_str());
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--bench") return MakeBenchIslands(argv[2]);
    const std::filesystem::path dir = argc > 1 ? argv[1] : "content/islands";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    std::vector<IslandPlan> plans;
    // Three themes, each for three or four islands in a row: a journey into the next theme goes
    // by rocket.
    for (int i = 1; i <= 10; ++i) {
        const Theme theme = i <= 3 ? Theme::Basic : i <= 7 ? Theme::Desert : Theme::Winter;
        const int level = i - 1;
        char name[32];
        std::snprintf(name, sizeof name, "island_%02d", i);
        plans.push_back({name,
                         theme == Theme::Basic    ? "Basic"
                         : theme == Theme::Desert ? "Desert"
                                                  : "Winter",
                         7919ull * static_cast<uint64_t>(i) + 17ull,
                         300.0 + 20.0 * level,
                         600.0 + 90.0 * level,
                         theme == Theme::Winter   ? Color{0.80, 0.86, 0.90}
                         : theme == Theme::Desert ? Color{0.76, 0.68, 0.42}
                                                  : Color{0.42 + 0.01 * level, 0.64, 0.27},
                         Kinds(level, std::min(5, 3 + level / 3), theme),
                         3 + level / 2,
                         4 + level,
                         {}});
    }
    IslandPlan bonus{
        "bonus_01",
        "Basic",
        104729ull,
        300.0,
        500.0,
        {0.55, 0.72, 0.30},
        Kinds(1, 3, Theme::Basic),
        2,
        3,
        {{"Cows", 40.0, 10.0, 12.0, 8.0, 8.0, 10, 3}, {"Sheep", 75.0, 10.0, 12.0, 8.0, 8.0, 15, 4}}};

    // The environment is in the list, not in the island's file: it decides how the ship travels
    // there, before the island is read.
    std::string list = "{\n  \"islands\": [\n";
    for (size_t i = 0; i < plans.size(); ++i)
        list += "    {\"name\": \"" + plans[i].name + "\", \"environment\": \"" + plans[i].environment +
                "\"}" + (i + 1 < plans.size() ? ",\n" : "\n");
    list += "  ],\n  \"bonusIslands\": [\"" + bonus.name + "\"],\n";
    list += "  \"levelsBetweenBonusLevels\": 6,\n  \"firstBonusLevel\": 3\n}\n";

    bool ok = Write(dir / "islands.json", list) && Write(dir / "environments.json", kEnvironments);
    plans.push_back(bonus);
    for (const IslandPlan& plan : plans) {
        const Island island = Make(plan);
        ok &= Write(dir / (plan.name + ".json"), IslandJson(island));
        std::printf("%s: %s, %zu blockers, %zu blocks, %zu blades\n", plan.name.c_str(),
                    plan.environment.c_str(), island.blockers.size(), island.blocks.size(),
                    island.blades.size());
    }
    if (!ok) {
        std::fprintf(stderr, "could not write the islands to %s\n", dir.string().c_str());
        return 1;
    }
    return 0;
}
