// Draws the interface's icons as PNG files: flat shapes with soft edges, white or coloured on
// transparent, sized for a phone's top bar. Run by hand through generate.sh; the output is
// committed under content/sprites/.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// Width and height of each picture in pixels. Shapes are placed in -1 to 1 coordinates, so
// changing this rescales the icons without touching their drawing code, and edges stay about one
// pixel soft.
constexpr int kSize = 128;

// Channels run from 0 to 1, and the colour is not multiplied by alpha.
struct Rgba {
    float r, g, b, a;
};

// A shape is a signed distance in pixels (negative inside) at a point of the picture, whose
// coordinates run from -1 to 1 with y up.
using Distance = std::function<float(float x, float y)>;

// Holds one picture as floats. Later fills cover earlier ones, so the draw functions work from
// back to front.
class Canvas {
public:
    Canvas() : pixels(static_cast<size_t>(kSize * kSize), Rgba{0, 0, 0, 0}) {}

    // Paints `shape` over what is there, anti-aliased over about one pixel.
    void Fill(const Distance& shape, Rgba color) {
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px) {
                // Samples at the pixel's centre: px = 0 gives 0.5 / 128 * 2 - 1 = -0.996. The y
                // formula is flipped because rows count downwards while y points up.
                const float x = (static_cast<float>(px) + 0.5f) / kSize * 2.f - 1.f;
                const float y = 1.f - (static_cast<float>(py) + 0.5f) / kSize * 2.f;
                // The distance comes in picture units, and 2 units span kSize pixels, so
                // multiplying by 64 turns it into pixels. A point on the edge gets coverage 0.5,
                // half a pixel inside gives 1 and half a pixel outside gives 0.
                const float coverage = std::clamp(0.5f - shape(x, y) * kSize * 0.5f, 0.f, 1.f);
                const float a = coverage * color.a;
                Rgba& p = pixels[static_cast<size_t>(py * kSize + px)];
                // Source-over blending. White at half coverage over a 0.25 black shadow gives
                // alpha 0.5 + 0.25 * 0.5 = 0.625 and red 0.5 / 0.625 = 0.8.
                const float out = a + p.a * (1.f - a);
                // Nothing painted here yet and nothing added now; skipping avoids dividing by zero
                // below.
                if (out <= 0.f) continue;
                p.r = (color.r * a + p.r * p.a * (1.f - a)) / out;
                p.g = (color.g * a + p.g * p.a * (1.f - a)) / out;
                p.b = (color.b * a + p.b * p.a * (1.f - a)) / out;
                p.a = out;
            }
    }

    bool Write(const std::filesystem::path& file) const {
        std::vector<uint8_t> bytes;
        bytes.reserve(pixels.size() * 4);
        // Emits rows from the top, four bytes a pixel in RGBA order, as the PNG writer expects.
        // Rounding maps alpha 0.25 to 64.
        for (const Rgba& p : pixels)
            for (float c : {p.r, p.g, p.b, p.a})
                bytes.push_back(static_cast<uint8_t>(std::lround(std::clamp(c, 0.f, 1.f) * 255.f)));
        // The last argument is the row stride in bytes. The library returns 0 on failure, which
        // becomes false here.
        return stbi_write_png(file.string().c_str(), kSize, kSize, 4, bytes.data(), kSize * 4) != 0;
    }

private:
    std::vector<Rgba> pixels;
};

float Circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

// hx and hy are half extents. Outside, the first term measures to the nearest edge or corner;
// inside it is zero and the second term gives the negative distance to the nearest side.
// Subtracting a constant from the result grows the box and rounds its corners, as Phone and Video
// do.
float Box(float x, float y, float cx, float cy, float hx, float hy) {
    const float dx = std::fabs(x - cx) - hx;
    const float dy = std::fabs(y - cy) - hy;
    return std::hypot(std::max(dx, 0.f), std::max(dy, 0.f)) + std::min(std::max(dx, dy), 0.f);
}

// A segment from a to b, `w` thick.
float Line(float x, float y, float ax, float ay, float bx, float by, float w) {
    const float vx = bx - ax, vy = by - ay;
    // Position of the nearest point along the segment, 0 at a and 1 at b. Clamping it gives the
    // line round ends. The two ends must differ, because the squared length is the divisor.
    const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.f, 1.f);
    return std::hypot(x - ax - vx * t, y - ay - vy * t) - w * 0.5f;
}

