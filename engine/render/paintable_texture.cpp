/*
 * Keeps a mask texture over a world rectangle in x/z and paints discs, capsules and turned decals
 * into it. Configure must succeed first: until then there is no mask and painting returns 0. Discs
 * and strokes go through Capsule, which picks texels by their centres with PaintRegion, while
 * decals have their own loop. Both write through Blend, which notes real changes, and end with
 * ApplyIfChanged, so one paint call applies the mask at most once. Enabled instances sit in a
 * shared list that All hands to the brushes.
 */
#include "engine/render/paintable_texture.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/render/instance_list.h"

namespace engine {

namespace {
Vector2 XZ(const Vector3& v) {
    return {v.x, v.z};
}

float SqrDistanceToSegment(const Vector2& p, const Vector2& a, const Vector2& b) {
    Vector2 ab = b - a;
    float lengthSq = glm::dot(ab, ab);
    // A disc is a segment of zero length, where t stays 0 instead of dividing by zero. Clamping t
    // is what rounds the capsule's ends.
    float t = lengthSq > 0.f ? Mathf::Clamp01(glm::dot(p - a, ab) / lengthSq) : 0.f;
    Vector2 d = p - (a + ab * t);
    return glm::dot(d, d);
}
}  // namespace

PaintableTexture::~PaintableTexture() {
    // Without this, an instance destroyed while still listed would leave a dangling pointer for
    // the brushes to follow.
    InstanceList<PaintableTexture>::Remove(this);
}

void PaintableTexture::OnEnable() {
    InstanceList<PaintableTexture>::Add(this);
}

void PaintableTexture::OnDisable() {
    InstanceList<PaintableTexture>::Remove(this);
}

const std::vector<PaintableTexture*>& PaintableTexture::All() {
    return InstanceList<PaintableTexture>::Items();
}

bool PaintableTexture::Configure(const Vector2& min, const Vector2& size, int width, int height) {
    // Written as !(x > 0) so that a NaN size is refused too. A refusal leaves the previous area
    // and mask in place.
    if (!(size.x > 0.f) || !(size.y > 0.f) || width < 1 || height < 1 || width > Texture::kMaxSize ||
        height > Texture::kMaxSize) {
        Debug::LogError(
            "PaintableTexture.Configure: the area and the resolution must be positive (and at most " +
                std::to_string(Texture::kMaxSize) + " texels a side)",
            this);
        return false;
    }
    areaMin = min;
    areaSize = size;
    mask = std::make_shared<Texture2D>(width, height);
    mask->name = gameObject().GetName() + " mask";
    mask->wrapMode = TextureWrapMode::Clamp;
    Clear();
    return true;
}

Vector2 PaintableTexture::TexelSize() const {
    if (!mask) return areaSize;
    return {areaSize.x / static_cast<float>(mask->width()), areaSize.y / static_cast<float>(mask->height())};
}

std::optional<glm::ivec2> PaintableTexture::WorldToTexel(const Vector3& world) const {
    if (!mask) return std::nullopt;
    float u = (world.x - areaMin.x) / areaSize.x;
    float v = (world.z - areaMin.y) / areaSize.y;
    // NaN fails these comparisons and is refused like a point outside. The far edge, u = 1, counts
    // as inside, so it floors to the full width and is pulled back to the last texel.
    if (!(u >= 0.f && u <= 1.f && v >= 0.f && v <= 1.f)) return std::nullopt;
    int i = std::min(static_cast<int>(std::floor(u * static_cast<float>(mask->width()))), mask->width() - 1);
    int j =
        std::min(static_cast<int>(std::floor(v * static_cast<float>(mask->height()))), mask->height() - 1);
    return glm::ivec2(i, j);
}

Vector3 PaintableTexture::TexelCenter(int i, int j, float y) const {
    Vector2 cell = TexelSize();
    return {areaMin.x + (static_cast<float>(i) + 0.5f) * cell.x, y,
            areaMin.y + (static_cast<float>(j) + 0.5f) * cell.y};
}

bool PaintableTexture::Covers(const Vector3& point, float radius) const {
    if (!mask) return false;
    Vector2 p = XZ(point);
    // For a point inside the area this is the point itself, so the distance is 0 and even radius 0
    // covers.
    Vector2 closest = glm::clamp(p, areaMin, areaMin + areaSize);
    Vector2 d = p - closest;
    float r = std::max(radius, 0.f);
    return glm::dot(d, d) <= r * r;
}

void PaintableTexture::Blend(int i, int j, const Color& color, float weight) {
    const Color32 before = mask->GetPixel32(i, j);
    mask->SetPixel(i, j, LerpColor(mask->GetPixel(i, j), color, weight));
    // Comparing the texel before and after means a blend too weak to alter it causes no Apply,
    // though callers still count it as painted. The flag only gathers here; ApplyIfChanged resets
    // it.
    texelsChanged = texelsChanged || !(mask->GetPixel32(i, j) == before);
}

void PaintableTexture::ApplyIfChanged() {
    if (!texelsChanged) return;
    texelsChanged = false;
    mask->Apply();
}

template <typename Inside>
int PaintableTexture::PaintRegion(const Vector2& lo, const Vector2& hi, const Color& color, float strength,
                                  Inside inside) {
    Vector2 cell = TexelSize();
    int w = mask->width(), h = mask->height();
    // Texels whose centres can fall in [lo, hi], one texel of slack for rounding.
    auto first = [](float edge, float origin, float size) {
        // Centres lie half a texel in, so this gives the last texel whose centre is at or before
        // the edge: with origin 0 and size 1, edge 2.7 gives floor(2.2) = 2, centred at 2.5.
        return static_cast<int>(std::floor((edge - origin) / size - 0.5f));
    };
    int i0 = std::max(0, first(lo.x, areaMin.x, cell.x));
    // A box wholly outside the mask ends up with its upper bound below its lower one, and the
    // loops do nothing.
    int i1 = std::min(w - 1, first(hi.x, areaMin.x, cell.x) + 1);
    int j0 = std::max(0, first(lo.y, areaMin.y, cell.y));
    int j1 = std::min(h - 1, first(hi.y, areaMin.y, cell.y) + 1);
    int count = 0;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            Vector3 c = TexelCenter(i, j);
            if (!inside(Vector2(c.x, c.z))) continue;
            Blend(i, j, color, strength);
            ++count;
        }
    return count;
}

