/*
 * Draws the interface's canvases over the current picture, using ImGui purely as a batcher of
 * triangles and glyphs. Draw makes the GL surface and a private ImGui context current, refreshes
 * the layouts, sends world-space canvases through the camera's projection and then the other
 * canvases on top, and submits the batch. DrawCanvas handles clipping and passes each graphic to
 * DrawImage or DrawText. Positions keep y up until ImPoint flips them with the screenHeight that
 * Draw stores, so the drawing methods depend on Draw having set it.
 */
#include "engine/backend/ui_renderer.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <imgui.h>

#include "engine/backend/gl_render_backend.h"
#include "engine/backend/sprite_library.h"
#include "engine/backend/text_layout.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "imgui_impl_opengl3.h"

namespace engine::backend {

namespace {
// Rasterised sizes: labels up to kSwitchSize use the small one, bigger ones the large one, so
// neither is scaled by more than about half its size.
constexpr float kSmallSize = 20.f;
constexpr float kLargeSize = 44.f;
// A label of exactly 30 pixels uses the small font. AddFont compares against the same value to
// choose the oversampling.
constexpr float kSwitchSize = 30.f;
// Sideways shift per pixel of height above the baseline: a point 10 pixels up moves 2 to the
// right.
constexpr float kItalicSlant = 0.2f;

// Latin with its extensions, Greek, Cyrillic, punctuation, currency, letter-like symbols,
// arrows, shapes and the common symbols (stars, hearts).
const ImWchar kGlyphRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x1E00,
                                0x1EFF, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2100, 0x214F,
                                0x2190, 0x21FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0};

ImU32 ToImColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), Mathf::Clamp01(c.a)));
}

// A TrueType or OpenType file by its first bytes; ImGui stops the process on anything else.
bool LooksLikeFont(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    unsigned char head[4] = {};
    // A file shorter than four bytes fails here.
    if (!in.read(reinterpret_cast<char*>(head), 4)) return false;
    const bool trueType = head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0;
    // These are the two four-letter tags accepted; a font collection, which starts with "ttcf", is
    // turned down and gets the built-in font.
    const bool tagged = std::equal(head, head + 4, "true") || std::equal(head, head + 4, "OTTO");
    return trueType || tagged;
}

// Adds to the atlas of whichever ImGui context is current, so the caller has to select its own
// context first.
ImFont* AddFont(const std::filesystem::path& file, float size) {
    ImGuiIO& io = ImGui::GetIO();
    if (!LooksLikeFont(file)) {
        Debug::LogError("Interface: " + file.string() + " is not a readable font; using the built-in one");
        ImFontConfig config;
        config.SizePixels = size;
        return io.Fonts->AddFontDefault(&config);
    }
    ImFontConfig config;
    // Small glyphs are rasterised at double width to stay sharp at fractional positions; large
    // ones gain little from it and would take up more of the atlas.
    config.OversampleH = size < kSwitchSize ? 2 : 1;
    config.OversampleV = 1;
    // ImGui keeps the pointer to the ranges until it builds the atlas, so the array must outlive
    // this call, as a namespace-level constant does.
    return io.Fonts->AddFontFromFileTTF(file.string().c_str(), size, &config, kGlyphRanges);
}

const FrameCamera* PictureCamera() {
    RenderSystem* system = RenderSystem::Current();
    return system ? system->PictureCamera() : nullptr;
}

bool InCullingMask(uint32_t mask, int layer) {
    // The range test comes first because a shift by a negative amount or by 32 and more is
    // undefined. A mask of 5 admits layers 0 and 2.
    return layer >= 0 && layer < 32 && ((mask >> static_cast<unsigned>(layer)) & 1u) != 0;
}

// Screen position for ImGui, whose y runs down from the top.
ImVec2 ImPoint(Vector2 p, float screenHeight) {
    // On a screen 1080 high, y = 1000 becomes 80.
    return ImVec2(p.x, screenHeight - p.y);
}