// A convex polygon given counter-clockwise.
float Polygon(float x, float y, const std::vector<std::pair<float, float>>& points) {
    // The largest distance to any edge line wins, so a point is inside only when it is behind all
    // of them. That is why the outline must be convex; clockwise points would turn the normals
    // inwards.
    float d = -1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [ax, ay] = points[i];
        const auto [bx, by] = points[(i + 1) % points.size()];
        const float nx = by - ay, ny = ax - bx;  // outward for counter-clockwise points
        const float len = std::hypot(nx, ny);
        d = std::max(d, ((x - ax) * nx + (y - ay) * ny) / len);
    }
    return d;
}

// An arc of the ring of radius r around (cx, cy), within `half` radians of the +x axis.
float Arc(float x, float y, float cx, float cy, float r, float half, float w) {
    const float angle = std::atan2(y - cy, x - cx);
    if (std::fabs(angle) <= half) return std::fabs(std::hypot(x - cx, y - cy) - r) - w * 0.5f;
    // Outside the angular range the nearest part is one of the two ends, picked by the sign of the
    // angle, which rounds them off.
    const float ex = cx + r * std::cos(half), ey = cy + r * std::sin(half) * (angle > 0 ? 1.f : -1.f);
    return std::hypot(x - ex, y - ey) - w * 0.5f;
}

const Rgba kWhite{1, 1, 1, 1};
const Rgba kShadow{0, 0, 0, 0.25f};
const Rgba kOffRed{0.93f, 0.27f, 0.25f, 1};

void Coin(Canvas& c) {
    // The shadow is the same disc moved down by 0.05 and painted first, so only a crescent shows
    // below the coin.
    c.Fill([](float x, float y) { return Circle(x, y, 0.f, -0.05f, 0.86f); }, kShadow);
    c.Fill([](float x, float y) { return Circle(x, y, 0.f, 0.f, 0.86f); }, {0.86f, 0.58f, 0.08f, 1});
    c.Fill([](float x, float y) { return Circle(x, y, 0.f, 0.f, 0.7f); }, {1.f, 0.8f, 0.2f, 1});
    // A bar across the face, the coin's stamp.
    c.Fill([](float x, float y) { return Box(x, y, 0.f, 0.f, 0.14f, 0.42f); }, {0.86f, 0.58f, 0.08f, 1});
    c.Fill([](float x, float y) { return Circle(x, y, -0.32f, 0.32f, 0.12f); }, {1.f, 0.95f, 0.7f, 1});
}

void Gem(Canvas& c) {
    const std::vector<std::pair<float, float>> outline{
        {0.f, -0.9f}, {0.85f, 0.25f}, {0.5f, 0.7f}, {-0.5f, 0.7f}, {-0.85f, 0.25f}};
    // Adding to y before sampling moves the shape down. The lambdas may capture the point lists by
    // reference because Fill finishes with them before it returns.
    c.Fill([&](float x, float y) { return Polygon(x, y + 0.05f, outline); }, kShadow);
    c.Fill([&](float x, float y) { return Polygon(x, y, outline); }, {0.2f, 0.55f, 0.95f, 1});
    const std::vector<std::pair<float, float>> crown{
        {-0.85f, 0.25f}, {0.85f, 0.25f}, {0.5f, 0.7f}, {-0.5f, 0.7f}};
    c.Fill([&](float x, float y) { return Polygon(x, y, crown); }, {0.5f, 0.8f, 1.f, 1});
    const std::vector<std::pair<float, float>> facet{{0.f, -0.9f}, {0.3f, 0.25f}, {-0.3f, 0.25f}};
    c.Fill([&](float x, float y) { return Polygon(x, y, facet); }, {0.38f, 0.7f, 1.f, 1});
}

void Speaker(Canvas& c) {
    // Reaches x = -0.39, past the cone's left side at -0.45, so the overlap leaves no gap between
    // the two.
    c.Fill([](float x, float y) { return Box(x, y, -0.55f, 0.f, 0.16f, 0.22f); }, kWhite);
    const std::vector<std::pair<float, float>> cone{
        {-0.45f, -0.22f}, {0.f, -0.6f}, {0.f, 0.6f}, {-0.45f, 0.22f}};
    c.Fill([&](float x, float y) { return Polygon(x, y, cone); }, kWhite);
}

