#pragma once
// A runtime with the desktop backend off screen (EGL; Mesa's software renderer is enough), a
// small screen, clean render settings and shader globals, and helpers to read pixels back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/backend/desktop_backend.h"
#include "engine/core/application.h"
#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"

namespace engine::backend::testing {

class GlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    void SetUp() override {
        Shader::ClearGlobals();
        DesktopOptions options;
        options.offscreen = true;
        options.width = width;
        options.height = height;
        options.audio = false;
        options.maxGlVersion = maxGlVersion;
        backend = DesktopBackend::Create(options);
        ASSERT_NE(backend, nullptr) << "no off-screen OpenGL context (EGL with Mesa)";
    }
    void TearDown() override {
        backend.reset();
        Shader::ClearGlobals();
    }

    // One frame: the frame loop draws the scene, then the interface goes over it.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            runtime.Step(1.f / 60.f);
            backend->EndFrame();
        }
    }

    // The pixel at screen coordinates from the bottom-left, as drawn by the last frame.
    Color32 Pixel(int x, int y) {
        if (screen.empty()) screen = backend->ReadScreen();
        if (x < 0 || y < 0 || x >= width || y >= height) {
            ADD_FAILURE() << "pixel " << x << ", " << y << " is off the screen";
            return {};
        }
        size_t at = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4u;
        return {screen[at], screen[at + 1], screen[at + 2], screen[at + 3]};
    }
    Color32 PixelAt(const Vector2& p) { return Pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
    // Read the screen again at the next Pixel call.
    void Reread() { screen.clear(); }

    Camera* MakeCamera(const Vector3& position, const Vector3& euler = Vec3::zero) {
        GameObject* go = GameObject::Create("Camera");
        go->transform().SetPosition(position);
        go->transform().SetRotation(Quat::Euler(euler));
        return go->AddComponent<Camera>();
    }

    MeshRenderer* MakeBox(const std::string& name, const Vector3& position, const Color& color,
                          const std::string& shader = "Unlit", const Vector3& size = Vec3::one) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        go->AddComponent<MeshFilter>()->sharedMesh = MeshBuilder::Box(size);
        auto* renderer = go->AddComponent<MeshRenderer>();
        auto material = std::make_shared<Material>(shader);
        material->SetColor(color);
        renderer->SetSharedMaterial(material);
        return renderer;
    }

    // The screen's size and the newest OpenGL to use (0: the driver's); a fixture may change
    // them before SetUp.
    int width = kWidth;
    int height = kHeight;
    int maxGlVersion = 0;
    Runtime runtime;
    std::unique_ptr<DesktopBackend> backend;
    std::vector<uint8_t> screen;
};

// Each channel within `tolerance` steps of 255.
inline ::testing::AssertionResult Near(Color32 actual, const Color& expected, int tolerance = 3) {
    Color32 e = ToColor32(expected);
    auto off = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, e.r) || off(actual.g, e.g) || off(actual.b, e.b))
        return ::testing::AssertionFailure()
               << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ") is not ("
               << int(e.r) << ", " << int(e.g) << ", " << int(e.b) << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace engine::backend::testing