// A mirrored rectangle has a negative width or height; this gives the same area with positive
// sizes. {10, 0, -4, 2} becomes {6, 0, 4, 2}.
ui::Rect Normalized(const ui::Rect& r) {
    float x0 = std::min(r.x, r.x + r.width), y0 = std::min(r.y, r.y + r.height);
    return {x0, y0, std::abs(r.width), std::abs(r.height)};
}

// The point where a ray from the rectangle's centre at `angle` (radians, y up) leaves it.
Vector2 Boundary(const ui::Rect& r, float angle) {
    Vector2 centre = r.Center();
    Vector2 d(std::cos(angle), std::sin(angle));
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // The ray leaves through whichever edge it meets first, hence the smaller distance. For a
    // rectangle 4 by 2 at 45 degrees, the side is 2.83 away and the top 1.41, so the point lies 1
    // right of and 1 above the centre. A direction nearly parallel to an axis skips that division,
    // and the other one still sets t.
    float t = FLT_MAX;
    if (std::abs(d.x) > 1e-6f) t = std::min(t, hw / std::abs(d.x));
    if (std::abs(d.y) > 1e-6f) t = std::min(t, hh / std::abs(d.y));
    return centre + d * t;
}

// A wedge of the rectangle: from the origin's direction, `amount` of a turn, clockwise or not.
// The centre comes first, so the polygon is a fan around it.
std::vector<Vector2> RadialFill(const ui::Rect& r, int origin, float amount, bool clockwise) {
    // Origins 0 to 3 start at the bottom, right, top and left; other values are clamped to the
    // nearest of them.
    const float startAngles[4] = {-Mathf::PI / 2.f, 0.f, Mathf::PI / 2.f, Mathf::PI};
    float start = startAngles[std::clamp(origin, 0, 3)];
    // With y up, angles grow anticlockwise, so a clockwise fill sweeps negative. Origin 2, amount
    // 0.25, clockwise starts at 90 degrees and ends at 0: the upper right quarter.
    float sweep = amount * 2.f * Mathf::PI * (clockwise ? -1.f : 1.f);
    std::vector<float> steps;
    // One step for each 5 degrees: a quarter turn takes 18, and a tiny wedge still gets 2.
    const int samples = std::max(2, static_cast<int>(std::ceil(amount * 72.f)));
    for (int i = 0; i <= samples; ++i) steps.push_back(static_cast<float>(i) / static_cast<float>(samples));
    // The corners, so the wedge keeps the rectangle's square edges.
    float cornerAngles[4] = {std::atan2(r.height, r.width), std::atan2(r.height, -r.width),
                             std::atan2(-r.height, -r.width), std::atan2(-r.height, r.width)};
    for (float corner : cornerAngles) {
        // atan2 gives angles within half a turn of 0, while the sweep may run past that, so each
        // corner is tried at whole turns either way. `f` is its place along the sweep: a square's
        // corner at 45 degrees in a sweep from 90 to 0 gives 0.5. The division needs a sweep other
        // than zero, which DrawImage ensures by returning on an empty fill.
        for (float turn = -4.f * Mathf::PI; turn <= 4.f * Mathf::PI; turn += 2.f * Mathf::PI) {
            float f = (corner + turn - start) / sweep;
            if (f > 0.f && f < 1.f) steps.push_back(f);
        }
    }
    // The corners were appended after the even steps; without sorting, the fan's triangles would
    // fold over each other.
    std::sort(steps.begin(), steps.end());
    std::vector<Vector2> points{r.Center()};
    for (float f : steps) points.push_back(Boundary(r, start + sweep * f));
    return points;
}
}  // namespace