void SoundOn(Canvas& c) {
    Speaker(c);
    c.Fill([](float x, float y) { return Arc(x, y, 0.f, 0.f, 0.35f, 0.8f, 0.13f); }, kWhite);
    c.Fill([](float x, float y) { return Arc(x, y, 0.f, 0.f, 0.65f, 0.8f, 0.13f); }, kWhite);
}

void Cross(Canvas& c, float cx) {
    c.Fill([cx](float x, float y) { return Line(x, y, cx - 0.25f, -0.25f, cx + 0.25f, 0.25f, 0.16f); },
           kOffRed);
    c.Fill([cx](float x, float y) { return Line(x, y, cx - 0.25f, 0.25f, cx + 0.25f, -0.25f, 0.16f); },
           kOffRed);
}

void Slash(Canvas& c) {
    // A wider, translucent dark line goes under the red one and leaves a thin rim that separates
    // it from the white icon.
    c.Fill([](float x, float y) { return Line(x, y, -0.75f, -0.75f, 0.75f, 0.75f, 0.2f); }, {0, 0, 0, 0.35f});
    c.Fill([](float x, float y) { return Line(x, y, -0.72f, -0.72f, 0.72f, 0.72f, 0.14f); }, kOffRed);
}

void SoundOff(Canvas& c) {
    Speaker(c);
    Cross(c, 0.45f);
}

void Note(Canvas& c) {
    c.Fill([](float x, float y) { return Circle(x, y, -0.38f, -0.5f, 0.22f); }, kWhite);
    // The second note is the first moved by (0.8, 0.14): head, stem and the beam's far end all use
    // that offset, so they must change together.
    c.Fill([](float x, float y) { return Circle(x, y, 0.42f, -0.36f, 0.22f); }, kWhite);
    c.Fill([](float x, float y) { return Box(x, y, -0.2f, 0.05f, 0.06f, 0.55f); }, kWhite);
    c.Fill([](float x, float y) { return Box(x, y, 0.6f, 0.19f, 0.06f, 0.55f); }, kWhite);
    c.Fill([](float x, float y) { return Line(x, y, -0.2f, 0.62f, 0.6f, 0.76f, 0.22f); }, kWhite);
}

void Phone(Canvas& c) {
    c.Fill([](float x, float y) { return Box(x, y, 0.f, 0.f, 0.22f, 0.45f) - 0.06f; }, kWhite);
    // The screen sits slightly above the centre, leaving a wider margin at the bottom.
    c.Fill([](float x, float y) { return Box(x, y, 0.f, 0.04f, 0.16f, 0.32f); }, {0.25f, 0.3f, 0.38f, 1});
}

void HapticOn(Canvas& c) {
    Phone(c);
    for (float side : {-1.f, 1.f}) {
        c.Fill([side](float x, float y) { return Line(x, y, side * 0.48f, -0.3f, side * 0.48f, 0.3f, 0.1f); },
               kWhite);
        c.Fill(
            [side](float x, float y) { return Line(x, y, side * 0.68f, -0.18f, side * 0.68f, 0.18f, 0.1f); },
            kWhite);
    }
}

void NoteOff(Canvas& c) {
    Note(c);
    Slash(c);
}

void HapticOff(Canvas& c) {
    Phone(c);
    Slash(c);
}

// A five-pointed star; drawn white so the level bar tints it dim or lit.
void Star(Canvas& c) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 10; ++i) {
        // Starts at the top (a quarter turn) and goes counter-clockwise in steps of 36 degrees.
        // Even points are the tips, odd ones the notches between them.
        const float angle = 1.5707964f + static_cast<float>(i) * 0.62831855f;
        const float r = i % 2 == 0 ? 0.92f : 0.4f;
        points.emplace_back(r * std::cos(angle), r * std::sin(angle));
    }
    // The star is not convex: fill the inner pentagon and the five point triangles.
    std::vector<std::pair<float, float>> inner;
    for (int i = 1; i < 10; i += 2) inner.push_back(points[static_cast<size_t>(i)]);
    c.Fill([&](float x, float y) { return Polygon(x, y, inner); }, kWhite);
    for (int i = 0; i < 10; i += 2) {
        // Left notch, right notch, tip: counter-clockwise, as Polygon needs. For the top tip, i =
        // 0, these are points 1, 9 and 0.
        const std::vector<std::pair<float, float>> tip{points[static_cast<size_t>(i + 1)],
                                                       points[static_cast<size_t>((i + 9) % 10)],
                                                       points[static_cast<size_t>(i)]};
        c.Fill([&](float x, float y) { return Polygon(x, y, tip); }, kWhite);
    }
}

