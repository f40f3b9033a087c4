// A painted mask on the OpenGL renderer: what the brush paints shows on the next frame, and the
// mask goes up to the GPU again only in frames after it changed.
#include <gtest/gtest.h>

#include "engine/backend/gl_render_backend.h"
#include "engine/render/paintable_texture.h"
#include "tests/engine/backend/gl_fixture.h"

namespace engine::backend {
namespace {

using testing::GlTest;
using testing::Near;

TEST_F(GlTest, APaintedMaskIsUploadedOnlyAfterItChanges) {
    GlRenderBackend* gl = backend->Renderer();
    ASSERT_NE(gl, nullptr);
    // A flat field filling the view from above, its unlit colour times the mask.
    MakeCamera({0.f, 10.f, 0.f}, {90.f, 0.f, 0.f});
    MeshRenderer* field = MakeBox("Field", Vec3::zero, Colors::white, "Unlit", {40.f, 0.1f, 40.f});
    auto* mask = field->gameObject().AddComponent<PaintableTexture>();
    mask->clearColor = Colors::black;
    ASSERT_TRUE(mask->Configure({-20.f, -20.f}, {40.f, 40.f}, 40, 40));
    field->sharedMaterial()->SetMainTexture(mask->Mask());

    Frame();
    const int64_t first = gl->TextureUploads();
    EXPECT_GE(first, 1);
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Colors::black));
    Frame(3);
    EXPECT_EQ(gl->TextureUploads(), first) << "an unchanged mask stays on the GPU";

    // Two paints in one frame cost one upload.
    mask->PaintAt(Vec3::zero, 3.f, Colors::white);
    mask->PaintAt({1.f, 0.f, 0.f}, 3.f, Colors::white);
    Frame();
    EXPECT_EQ(gl->TextureUploads(), first + 1);
    Reread();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Colors::white, 8));
    EXPECT_TRUE(Near(Pixel(2, 2), Colors::black)) << "only the painted spot";

    // A paint that changes nothing (outside the field) is no upload either.
    mask->PaintAt({500.f, 0.f, 500.f}, 3.f, Colors::white);
    Frame();
    EXPECT_EQ(gl->TextureUploads(), first + 1);
}

}  // namespace
}  // namespace engine::backend
