#pragma once
// A runtime with a render system on a null backend the test can inspect, a 1080x1920 screen,
// and clean shader globals and environment.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"

namespace engine::testing {

class RenderTest : public ::testing::Test {
protected:
    RenderTest() {
        Screen::Set(1080, 1920);
        Shader::ClearGlobals();
        auto owned = std::make_unique<NullRenderBackend>();
        backend = owned.get();
        system = &runtime.AddSystem<RenderSystem>(std::move(owned));
    }
    ~RenderTest() override { Shader::ClearGlobals(); }

    GameObject* Make(const std::string& name, const Vector3& position = Vec3::zero) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        return go;
    }
    void Step(float dt = 1.f / 60.f) { runtime.Step(dt); }

    Runtime runtime;
    NullRenderBackend* backend = nullptr;
    RenderSystem* system = nullptr;
};

}  // namespace engine::testing