// Points of a world-space canvas's plane (its units, origin at its pivot) to screen pixels with
// y up, through the picture's camera.
class UiRenderer::PlaneProjection {
public:
    PlaneProjection(const FrameCamera& camera, Vector2 screen)
        : viewProjection(camera.viewProjection),
          viewportMin(camera.rect.x * screen.x, camera.rect.y * screen.y),
          viewportSize(static_cast<float>(camera.pixelWidth), static_cast<float>(camera.pixelHeight)) {}

    // Call before ToScreen or Corners and again for each canvas; until then the matrix is the
    // identity and points are taken as clip coordinates.
    void SetPlane(const Transform& plane) { planeToClip = viewProjection * plane.LocalToWorldMatrix(); }

    // None outside the depth range: behind the near plane a projection turns the point around.
    std::optional<Vector2> ToScreen(Vector2 p) const {
        Vector4 clip = planeToClip * Vector4(p.x, p.y, 0.f, 1.f);
        // Written as a negated comparison so that a NaN w is rejected too.
        if (!(clip.w > 1e-6f) || clip.z < -clip.w || clip.z > clip.w) return std::nullopt;
        Vector2 ndc(clip.x / clip.w, clip.y / clip.w);
        // Normalised coordinates run from -1 to 1: 0 in a viewport that starts at 100 and is 800
        // wide lands on 500.
        Vector2 out = viewportMin + (ndc * 0.5f + Vector2(0.5f)) * viewportSize;
        if (!std::isfinite(out.x) || !std::isfinite(out.y)) return std::nullopt;
        return out;
    }

    // The rectangle's corners on the screen (lower-left, upper-left, upper-right, lower-right);
    // none when one cannot be projected or the quad misses the viewport.
    std::optional<std::array<Vector2, 4>> Corners(const ui::Rect& r) const {
        const Vector2 in[4] = {r.Min(), {r.x, r.YMax()}, r.Max(), {r.XMax(), r.y}};
        std::array<Vector2, 4> out;
        for (int i = 0; i < 4; ++i) {
            std::optional<Vector2> p = ToScreen(in[i]);
            if (!p) return std::nullopt;
            out[i] = *p;
        }
        // Compares bounding boxes, so a tilted quad whose box merely overlaps the viewport is
        // kept; clipping then removes what lies outside.
        ui::Rect b = Bounds(out), v = Viewport();
        if (b.XMax() < v.x || b.YMax() < v.y || b.x > v.XMax() || b.y > v.YMax()) return std::nullopt;
        return out;
    }

    ui::Rect Viewport() const { return {viewportMin.x, viewportMin.y, viewportSize.x, viewportSize.y}; }

    static ui::Rect Bounds(const std::array<Vector2, 4>& points) {
        Vector2 lo = points[0], hi = points[0];
        for (const Vector2& p : points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return ui::Rect::MinMax(lo, hi);
    }

private:
    Matrix4x4 viewProjection;
    Matrix4x4 planeToClip{1.f};
    Vector2 viewportMin;
    Vector2 viewportSize;
};

// Measures with the font that FontFor also gives DrawText for the same weight and size, so lines
// wrap at the widths that are really drawn.
class UiRenderer::Metrics : public TextMetrics {
public:
    explicit Metrics(const UiRenderer& owner) : owner(owner) {}
    float Width(std::string_view text, const ui::TextStyle& style, float px) const override {
        ImFont* font = owner.FontFor(style.bold, px);
        // No width limit and no wrapping here, since LayoutText breaks the lines. The end pointer
        // is needed because a string_view need not end in a null.
        return font->CalcTextSizeA(px, FLT_MAX, 0.f, text.data(), text.data() + text.size()).x;
    }
    float Ascent(const ui::TextStyle& style, float px) const override {
        ImFont* font = owner.FontFor(style.bold, px);
        // ImGui stores the ascent for the size the font was rasterised at: 30 pixels drawn from
        // the 20-pixel font scale it by 1.5.
        return font->Ascent * px / font->FontSize;
    }
    float Descent(const ui::TextStyle& style, float px) const override {
        ImFont* font = owner.FontFor(style.bold, px);
        // ImGui's descent is negative below the baseline, while TextMetrics promises a positive
        // one.
        return -font->Descent * px / font->FontSize;
    }

private:
    const UiRenderer& owner;
};

UiRenderer::UiRenderer(std::shared_ptr<GlSurface> s, const UiFonts& fonts) : surface(std::move(s)) {
    // The backend's start-up below makes GL calls, which need a current context.
    surface->MakeCurrent();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    // CreateContext selects the new context only when there was none, so it is selected explicitly
    // before the fonts and settings go in.
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // A drawing library here: no settings file, no log file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::filesystem::path regular = fonts.regular.empty() ? MOWER_DEFAULT_FONT : fonts.regular;
    std::filesystem::path bold = fonts.bold.empty() ? MOWER_DEFAULT_BOLD_FONT : fonts.bold;
    small = AddFont(regular, kSmallSize);
    large = AddFont(regular, kLargeSize);
    smallBold = AddFont(bold, kSmallSize);
    largeBold = AddFont(bold, kLargeSize);
    metrics = std::make_unique<Metrics>(*this);
    // The backend starts only if all four fonts loaded. When this ends false, Draw returns early
    // and nothing else has to check.
    ready = small && large && smallBold && largeBold && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!ready) Debug::LogError("Interface: the drawer could not start; the interface is not drawn");
    if (previous) ImGui::SetCurrentContext(previous);
}

