#pragma once
// Draws the interface model over the 3D picture with Dear ImGui's draw lists: the active root
// canvases back to front, each canvas's graphics in its draw order, clipped by their masks.
// Only drawing happens here; presses are the event system's (engine/ui), which tests the same
// rectangles, so what is drawn is what takes the pointer.
//
// World-space canvases come first, farthest from the camera first, so every overlay is over
// them. They are seen through the camera the 3D picture was drawn with (the main camera's frame
// camera, else the last base camera drawn to the screen) and only when their layer is in its
// culling mask. Each graphic's rectangle is mapped to the world and projected: images are drawn
// at their projected corners (textures interpolated on the screen, not perspective-correct),
// and text is laid out as on an overlay, upright in the projected rectangle, at its size times
// the rectangle's projected height per unit, so a label reads smaller as it moves away. A
// graphic with a corner behind the camera's near plane, or whose projection misses the
// camera's viewport, is not drawn: labels face the camera, so nothing is lost that a player
// would read.
//
//   Image  its sprite (see SpriteLibrary) or a plain fill, in the graphic's effective colour
//          (tints and group alpha included); Filled images show fillAmount of the picture
//          (horizontal, vertical or radial from their origin); preserveAspect fits the
//          sprite's shape into the rectangle. Sliced and tiled images are drawn simple.
//   Text   its rich-text runs laid out by LayoutText, each in its colour, size and weight;
//          italic runs are slanted. The font is DejaVu Sans (Debian's fonts-dejavu-core),
//          rasterised at two sizes and scaled to the asked one.
//
// ImGui's own windows are not used, and its input is not fed: it is a drawing library here.
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "engine/backend/gl_resources.h"
#include "engine/backend/gl_surface.h"

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace engine::ui {
class Canvas;
class Image;
class Text;
}  // namespace engine::ui

namespace engine::backend {

struct UiFonts {
    std::filesystem::path regular;  // empty: DejaVu Sans
    std::filesystem::path bold;     // empty: DejaVu Sans Bold
};

class UiRenderer {
public:
    // The surface's context must be current. A font that cannot be read is logged and replaced
    // by ImGui's built-in one, so text still shows.
    UiRenderer(std::shared_ptr<GlSurface> surface, const UiFonts& fonts = {});
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool IsReady() const { return ready; }
    // Draws the current runtime's interface onto the surface's screen, over what is there.
    void Draw();
    // Graphics drawn by the last Draw.
    int LastDrawnGraphics() const { return drawnGraphics; }

private:
    class Metrics;
    class PlaneProjection;
    // `world` maps a world-space canvas's plane to the screen; null for overlay canvases.
    void DrawCanvas(ImDrawList& list, ui::Canvas& canvas, const PlaneProjection* world);
    void DrawImage(ImDrawList& list, ui::Image& image, const PlaneProjection* world);
    void DrawText(ImDrawList& list, ui::Text& text, const PlaneProjection* world);
    // The GL texture to draw a texture resource with: the renderer's copy when it drew into
    // one (a camera's target), else this drawer's own upload of the CPU pixels.
    unsigned TextureFor(const std::shared_ptr<Texture>& texture);
    ImFont* FontFor(bool bold, float pixelSize) const;

    std::shared_ptr<GlSurface> surface;
    ImGuiContext* context = nullptr;
    ImFont* small = nullptr;
    ImFont* large = nullptr;
    ImFont* smallBold = nullptr;
    ImFont* largeBold = nullptr;
    std::unique_ptr<Metrics> metrics;
    struct Upload {
        std::weak_ptr<Texture> source;
        std::unique_ptr<GlTexture> texture;
    };
    std::unordered_map<ResourceId, Upload> uploads;
    bool ready = false;
    int drawnGraphics = 0;
    float screenHeight = 0.f;
};

}  // namespace engine::backend