int PaintableTexture::PaintAt(const Vector3& point, float radius, const Color& color, float strength) {
    return PaintCapsule(point, point, radius, color, strength);
}

int PaintableTexture::PaintCapsule(const Vector3& from, const Vector3& to, float radius, const Color& color,
                                   float strength) {
    return Capsule(from, to, radius, color, strength, false, radius);
}

int PaintableTexture::PaintStroke(const Vector3& from, const Vector3& to, float radius, const Color& color,
                                  float strength, float fromRadius) {
    // A negative fromRadius means the start disc is as large as the brush.
    return Capsule(from, to, radius, color, strength, true, fromRadius < 0.f ? radius : fromRadius);
}

// With skipStart the disc at the start is left out, since the previous paint covered it; blending
// it again would deepen the colour wherever strength is below 1.
int PaintableTexture::Capsule(const Vector3& from, const Vector3& to, float radius, const Color& color,
                              float strength, bool skipStart, float startRadius) {
    if (!mask) return 0;
    float r = std::max(radius, 0.f);
    float rs = std::max(startRadius, 0.f);
    float weight = Mathf::Clamp01(strength);
    Vector2 a = XZ(from), b = XZ(to);
    auto inCapsule = [&](const Vector2& c) { return SqrDistanceToSegment(c, a, b) <= r * r; };
    auto inStart = [&](const Vector2& c) { return glm::dot(c - a, c - a) <= rs * rs; };
    // The previous paint marks this texel even when its centre lies outside the disc, so it counts
    // as covered too.
    std::optional<glm::ivec2> startTexel = WorldToTexel(from);
    auto covered = [&](int i, int j, const Vector2& c) {
        return inStart(c) || (startTexel && *startTexel == glm::ivec2(i, j));
    };
    auto inside = [&](const Vector2& c) {
        if (!inCapsule(c)) return false;
        if (!skipStart) return true;
        auto t = WorldToTexel(Vector3(c.x, 0.f, c.y));
        return !(t && covered(t->x, t->y, c));
    };
    int count = PaintRegion(glm::min(a, b) - Vector2(r), glm::max(a, b) + Vector2(r), color, weight, inside);
    // A brush finer than the texels still marks the texel under each end.
    std::optional<glm::ivec2> done;
    for (const Vector3& end : {from, to}) {
        std::optional<glm::ivec2> t = WorldToTexel(end);
        // Both ends in one texel blend it once, not twice.
        if (!t || t == done) continue;
        done = t;
        if (skipStart && t == startTexel) continue;
        Vector3 c = TexelCenter(t->x, t->y);
        // PaintRegion has already dealt with centres inside the capsule. With 1-unit texels from
        // the origin, radius 0.1 and a hit at (0.2, 0.2), the centre (0.5, 0.5) is about 0.42
        // away, so the blend below marks it.
        if (inCapsule(Vector2(c.x, c.z))) continue;
        Blend(t->x, t->y, color, weight);
        ++count;
    }
    ApplyIfChanged();
    return count;
}

