/*
 * Samples one texture pixel per frame from the object's position, logs it, colours the line with
 * it and publishes it through LastSample.
 */
#include "game/world/test_ground_sampler.h"

#include <cmath>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/texture.h"

TestGroundSampler::~TestGroundSampler() = default;

// With st.x 0.5, k.x 2, st.z 10 and p.x 3.3, x is 0.5 * 2 * 13.3 = 13.3, rounded to 13; halves
// round away from zero, so 13.5 gives 14 and -13.5 gives -14.
glm::ivec2 TestGroundSampler::PixelOf(const engine::Vector4& st, const engine::Vector3& k,
                                      const engine::Vector3& p) {
    return {static_cast<int>(std::lround(st.x * k.x * (st.z + p.x))),
            static_cast<int>(std::lround(st.y * k.z * (st.w + p.z)))};
}

void TestGroundSampler::Update() {
    // Cleared first, so the early return below leaves no sample from an earlier frame.
    lastSample.reset();
    const InstancedIndirectGrassRenderer* renderer = instancedIndirect.Get();
    const engine::Material* material = renderer ? renderer->InstanceMaterial().get() : nullptr;
    const std::shared_ptr<engine::Texture> texture =
        material ? material->GetTexture("_BaseColorTexture") : nullptr;
    if (!texture) return;
    const engine::Vector3 p = transform().Position();
    Sample sample;
    sample.pixel =
        PixelOf(material->GetVector("_BaseColorTexture_ST"), renderer->transform().LocalScale(), p);
    sample.color = texture->GetPixel(sample.pixel.x, sample.pixel.y);
    engine::Debug::Log(std::to_string(sample.pixel.x) + "/" + std::to_string(sample.pixel.y), this);
    if (auto* line = gameObject().GetComponent<engine::LineRenderer>()) {
        const engine::Vector3 points[] = {p, p + engine::Vec3::up * kLineHeight};
        // The points are built from the object's world position, so the line must not apply its
        // own transform to them again.
        line->useWorldSpace = true;
        line->SetPositions(points);
        line->startColor = line->endColor = sample.color;
    }
    lastSample = sample;
}