// A rewarded video is ready: a play mark in a rounded frame.
void Video(Canvas& c) {
    c.Fill([](float x, float y) { return Box(x, y, 0.f, 0.f, 0.72f, 0.52f) - 0.12f; }, kWhite);
    const std::vector<std::pair<float, float>> play{{-0.22f, -0.32f}, {0.34f, 0.f}, {-0.22f, 0.32f}};
    c.Fill([&](float x, float y) { return Polygon(x, y, play); }, {0.24f, 0.67f, 0.31f, 1});
}

// No video yet: an open ring, the usual waiting mark.
void Loading(Canvas& c) {
    // 2.4 radians either side of +x leaves an opening of about 85 degrees on the left.
    c.Fill([](float x, float y) { return Arc(x, y, 0.f, 0.f, 0.62f, 2.4f, 0.22f); }, kWhite);
}

}  // namespace

// The bonus area's offer: a fenced meadow with a treasure chest in it.
void BonusArea(Canvas& c) {
    c.Fill([](float x, float y) { return Circle(x, y, 0.f, -0.05f, 0.9f); }, kShadow);
    c.Fill([](float x, float y) { return Circle(x, y, 0.f, 0.f, 0.9f); }, {0.45f, 0.75f, 0.3f, 1});
    // The fence: two rails and posts across the lower half.
    const Rgba wood{0.55f, 0.36f, 0.2f, 1};
    for (float rail : {-0.35f, -0.55f})
        c.Fill([rail](float x, float y) { return Box(x, y, 0.f, rail, 0.78f, 0.04f); }, wood);
    // Five posts, from -0.7 to 0.7. The limit is slightly above 0.7 so that rounding in the float
    // steps cannot drop the last one.
    for (float post = -0.7f; post <= 0.71f; post += 0.35f)
        c.Fill([post](float x, float y) { return Box(x, y, post, -0.45f, 0.05f, 0.2f); }, wood);
    // The chest.
    c.Fill([](float x, float y) { return Box(x, y, 0.f, 0.12f, 0.42f, 0.26f); }, {0.6f, 0.38f, 0.15f, 1});
    c.Fill([](float x, float y) { return Box(x, y, 0.f, 0.3f, 0.44f, 0.08f); }, {0.95f, 0.78f, 0.2f, 1});
    c.Fill([](float x, float y) { return Box(x, y, 0.f, 0.14f, 0.07f, 0.1f); }, {0.95f, 0.78f, 0.2f, 1});
}

int main(int argc, char** argv) {
    // The default is relative, so it depends on the directory the program is run from.
    const std::filesystem::path out = argc > 1 ? argv[1] : "content/sprites";
    std::filesystem::create_directories(out);
    // The first entry is the file name without its extension. The note drawings are saved as
    // MusicOn and MusicOff.
    const std::vector<std::pair<const char*, void (*)(Canvas&)>> sprites{
        {"Coin", Coin},    {"Gem", Gem},          {"SoundOn", SoundOn},   {"SoundOff", SoundOff},
        {"MusicOn", Note}, {"MusicOff", NoteOff}, {"HapticOn", HapticOn}, {"HapticOff", HapticOff},
        {"Star", Star},    {"Video", Video},      {"Loading", Loading},   {"BonusArea", BonusArea},
    };
    for (const auto& [name, draw] : sprites) {
        // A fresh transparent canvas for each sprite, so nothing carries over from the one before.
        Canvas canvas;
        draw(canvas);
        const auto file = out / (std::string(name) + ".png");
        // Stops at the first failure with a non-zero exit code; sprites already written stay on
        // disk.
        if (!canvas.Write(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    std::printf("wrote %zu sprites to %s\n", sprites.size(), out.string().c_str());
    return 0;
}