int PaintableTexture::PaintTexture(const Vector3& center, const Vector2& size, const Texture2D& decal,
                                   const Color& tint, float strength, float rotationDegrees) {
    if (!mask || !(size.x > 0.f) || !(size.y > 0.f)) return 0;
    Quaternion turn = Quat::AngleAxis(rotationDegrees, Vec3::up);
    Vector3 right3 = turn * Vec3::right, forward3 = turn * Vec3::forward;
    Vector2 right(right3.x, right3.z), forward(forward3.x, forward3.z);
    Vector2 c = XZ(center);
    // Half extents of the turned rectangle's bounding box: 4 by 2 turned 90 degrees reaches 1 in x
    // and 2 in z.
    Vector2 reach = glm::abs(right) * (size.x * 0.5f) + glm::abs(forward) * (size.y * 0.5f);
    float weight = Mathf::Clamp01(strength);
    int count = 0;
    Vector2 cell = TexelSize();
    int w = mask->width(), h = mask->height();
    int i0 = std::max(0, static_cast<int>(std::floor((c.x - reach.x - areaMin.x) / cell.x)));
    int i1 = std::min(w - 1, static_cast<int>(std::floor((c.x + reach.x - areaMin.x) / cell.x)));
    int j0 = std::max(0, static_cast<int>(std::floor((c.y - reach.y - areaMin.y) / cell.y)));
    int j1 = std::min(h - 1, static_cast<int>(std::floor((c.y + reach.y - areaMin.y) / cell.y)));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            Vector3 t = TexelCenter(i, j);
            Vector2 d = Vector2(t.x, t.z) - c;
            // Projecting onto the turned axes undoes the rotation: the decal's centre lands at
            // (0.5, 0.5), and its upper edges count as outside.
            float u = glm::dot(d, right) / size.x + 0.5f, v = glm::dot(d, forward) / size.y + 0.5f;
            if (u < 0.f || u >= 1.f || v < 0.f || v >= 1.f) continue;
            int du = std::min(decal.width() - 1, static_cast<int>(u * static_cast<float>(decal.width())));
            int dv = std::min(decal.height() - 1, static_cast<int>(v * static_cast<float>(decal.height())));
            Color source = decal.GetPixel(du, dv) * tint;
            if (source.a <= 0.f) continue;
            // Decal alpha scales the weight: alpha 0.5 at strength 0.5 moves the texel a quarter
            // of the way to the tinted colour.
            Blend(i, j, source, source.a * weight);
            ++count;
        }
    ApplyIfChanged();
    return count;
}

void PaintableTexture::Clear() {
    if (!mask) return;
    mask->Fill(clearColor);
    // Fill bypasses Blend, so texelsChanged says nothing about it and Apply is called outright.
    mask->Apply();
}

}  // namespace engine