UiRenderer::~UiRenderer() {
    surface->MakeCurrent();
    // Done while this surface's GL context is current, as GL objects can only be deleted in a
    // context that holds them.
    uploads.clear();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    // The backend sets this pointer when it starts, so it is null if the constructor stopped
    // before that, and shutting down would then fail an assertion.
    if (ImGui::GetIO().BackendRendererUserData) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context);
    if (previous && previous != context) ImGui::SetCurrentContext(previous);
}

ImFont* UiRenderer::FontFor(bool bold, float pixelSize) const {
    if (pixelSize <= kSwitchSize) return bold ? smallBold : small;
    return bold ? largeBold : large;
}

// Prefers the handle the scene's GL backend already has, and keeps a copy of its own only when
// that backend is absent or gives 0. Returns 0 for a null texture, which DrawImage takes as a
// plain fill.
unsigned UiRenderer::TextureFor(const std::shared_ptr<Texture>& texture) {
    if (!texture) return 0;
    if (RenderSystem* system = RenderSystem::Current())
        if (auto* gl = dynamic_cast<GlRenderBackend*>(&system->Backend()))
            if (unsigned handle = gl->TextureHandle(texture->Id())) return handle;
    Upload& u = uploads[texture->Id()];
    if (!u.texture) {
        u.texture = std::make_unique<GlTexture>();
        u.source = texture;
    }
    // Uploads on first use and again whenever the texture's version has moved on; otherwise the
    // copy is reused from frame to frame.
    if (u.texture->Handle() == 0 || u.texture->Version() != texture->Version()) u.texture->Upload(*texture);
    return u.texture->Handle();
}

