#pragma once
// The state of the geometry grass's authoring brush, kept on the object whose mesh of painted
// grass points ToonGrassOperation_KVR turns into blades. The brush itself is an editor tool
// outside the running game; in play this is only the data it left: the mesh, the brush settings
// and the lists it builds the mesh from (one entry per grass point; `length` holds the width and
// height multipliers the generator reads as the point's uv).
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"

class ToonGrassPainter_KVR : public engine::Component {
public:
    std::shared_ptr<engine::Mesh> mesh;
    engine::Ref<engine::MeshFilter> filter;
    engine::Color AdjustedColor = engine::Colors::white;
    int grassLimit = 50000;
    engine::Vector3 lastPosition{0.f};
    int toolbarInt = 0;
    int toolbarIntEdit = 0;

    std::vector<engine::Vector3> positions;
    std::vector<engine::Color> colors;
    std::vector<int> indicies;
    std::vector<engine::Vector3> normals;
    std::vector<engine::Vector2> length;
    int i = 0;

    float sizeWidth = 1.f;
    float sizeLength = 1.f;
    float density = 1.f;
    float normalLimit = 1.f;
    float rangeR = 0.f;
    float rangeG = 0.f;
    float rangeB = 0.f;
    engine::LayerMask hitMask{1};    // layer 0 only
    engine::LayerMask paintMask{1};  // layer 0 only
    float brushSize = 0.f;
    float brushFalloffSize = 0.f;
    float Flow = 0.f;
    float flowTimer = 0.f;
    engine::Vector2 mousePos{0.f};
    engine::Vector3 hitPosGizmo{0.f};
    engine::Vector3 hitPos{0.f};
    engine::Vector3 hitNormal{0.f};
    std::vector<int> indi;

    ~ToonGrassPainter_KVR() override;
};