void UiRenderer::Draw() {
    // Reset before the early returns, so a frame that draws nothing reports 0.
    drawnGraphics = 0;
    if (!ready) return;
    surface->MakeCurrent();
    glm::ivec2 size = surface->Size();
    // Both early returns come before the ImGui context is switched, so there is nothing to
    // restore.
    if (size.x < 1 || size.y < 1) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    screenHeight = static_cast<float>(size.y);
    // Drops copies whose textures no longer exist. It runs after MakeCurrent because it releases
    // GL textures.
    std::erase_if(uploads, [](const auto& entry) { return entry.second.source.expired(); });

    ImGuiIO& io = ImGui::GetIO();
    // One ImGui unit is one surface pixel, with the framebuffer scale at 1, so pixel positions go
    // in unscaled.
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
    io.DeltaTime = 1.f / 60.f;  // ImGui only animates its own widgets, which are not used
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // This list needs no ImGui window, and the calls below append to it in painting order.
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    if (ui::UiSystem* system = ui::UiSystem::Find()) {
        // Rectangles are read while drawing, so the layouts have to be up to date first.
        system->RebuildLayouts();
        std::vector<ui::Canvas*> roots = ui::Canvas::RootCanvasesInDrawOrder();
        // Without a camera, world-space canvases cannot be projected and are left out; the rest
        // are drawn all the same.
        if (const FrameCamera* camera = PictureCamera()) {
            std::vector<std::pair<float, ui::Canvas*>> labels;
            for (ui::Canvas* canvas : roots)
                if (canvas->GetRenderMode() == ui::RenderMode::WorldSpace &&
                    InCullingMask(camera->cullingMask, canvas->gameObject().Layer()))
                    labels.emplace_back(Distance(canvas->transform().Position(), camera->position), canvas);
            // Farthest first; equal distances keep the canvases' own order.
            std::stable_sort(labels.begin(), labels.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            PlaneProjection world(*camera, Vector2(static_cast<float>(size.x), static_cast<float>(size.y)));
            for (const auto& [distance, canvas] : labels) {
                // One projection serves all the labels, so it must be pointed at each canvas's
                // plane before that canvas is drawn.
                world.SetPlane(canvas->transform());
                DrawCanvas(list, *canvas, &world);
            }
        }
        // A second pass over the same list, so screen canvases cover the world's labels however
        // near those are.
        for (ui::Canvas* canvas : roots)
            if (canvas->GetRenderMode() != ui::RenderMode::WorldSpace) DrawCanvas(list, *canvas, nullptr);
    }
    ImGui::Render();
    // The surface's framebuffer is bound again because the work since MakeCurrent may have left
    // another one bound.
    glBindFramebuffer(GL_FRAMEBUFFER, surface->Framebuffer());
    glViewport(0, 0, size.x, size.y);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (previous && previous != context) ImGui::SetCurrentContext(previous);
}

// Each clip rectangle pushed here is popped on the same path; a missed pop would leave the
// following graphics clipped as well.
void UiRenderer::DrawCanvas(ImDrawList& list, ui::Canvas& canvas, const PlaneProjection* world) {
    if (world) {
        ui::Rect v = world->Viewport();
        // The camera may fill only part of the screen, and its labels must not spill out of that
        // part. ImGui wants the upper left corner first, hence x with YMax.
        list.PushClipRect(ImPoint({v.x, v.YMax()}, screenHeight), ImPoint({v.XMax(), v.y}, screenHeight),
                          true);
    }
    for (ui::Graphic* graphic : canvas.GraphicsInDrawOrder()) {
        std::optional<ui::Rect> clip = ui::RectMask2D::ClipRect(graphic->gameObject());
        if (clip) {
            ui::Rect c = Normalized(*clip);
            // An empty mask hides the graphic. Skipping before the push keeps the clip stack
            // balanced, as does the skip for corners that cannot be projected.
            if (c.width <= 0.f || c.height <= 0.f) continue;
            if (world) {
                // A mask in the plane clips to its projection's bounds: labels face the camera.
                auto corners = world->Corners(c);
                if (!corners) continue;
                c = PlaneProjection::Bounds(*corners);
            }
            list.PushClipRect(ImPoint({c.x, c.YMax()}, screenHeight), ImPoint({c.XMax(), c.y}, screenHeight),
                              true);
        }
        // A graphic that is neither an image nor a text draws nothing and is not counted.
        if (auto* image = dynamic_cast<ui::Image*>(graphic))
            DrawImage(list, *image, world);
        else if (auto* text = dynamic_cast<ui::Text*>(graphic))
            DrawText(list, *text, world);
        if (clip) list.PopClipRect();
    }
    if (world) list.PopClipRect();
}

void UiRenderer::DrawImage(ImDrawList& list, ui::Image& image, const PlaneProjection* world) {
    ui::Rect r = Normalized(image.rectTransform().GetWorldRect());
    Color color = image.EffectiveColor();
    // Leaving on an empty rectangle also protects the divisions by its width and height further
    // down.
    if (r.width <= 0.f || r.height <= 0.f || color.a <= 0.f) return;
    std::shared_ptr<Texture> sprite = SpriteLibrary::Find(image.Sprite());
    unsigned texture = TextureFor(sprite);
    // Shrinks the rectangle around its centre to the picture's shape: a square sprite in 200 by
    // 100 is drawn 100 by 100, with 50 free on either side.
    if (texture && image.PreserveAspect() && sprite->height() > 0) {
        float aspect = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
        Vector2 c = r.Center();
        if (r.width / r.height > aspect)
            r = {c.x - r.height * aspect * 0.5f, r.y, r.height * aspect, r.height};
        else
            r = {r.x, c.y - r.width / aspect * 0.5f, r.width, r.width / aspect};
    }

    // One corner behind the camera or beyond the far plane drops the whole image, as does a quad
    // outside the viewport.
    if (world && !world->Corners(r)) return;

    std::vector<Vector2> polygon;
    float amount = image.FillAmount();
    // A full amount takes the plain quad below, whatever the fill method.
    if (image.GetType() == ui::Image::Type::Filled && amount < 1.f) {
        if (amount <= 0.f) return;
        // Only the outline is cut down; the texture coordinates are still taken from `r`, so a
        // partial fill uncovers the picture rather than squeezing it.
        ui::Rect part = r;
        switch (image.GetFillMethod()) {
            case ui::Image::FillMethod::Horizontal:
                part.width = r.width * amount;
                // The part hugs the left edge unless the origin is the right: 0.25 of a width of
                // 200 is then the last 50.
                if (image.FillOrigin() == ui::Image::Right) part.x = r.XMax() - part.width;
                break;
            case ui::Image::FillMethod::Vertical:
                part.height = r.height * amount;
                if (image.FillOrigin() == ui::Image::Top) part.y = r.YMax() - part.height;
                break;
            case ui::Image::FillMethod::Radial360:
                polygon = RadialFill(r, image.FillOrigin(), amount, image.FillClockwise());
                break;
        }
        if (polygon.empty()) polygon = {part.Min(), {part.x, part.YMax()}, part.Max(), {part.XMax(), part.y}};
    } else {
        polygon = {r.Min(), {r.x, r.YMax()}, r.Max(), {r.XMax(), r.y}};
    }

    ImGuiIO& io = ImGui::GetIO();
    // A plain fill uses the font atlas and its white pixel, so the vertex colour comes through
    // unchanged by the texture.
    ImTextureID id =
        texture ? reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)) : io.Fonts->TexID;
    list.PushTextureID(id);
    const int n = static_cast<int>(polygon.size());
    // A fan of n points has n - 2 triangles: a quad reserves 6 indices and 4 vertices. The writes
    // below must match these counts exactly.
    list.PrimReserve((n - 2) * 3, n);
    // Read after PrimReserve, which may start a new vertex range and set the index back to 0.
    ImDrawIdx base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    ImU32 col = ToImColor(color);
    for (const Vector2& p : polygon) {
        // Texture rows start at the bottom, as screen y does, so uv follows the point directly.
        ImVec2 uv =
            texture ? ImVec2((p.x - r.x) / r.width, (p.y - r.y) / r.height) : io.Fonts->TexUvWhitePixel;
        // Inside the rectangle, whose corners all projected, so every point projects too.
        Vector2 at = world ? world->ToScreen(p).value_or(p) : p;
        list.PrimWriteVtx(ImPoint(at, screenHeight), uv, col);
    }
    // Each triangle joins the first point to two neighbours: 0,1,2 and 0,2,3 for a quad. A wedge
    // of more than half a turn works too, because its first point is the centre.
    for (int i = 1; i + 1 < n; ++i) {
        list.PrimWriteIdx(base);
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    list.PopTextureID();
    ++drawnGraphics;
}

void UiRenderer::DrawText(ImDrawList& list, ui::Text& text, const PlaneProjection* world) {
    ui::RectTransform& rect = text.rectTransform();
    ui::Rect r = Normalized(rect.GetWorldRect());
    std::vector<ui::TextRun> runs = text.Runs();
    if (runs.empty()) return;
    // Taken without its sign, so a mirrored label keeps a positive size.
    float scale = std::abs(rect.GetWorldScale().y);
    if (world) {
        // Upright on the screen in the projected rectangle, scaled by screen pixels per plane
        // unit at the rectangle's centre (one unit measured across it, so an empty rectangle
        // with overflowing text still has a size).
        if (!world->Corners(r)) return;
        Vector2 c = r.Center();
        auto left = world->ToScreen(c - Vector2(0.5f, 0.f)), right = world->ToScreen(c + Vector2(0.5f, 0.f));
        auto down = world->ToScreen(c - Vector2(0.f, 0.5f)), up = world->ToScreen(c + Vector2(0.f, 0.5f));
        auto centre = world->ToScreen(c);
        // The corners can project while a point half a unit off the centre does not, for instance
        // with a small rectangle close to the near plane.
        if (!left || !right || !down || !up || !centre) return;
        float across = glm::distance(*left, *right), tall = glm::distance(*down, *up);
        Vector2 size(r.width * across, r.height * tall);
        r = {centre->x - size.x * 0.5f, centre->y - size.y * 0.5f, size.x, size.y};
        // The vertical measure sets the size of the letters: at 40 pixels per unit, a font size of
        // 1 becomes 40 pixels and a rectangle 2 units high becomes 80.
        scale *= tall;
    }
    TextLayoutOptions options;
    options.alignment = text.Alignment();
    options.wrap = text.HorizontalOverflow() == ui::Text::HorizontalWrapMode::Wrap;
    options.truncate = text.VerticalOverflow() == ui::Text::VerticalWrapMode::Truncate;
    options.lineSpacing = text.LineSpacing();
    options.scale = scale;
    // The rectangle and scale are in screen pixels by now, for world canvases too, so wrapping and
    // truncation follow the size seen on the screen.
    std::vector<PlacedText> placed = LayoutText(runs, r, options, *metrics);
    Color tint = text.RendererColor();
    float alpha = ui::CanvasGroup::Resolve(text.gameObject()).alpha;
    for (const PlacedText& p : placed) {
        Color color = p.style.color * tint;
        color.a *= alpha;
        // Each piece is judged by itself, since a run's style may have its own alpha and size.
        if (color.a <= 0.f || p.pixelSize < 1.f) continue;
        ImFont* font = FontFor(p.style.bold, p.pixelSize);
        // AddText appends its glyphs to the shared buffer, so this marks where the piece starts
        // and keeps the slant off earlier ones.
        int first = list.VtxBuffer.Size;
        list.AddText(font, p.pixelSize, ImPoint(p.topLeft, screenHeight), ToImColor(color), p.text.data(),
                     p.text.data() + p.text.size());
        if (p.style.italic) {
            // Slant about the baseline: the tops of the glyphs lean right.
            float baseline = screenHeight - p.baseline;
            // Here y runs down, so points above the baseline give a positive difference: 10 above
            // move 2 right, while a descender 5 below moves 1 left.
            for (int i = first; i < list.VtxBuffer.Size; ++i)
                list.VtxBuffer[i].pos.x += (baseline - list.VtxBuffer[i].pos.y) * kItalicSlant;
        }
    }
    // A text with runs counts even if each of its pieces was skipped above.
    ++drawnGraphics;
}

}  // namespace engine::backend
