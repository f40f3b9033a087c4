/*
 * Culls the island's grass and draws it with one indirect call per frame. LateUpdate refreshes the
 * material values, rebuilds the buffers when they are missing or out of date, collects the grid
 * cells in view, dispatches the culling kernel per run of cells, copies the number of appended ids
 * into the draw arguments and draws. The kernel exists as GLSL, as a per-thread CPU function and
 * as a faster whole-dispatch CPU function, which all have to give the same answer as
 * IsBladeVisible. The faster one also reads hints that LateUpdate leaves in a shared static just
 * before dispatching.
 */
#include "game/world/instanced_indirect_grass_renderer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "engine/core/templates.h"
#include "engine/render/geometry_utility.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"
#include "engine/render/system_info.h"
#include "game/progression/upgrade_information.h"
#include "game/world/camera_control.h"
#include "game/world/grass_roll.h"
#include "game/world/player_controller.h"
#include "game/world/power_up.h"

engine::RuntimeField<engine::Ref<InstancedIndirectGrassRenderer>> InstancedIndirectGrassRenderer::Instance;
// LastCheckedNum starts at -1, so the two differ on a new renderer and its first LateUpdate with
// blade positions builds the buffers.
engine::RuntimeField<int> InstancedIndirectGrassRenderer::sizeAdjustment = 1;

namespace {

constexpr const char* kCullingShaderName = "Grass/InstancedIndirectCulling";
constexpr const char* kCullingKernelName = "CSMain";
// Buffers are bound and dispatches made by this index, while CullingShader registers the kernel by
// name, so the culling kernel has to stay the shader's first.
constexpr int kCullingKernel = 0;
// The layout of an indexed indirect draw: index count, instance count, first index, base vertex,
// first instance, each a 32-bit word. The instance count therefore sits at byte 4.
constexpr int kArgsElements = 5;
// A blade stands up to a unit tall: a little room outside the clip volume keeps the tips of
// blades rooted just off screen.
constexpr float kClipMargin = 1.1f;

struct CullingIds {
    int allPositions = engine::Shader::PropertyToID("_AllInstancesPosWSBuffer");
    int visibleIds = engine::Shader::PropertyToID("_VisibleInstancesOnlyPosWSIDBuffer");
    int startOffset = engine::Shader::PropertyToID("_StartOffset");
    int runLength = engine::Shader::PropertyToID("_RunLength");
    int maxDrawDistance = engine::Shader::PropertyToID("_MaxDrawDistance");
};

// The ids are looked up on first use rather than during static initialisation, so the order in
// which other translation units start up does not matter.
const CullingIds& Ids() {
    static const CullingIds ids;
    return ids;
}

// The culling kernel on the CPU: thread t tests blade _StartOffset + t while t lies inside the
// run (_RunLength) and the blade inside the buffer. The CPU runs a dispatch's threads in order
// from thread 0, so the dispatch's values are read once, by its thread 0, not once per blade.
struct DispatchValues {
    engine::ComputeBuffer* positions = nullptr;
    engine::ComputeBuffer* visible = nullptr;
    engine::Matrix4x4 viewProjection{1.f};
    float maxDrawDistance = 0.f;
    // 64 bits wide, so that start + t cannot overflow even when both come from large ints.
    int64_t start = 0;
    int64_t length = 0;
};

void CullBlade(const engine::ComputeKernelContext& context, const engine::ComputeThreadId& id) {
    // Kept between calls: threads after 0 work with what thread 0 stored, so dispatches of this
    // kernel must not interleave.
    static DispatchValues values;
    const int64_t t = id.dispatchThreadId.x;
    if (t == 0) {
        const CullingIds& ids = Ids();
        values.positions = context.GetBuffer(ids.allPositions);
        values.visible = context.GetBuffer(ids.visibleIds);
        values.viewProjection = context.GetMatrix("_VPMatrix");
        values.maxDrawDistance = context.GetFloat(ids.maxDrawDistance);
        values.start = context.GetInt(ids.startOffset);
        values.length = context.GetInt(ids.runLength);
    }
    // A dispatch runs whole groups, so surplus threads leave here. With groups of 64, a run of 100
    // blades needs two groups, and threads 100 to 127 do nothing.
    if (!values.positions || !values.visible || t >= values.length) return;
    const int64_t index = values.start + t;
    const auto blades = std::as_const(*values.positions).As<engine::Vector3>();
    if (index < 0 || index >= static_cast<int64_t>(blades.size())) return;
    if (InstancedIndirectGrassRenderer::IsBladeVisible(values.viewProjection, values.maxDrawDistance,
                                                       blades[static_cast<size_t>(index)]))
        values.visible->Append(static_cast<uint32_t>(index));
}

// The culling kernel's whole dispatch on the CPU, with CullBlade's result (the same ids in the
// same order). The renderer leaves hints for the dispatches it is about to make: which stretches
// of the sorted blades lie in cells wholly inside the predicate's volume (taken without a test)
// or wholly outside it (skipped); the rest is tested blade by blade in one tight loop. Hints for
// other values (another matrix, buffer or distance) are ignored and every blade is tested.
struct CullingSpan {
    // Half-open range of indices into the sorted blades: start belongs to the span, end does not.
    int64_t start = 0;
    int64_t end = 0;
    enum Side : uint8_t { Outside, Inside, Crossing } side = Crossing;
};
struct CullingHints {
    // Compared by address and not read through. Null matches no dispatch, because CullRun has
    // already returned when its own buffer is null.
    const engine::ComputeBuffer* positions = nullptr;
    engine::Matrix4x4 viewProjection{1.f};
    float maxDrawDistance = 0.f;
    std::vector<CullingSpan> spans;  // ascending, not overlapping
};
CullingHints& Hints() {
    static CullingHints hints;
    return hints;
}

// Where a box of blade positions stands for IsBladeVisible: every blade passes (Inside), every
// blade fails (Outside), or it cannot tell. Each of the predicate's conditions is linear in the
// position, so its extremes over the box are at corners; a margin far above float rounding keeps
// blades near a boundary on the tested side.
CullingSpan::Side Classify(const engine::Matrix4x4& m, float maxDistance, const engine::Vector3& lo,
                           const engine::Vector3& hi) {
    // Written as a negated "all in order" so that NaN corners, as well as an inverted box, end up
    // as Crossing and get tested blade by blade.
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return CullingSpan::Crossing;
    struct Range {
        // scale adds up the sizes of the terms without their signs. Large terms can cancel to a
        // small value and still carry large rounding errors, so the tolerance is taken from scale
        // and not from min or max.
        double min, max, scale;
    };
    // Row r of the matrix (clip component r) plus k times row w, over the box.
    auto range = [&](int r, double k, double sign) {
        Range out{0.0, 0.0, 0.0};
        for (int j = 0; j < 4; ++j) {
            // The matrix is indexed column first, so m[j][r] is row r's factor for axis j. The
            // conditions combine a signed clip row with k times the w row into one linear
            // function.
            const double a = sign * m[j][r] + k * m[j][3];
            // The fourth column is the translation: a position has w = 1, so it adds the same
            // amount everywhere in the box.
            if (j == 3) {
                out.min += a;
                out.max += a;
                out.scale += std::abs(m[j][r]) + std::abs(k * m[j][3]);
                continue;
            }
            // A negative factor swaps which end gives the minimum. With a = -2, lo = 1 and hi = 3,
            // the products are -2 and -6, so min gains -6 and max gains -2.
            const double l = a * lo[j], h = a * hi[j];
            out.min += std::min(l, h);
            out.max += std::max(l, h);
            out.scale +=
                (std::abs(m[j][r]) + std::abs(k * m[j][3])) * std::max(std::abs(lo[j]), std::abs(hi[j]));
        }
        return out;
    };
    // Widened from the float constant, so it has exactly the value IsBladeVisible multiplies by,
    // not the double 1.1.
    const double margin = static_cast<double>(kClipMargin);
    const Range w = range(3, 0.0, 1.0);
    // Each condition as "value >= 0"; w > 0 is one with a strict bound, kept by the margin.
    const Range conditions[] = {
        w,
        {static_cast<double>(maxDistance) - w.max, static_cast<double>(maxDistance) - w.min,
         w.scale + std::abs(static_cast<double>(maxDistance))},
        range(0, margin, -1.0),  // 1.1 w - x
        range(0, margin, 1.0),   // 1.1 w + x
        range(1, margin, -1.0),
        range(1, margin, 1.0),
        range(2, 1.0, -1.0),  // w - z
    };
    bool inside = true;
    for (const Range& c : conditions) {
        // With a scale of 1000 the tolerance is about 0.1: a condition whose minimum is 0.05 does
        // not count as met throughout, and the box stays Crossing.
        const double tolerance = 1e-4 * c.scale + 1e-6;
        // One condition that fails over the whole box rejects it, while Inside needs all seven to
        // hold. NaN fails both comparisons in this loop and so leads to Crossing.
        if (c.max < -tolerance) return CullingSpan::Outside;
        if (!(c.min > tolerance)) inside = false;
    }
    return inside ? CullingSpan::Inside : CullingSpan::Crossing;
}

// Replaces the thread-by-thread loop for a whole dispatch. It works out the range of blades those
// threads would have tested, then walks the hints across it and appends ids in ascending order, as
// CullBlade would.
void CullRun(const engine::ComputeKernelContext& context) {
    const CullingIds& ids = Ids();
    engine::ComputeBuffer* positions = context.GetBuffer(ids.allPositions);
    engine::ComputeBuffer* visible = context.GetBuffer(ids.visibleIds);
    if (!positions || !visible) return;
    const engine::Matrix4x4 viewProjection = context.GetMatrix("_VPMatrix");
    const float maxDistance = context.GetFloat(ids.maxDrawDistance);
    const int64_t start = context.GetInt(ids.startOffset);
    const int64_t length = context.GetInt(ids.runLength);
    const glm::uvec3 groups = context.ThreadGroups(), size = context.ThreadGroupSize();
    // Widened before multiplying, so a large group count does not wrap in 32 bits. Two groups of
    // 64 by 1 by 1 give 128 threads.
    const int64_t threads = static_cast<int64_t>(groups.x) * groups.y * groups.z * size.x * size.y * size.z;
    const auto blades = std::as_const(*positions).As<engine::Vector3>();
    // Thread t tests blade start + t while t < length and the blade lies in the buffer.
    const int64_t begin = std::max<int64_t>(start, 0);
    // Three limits apply: the run, the dispatched threads and the buffer. With start 100, length
    // 70 and 128 threads, the end is 170, or the buffer's size if that is smaller.
    const int64_t end =
        std::min<int64_t>(start + std::min(length, threads), static_cast<int64_t>(blades.size()));
    if (begin >= end) return;

    const bool wordIds = visible->stride() == static_cast<int>(sizeof(uint32_t));
    // Continues from the current count, because the dispatches of one frame share the buffer and
    // each adds its ids after those of the runs before it.
    uint32_t n = visible->CounterValue();
    const std::span<uint32_t> out = wordIds ? visible->As<uint32_t>() : std::span<uint32_t>();
    const uint32_t capacity =
        static_cast<uint32_t>(std::min<size_t>(out.size(), static_cast<size_t>(visible->count())));
    // Handles blades from..to-1, either tested or taken as they are. It relies on n staying at or
    // below capacity, since the room left is an unsigned subtraction.
    auto take = [&](int64_t from, int64_t to, bool test) {
        // Room is checked for the whole stretch, as if each blade passed. With capacity 1000, n at
        // 900 and a stretch of 150, the 100 free slots are too few and the slow path runs.
        if (!wordIds || capacity - n < static_cast<uint64_t>(to - from)) {
            // Near full (or ids of another size): one Append at a time, which stops when full.
            visible->SetCounterValue(n);
            // Append works on the buffer's own counter, so n is stored before this loop and read
            // back after it.
            for (int64_t i = from; i < to; ++i)
                if (!test || InstancedIndirectGrassRenderer::IsBladeVisible(viewProjection, maxDistance,
                                                                            blades[static_cast<size_t>(i)]))
                    visible->Append(static_cast<uint32_t>(i));
            n = visible->CounterValue();
            return;
        }
        if (!test) {
            for (int64_t i = from; i < to; ++i) out[n++] = static_cast<uint32_t>(i);
            return;
        }
        for (int64_t i = from; i < to; ++i) {
            // The id is written before the test and n advances only on a pass, which avoids a
            // branch per blade. If 7 passes, 8 fails and 9 passes, 9 overwrites 8 and the result
            // is 7, 9. A failed id left at the end lies beyond the count.
            out[n] = static_cast<uint32_t>(i);
            n += InstancedIndirectGrassRenderer::IsBladeVisible(viewProjection, maxDistance,
                                                                blades[static_cast<size_t>(i)])
                     ? 1u
                     : 0u;
        }
    };

    // The hints must match exactly. If they do not, at stays at begin and the final take tests the
    // full range.
    const CullingHints& hints = Hints();
    int64_t at = begin;
    if (hints.positions == positions && hints.maxDrawDistance == maxDistance &&
        hints.viewProjection == viewProjection) {
        // Finds the first span ending after begin. The binary search depends on the spans being in
        // ascending order.
        auto span = std::lower_bound(hints.spans.begin(), hints.spans.end(), begin,
                                     [](const CullingSpan& s, int64_t i) { return s.end <= i; });
        // For blades 100 to 299 and spans 50-150 Inside, 150-200 Outside and 250-400 Crossing:
        // 100-149 are taken, 150-199 skipped, the gap 200-249 tested, and 250-299 tested as well.
        for (; span != hints.spans.end() && span->start < end; ++span) {
            // Starting no earlier than at keeps a blade from being appended twice.
            const int64_t from = std::max(span->start, at), to = std::min(span->end, end);
            if (from >= to) continue;
            // Blades between two spans have no hint, so they are tested rather than assumed
            // visible or hidden.
            if (at < from) take(at, from, true);
            if (span->side != CullingSpan::Outside) take(from, to, span->side == CullingSpan::Crossing);
            at = to;
        }
    }
    if (at < end) take(at, end, true);
    // Publishes the ids written directly through the span, which did not move the buffer's
    // counter. The next dispatch and CopyCount read it from there.
    visible->SetCounterValue(n);
}

// The culling kernel on the GPU: CullBlade and IsBladeVisible in GLSL, step for step.
constexpr const char* kCullingGlsl = R"(#version 430
layout(local_size_x = 64) in;
layout(std430) readonly buffer _AllInstancesPosWSBuffer { float positions[]; };
layout(std430) writeonly buffer _VisibleInstancesOnlyPosWSIDBuffer { uint visible[]; };
layout(binding = 0) uniform atomic_uint _VisibleInstancesOnlyPosWSIDBuffer_Counter;
uniform mat4 _VPMatrix;
uniform float _MaxDrawDistance;
uniform int _StartOffset;
uniform int _RunLength;
void main() {
    int t = int(gl_GlobalInvocationID.x);
    if (t >= _RunLength) return;
    int index = _StartOffset + t;
    if (index < 0 || index >= positions.length() / 3) return;
    vec3 p = vec3(positions[3 * index], positions[3 * index + 1], positions[3 * index + 2]);
    vec4 clip = _VPMatrix * vec4(p, 1.0);
    if (!(clip.w > 0.0) || clip.w > _MaxDrawDistance) return;
    float limit = clip.w * 1.1;
    if (abs(clip.x) > limit || abs(clip.y) > limit || clip.z > clip.w) return;
    uint slot = atomicCounterIncrement(_VisibleInstancesOnlyPosWSIDBuffer_Counter);
    if (slot < uint(visible.length())) visible[slot] = uint(index);
}
)";

// The blade program. Instance i stands at the position of visible id i; the blade turns about
// up by a hash of its position, sways with the wind, bends away from the mower's blade, and is
// lit by a fixed sun over a bottom-to-top gradient. Over painted ground (the cut mask's alpha,
// sampled at the blade's root as TestGroundSampler finds the pixel) it is drawn as short stubble
// in the mown colour.
constexpr const char* kBladeHeader430 = R"(#version 430
layout(std430) readonly buffer _AllInstancesTransformBuffer { float positions[]; };
layout(std430) readonly buffer _VisibleInstanceOnlyTransformIDBuffer { uint visibleIds[]; };
vec3 BladeRoot() {
    uint id = visibleIds[gl_InstanceID];
    return vec3(positions[3u * id], positions[3u * id + 1u], positions[3u * id + 2u]);
}
)";
// The same BladeRoot for contexts without storage buffers. Both headers read positions as single
// floats, three per blade, which matches the tightly packed Vector3 data: blade 5 uses elements
// 15, 16 and 17.
constexpr const char* kBladeHeader330 = R"(#version 330 core
uniform samplerBuffer _AllInstancesTransformBuffer;
uniform usamplerBuffer _VisibleInstanceOnlyTransformIDBuffer;
vec3 BladeRoot() {
    int id = int(texelFetch(_VisibleInstanceOnlyTransformIDBuffer, gl_InstanceID).r);
    return vec3(texelFetch(_AllInstancesTransformBuffer, 3 * id).r,
                texelFetch(_AllInstancesTransformBuffer, 3 * id + 1).r,
                texelFetch(_AllInstancesTransformBuffer, 3 * id + 2).r);
}
)";
// Needs one of the headers in front, for BladeRoot. Unset uniforms read as zero, which is why
// size.x, the colours' alpha and the mask's scale choose between material values and defaults.
// With the default height of 4 a blade is 3 to 5 units tall, and cut it is 0.36 to 0.6. Bending
// grows with the square of the height, so roots stay put. The push fades with distance: a
// multiplier of 1.25 gives a reach of 5, and at 2.5 units it has half its strength.
constexpr const char* kBladeBody = R"(
layout(location = 0) in vec3 a_Position;
uniform mat4 u_ViewProj;
uniform float u_Time;
uniform vec3 u_Ambient;
uniform vec4 _PivotPosWS;
uniform vec4 _BoundSize;
uniform vec4 _WorldSpaceBlowPosition;
uniform float _BladeScaleMultiplier;
uniform sampler2D _BaseColorTexture;
uniform vec4 _BaseColorTexture_ST;
uniform vec4 _BladeSize;
uniform vec4 _TopColor;
uniform vec4 _BottomColor;
uniform vec4 _CutColor;
out vec3 v_Color;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

float CutAt(vec3 root) {
    if (_BaseColorTexture_ST.x == 0.0) return 0.0;  // no mask
    vec2 k = _BoundSize.x != 0.0 ? _BoundSize.xy : vec2(1.0);
    vec2 texel = _BaseColorTexture_ST.xy * k * (_BaseColorTexture_ST.zw + root.xz);
    return textureLod(_BaseColorTexture, texel / vec2(textureSize(_BaseColorTexture, 0)), 0.0).a;
}

void main() {
    vec3 root = BladeRoot();
    vec2 size = _BladeSize.x > 0.0 ? _BladeSize.xy : vec2(3.0, 4.0);
    float cut = step(0.5, CutAt(root));
    float turn = Hash(root.xz) * 6.2831853;
    float height = size.y * (0.75 + 0.5 * Hash(root.zx + 7.0)) * mix(1.0, 0.12, cut);
    vec2 across = vec2(cos(turn), sin(turn)) * a_Position.x * size.x;
    float up = a_Position.y;
    vec3 world = root + vec3(across.x, up * height, across.y);
    // Only the upper part of a blade moves: sway, and a push away from the mower's blade.
    float bend = up * up * (1.0 - cut);
    world.xz += vec2(sin(u_Time * 1.7 + root.x * 0.31), cos(u_Time * 1.3 + root.z * 0.27)) * 0.25 * size.y * bend;
    vec2 away = root.xz - _WorldSpaceBlowPosition.xz;
    float reach = 4.0 * max(_BladeScaleMultiplier, 1.0);
    float d = length(away);
    if (_WorldSpaceBlowPosition.w > 0.0 && d < reach && d > 1e-3)
        world.xz += away / d * (1.0 - d / reach) * size.y * 0.8 * bend;
    vec3 top = _TopColor.a > 0.0 ? _TopColor.rgb : vec3(0.55, 0.85, 0.3);
    vec3 bottom = _BottomColor.a > 0.0 ? _BottomColor.rgb : vec3(0.12, 0.38, 0.1);
    vec3 stubble = _CutColor.a > 0.0 ? _CutColor.rgb : vec3(0.72, 0.78, 0.4);
    vec3 shade = mix(bottom, top, up);
    float light = 0.75 + 0.25 * abs(cos(turn - 0.8));
    v_Color = mix(shade, stubble, cut) * light + u_Ambient * 0.2;
    gl_Position = u_ViewProj * vec4(world, 1.0);
}
)";

}  // namespace

InstancedIndirectGrassRenderer::~InstancedIndirectGrassRenderer() = default;

void InstancedIndirectGrassRenderer::RegisterShaders() {
    // Makes repeated calls cheap, which matters because CullingShader calls this each time.
    if (engine::ShaderLibrary::Find(kBladeShaderName)) return;
    constexpr const char* kFragment = engine::ShaderLibrary::kVertexColorFragment;
    // Two variants of one program: the 4.3 and 3.3 versions share body and fragment stage and
    // differ just in how they fetch a blade's root.
    engine::ShaderLibrary::Register(kBladeShaderName,
                                    {{43, std::string(kBladeHeader430) + kBladeBody, kFragment},
                                     {33, std::string(kBladeHeader330) + kBladeBody, kFragment}});
}

std::shared_ptr<engine::ComputeShader> InstancedIndirectGrassRenderer::CullingShader() {
    auto shader = engine::ComputeShader::Find(kCullingShaderName);
    // The shader is looked up by name and shared, so the kernel is registered on the first call
    // and found on later ones.
    if (!shader->HasKernel(kCullingKernelName)) {
        const int kernel =
            shader->RegisterKernel(kCullingKernelName, {kThreadGroupSize, 1, 1}, CullBlade, kCullingGlsl);
        // CullBlade remains the kernel's per-thread definition; this adds CullRun as the way to
        // run a whole dispatch on the CPU.
        shader->SetKernelDispatchFunction(kernel, CullRun);
    }
    RegisterShaders();
    return shader;
}

std::shared_ptr<engine::Mesh> InstancedIndirectGrassRenderer::DefaultBladeMesh() {
    // Shared by the renderers without an override mesh, so changing it would change the blades of
    // all of them.
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        auto m = std::make_shared<engine::Mesh>();
        m->name = "Grass Blade";
        m->SetVertices({{-0.25f, 0.f, 0.f}, {0.25f, 0.f, 0.f}, {0.f, 1.f, 0.f}});
        m->SetTriangles({2, 1, 0});
        m->RecalculateNormals();
        m->RecalculateBounds();
        return m;
    }();
    return mesh;
}

// The reference for the culling test: Classify and the GLSL repeat its conditions, so a change
// here has to be made in both. There is no near-plane condition, and the margin widens x and y but
// not z.
bool InstancedIndirectGrassRenderer::IsBladeVisible(const engine::Matrix4x4& viewProjection,
                                                    float maxDistance, const engine::Vector3& position) {
    const engine::Vector4 clip = viewProjection * engine::Vector4(position, 1.f);
    // The negated comparison also rejects a NaN w. Requiring w above 0 first keeps the limit below
    // positive.
    if (!(clip.w > 0.f) || clip.w > maxDistance) return false;
    // At w = 50 the limit is 55, so a root with clip x of 54 is kept although it lies just off
    // screen, and one at 56 is dropped.
    const float limit = clip.w * kClipMargin;
    return std::abs(clip.x) <= limit && std::abs(clip.y) <= limit && clip.z <= clip.w;
}

float InstancedIndirectGrassRenderer::BladeScaleMultiplier(int adjustedBladeLevel) {
    // Level 0 gives 1.25 and level 5 gives 0.3 + 1.25 = 1.55.
    return static_cast<float>(adjustedBladeLevel) * 2.f * 0.03f + 1.25f;
}

void InstancedIndirectGrassRenderer::OnEnable() {
    Instance = this;
    SubscribeToBladeSize();
    OnBladeScaleUpgraded();
    TakeOverrideMaterial();
}

void InstancedIndirectGrassRenderer::Start() {
    GrassRoll::NumGrassOnGround = 0;
    // LateUpdate does nothing while the camera is empty, so culling and drawing begin once this or
    // SetCam has supplied one.
    cam = CameraControl::Camera();
    TakeOverrideMaterial();
}

void InstancedIndirectGrassRenderer::OnDisable() {
    UnsubscribeFromBladeSize();
    // Leaves the three buffer pointers empty, which is what makes LateUpdate rebuild them after
    // the renderer is enabled again, even though LastCheckedNum still matches.
    ReleaseBuffers();
    engine::ReleaseSingleton(Instance, this);
}

void InstancedIndirectGrassRenderer::OnDestroy() {
    instanceMaterialBase.reset();
    cullingComputeShaderBase.reset();
    // May repeat what OnDisable did; resetting an empty subscription is a normal case, since
    // SubscribeToBladeSize also starts with it.
    UnsubscribeFromBladeSize();
}

// Replaces the material only if the renderer exists and has one; otherwise the authored material
// stays.
void InstancedIndirectGrassRenderer::TakeOverrideMaterial() {
    if (engine::MeshRenderer* renderer = instanceMaterialRendererOverride.Get())
        if (auto material = renderer->sharedMaterial()) instanceMaterialBase = std::move(material);
}

void InstancedIndirectGrassRenderer::OnBladeScaleUpgraded() {
    if (!instanceMaterialBase) return;
    const PlayerController* player = PlayerController::Instance.Get();
    // Without a player the level counts as 0, so the material still gets a usable multiplier of
    // 1.25.
    instanceMaterialBase->SetFloat("_BladeScaleMultiplier",
                                   BladeScaleMultiplier(player ? player->GetAdjustedBladeLevel() : 0));
}

void InstancedIndirectGrassRenderer::SubscribeToBladeSize() {
    // Drops earlier handlers first, so subscribing again does not leave old ones in place.
    UnsubscribeFromBladeSize();
    PlayerController* player = PlayerController::Instance.Get();
    if (!player) return;
    // The handlers capture this, so the subscriptions have to be reset before the renderer goes
    // away. The event's argument is ignored, because the multiplier is worked out afresh from the
    // player's adjusted level.
    if (UpgradeInformation* upgrade = player->BladeScaleUpgrade())
        bladeScaleSubscription = upgrade->OnUpgraded.Subscribe([this](int) { OnBladeScaleUpgraded(); });
    if (PowerUp* bigBlade = player->GetPowerupOfType(PowerUpType::BigBlade))
        bigBladeSubscription =
            bigBlade->OnActivationStatusChanged.Subscribe([this](bool, PowerUp&) { OnBladeScaleUpgraded(); });
}

void InstancedIndirectGrassRenderer::UnsubscribeFromBladeSize() {
    bladeScaleSubscription.Reset();
    bigBladeSubscription.Reset();
}

void InstancedIndirectGrassRenderer::ReleaseBuffers() {
    for (auto* buffer : {&allInstancesPosWSBuffer, &visibleInstancesOnlyPosWSIDBuffer, &argsBuffer}) {
        // Frees the buffer's contents explicitly, because other owners of the shared pointer could
        // keep the object itself alive after the reset.
        if (*buffer) (*buffer)->Release();
        buffer->reset();
    }
}

void InstancedIndirectGrassRenderer::LateUpdate() {
    engine::Camera* camera = cam.Get();
    if (!camera) return;
    UpdateAllInstanceTransformBufferIfNeeded();
    // Cleared before the early returns below, so the accessors do not report the previous frame's
    // cells and runs when nothing is culled.
    visibleCellIDList.clear();
    lastDispatches.clear();
    if (!allInstancesPosWSBuffer || !visibleInstancesOnlyPosWSIDBuffer || !argsBuffer) return;
    // Nothing is drawn: the buffers above are current, so a later drawn frame culls correctly.
    if (engine::RenderSystem::CurrentDrawsNothing()) return;

    const float farClip = camera->farClipPlane;
    // The far plane is moved to the draw distance just for the frustum planes, so cells beyond it
    // are dropped. It is restored before the projection matrix is read below, which leaves the
    // clip test on the camera's real far plane; the kernel checks the draw distance separately,
    // through w.
    camera->farClipPlane = drawDistance;
    cameraFrustumPlanes = engine::GeometryUtility::CalculateFrustumPlanes(*camera);
    camera->farClipPlane = farClip;
    grid.CollectVisibleCells(cameraFrustumPlanes, visibleCellIDList);

    engine::ComputeShader* shader = cullingComputeShaderBase.get();
    const engine::Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    if (shader) {
        shader->SetMatrix("_VPMatrix", viewProjection);
        shader->SetFloat("_MaxDrawDistance", drawDistance);
    }
    // Once per frame, ahead of all runs. Doing it per run would throw away the ids of the runs
    // before.
    visibleInstancesOnlyPosWSIDBuffer->SetCounterValue(0);
    grid.BuildRuns(visibleCellIDList, shouldBatchDispatch, lastDispatches);
    if (shader) {
        // Which visible cells the CPU kernel may take or skip whole (the GPU tests every blade).
        CullingHints& hints = Hints();
        hints.positions = allInstancesPosWSBuffer.get();
        hints.viewProjection = viewProjection;
        hints.maxDrawDistance = drawDistance;
        hints.spans.clear();
        for (int cell : visibleCellIDList) {
            // Cells are ranges of the sorted blades, the same order the position buffer holds, so
            // spans and run offsets refer to the same indices.
            const int64_t start = grid.CellStart(cell), end = start + grid.CellBladeCount(cell);
            if (start >= end) continue;
            const CullingSpan::Side side =
                Classify(viewProjection, drawDistance, grid.CellMin(cell), grid.CellMax(cell));
            // Joins neighbours with the same answer: 0-40 Inside followed by 40-90 Inside becomes
            // one span 0-90. Spans are only added at the back, so their order is that of the
            // visible cell list, and CullRun needs it ascending.
            if (!hints.spans.empty() && hints.spans.back().end == start && hints.spans.back().side == side)
                hints.spans.back().end = end;
            else
                hints.spans.push_back({start, end, side});
        }
        // The offset and length are set anew before each dispatch, because the kernel reads them
        // when it runs.
        for (const GrassCellGrid::Run& run : lastDispatches) {
            shader->SetInt("_StartOffset", run.start);
            shader->SetInt("_RunLength", run.count);
            if (run.count > 0 && run.groups > 0) shader->Dispatch(kCullingKernel, run.groups, 1, 1);
        }
        // The hints hold for this frame's dispatches alone. Clearing the pointer also stops a
        // later buffer that happens to get the same address from matching old spans.
        hints.positions = nullptr;
    }
    // Writes the number of visible ids over the instance count at byte 4. It has to follow the
    // last dispatch and come before the draw.
    engine::ComputeBuffer::CopyCount(*visibleInstancesOnlyPosWSIDBuffer, *argsBuffer, 4);

    if (engine::SystemInfo::SupportsInstancing() && instanceMaterialBase) {
        // Spans the whole grid in x and z, not just the cells in view, and is flat at height 0.
        const engine::Bounds bounds =
            engine::Bounds::FromMinMax({grid.minX, 0.f, grid.minZ}, {grid.maxX, 0.f, grid.maxZ});
        engine::Graphics::DrawMeshInstancedIndirect(overrideMesh ? overrideMesh : DefaultBladeMesh(), 0,
                                                    instanceMaterialBase, bounds, argsBuffer, 0, nullptr,
                                                    engine::ShadowCastingMode::Off, false, 0);
    }
}

void InstancedIndirectGrassRenderer::UpdateAllInstanceTransformBufferIfNeeded() {
    if (engine::Material* material = instanceMaterialBase.get()) {
        const engine::Vector3 pivot = transform().Position();
        const engine::Vector3 scale = transform().LocalScale();
        material->SetVector("_PivotPosWS", engine::Vector4(pivot, 0.f));
        // The x and z scales are packed into x and y, which is where the blade program's mask
        // lookup reads them.
        material->SetVector("_BoundSize", engine::Vector4(scale.x, scale.z, 0.f, 0.f));
        // The w of 1 marks the position as set: the blade program pushes blades away only while w
        // is above 0, and an unset vector reads as zero.
        if (doBlow)
            if (PlayerController* player = PlayerController::Instance.Get())
                if (engine::GameObject* scaler = player->bladeScaler.Get())
                    material->SetVector("_WorldSpaceBlowPosition",
                                        engine::Vector4(scaler->transform().Position(), 1.f));
    }
    // All three buffers are checked as well as the number, since disabling releases them without
    // touching LastCheckedNum.
    if (LastCheckedNum == sizeAdjustment && allInstancesPosWSBuffer && visibleInstancesOnlyPosWSIDBuffer &&
        argsBuffer)
        return;
    // Returns before LastCheckedNum is updated, so positions supplied later are picked up by the
    // next frame's check.
    if (allGrassPos.empty()) {
        // Nothing to draw; asked again each frame, but said once.
        if (!warnedEmpty) engine::Debug::LogWarning("The grass renderer has no blade positions", this);
        warnedEmpty = true;
        return;
    }
    LastCheckedNum = sizeAdjustment;
    RebuildBuffers();
}

void InstancedIndirectGrassRenderer::RebuildBuffers() {
    // Works on the authored list itself, so it must come before the count is taken and the grid is
    // built; otherwise buffer sizes and grid could disagree.
    GrassCellGrid::Pad(allGrassPos);
    const int count = static_cast<int>(std::min<size_t>(allGrassPos.size(), std::numeric_limits<int>::max()));
    engine::Debug::Log("UpdateAllInstanceTransformBuffer (Slow) - Num: " + std::to_string(count), this);

    ReleaseBuffers();
    // Both buffers have room for all blades, because in the worst case each one is visible and
    // appends its id.
    allInstancesPosWSBuffer = std::make_shared<engine::ComputeBuffer>(
        count, static_cast<int>(sizeof(engine::Vector3)), engine::ComputeBufferType::Structured);
    visibleInstancesOnlyPosWSIDBuffer = std::make_shared<engine::ComputeBuffer>(
        count, static_cast<int>(sizeof(uint32_t)), engine::ComputeBufferType::Append);
    grid.Build(allGrassPos, cellSizeX, cellSizeZ);
    // The sorted copy is uploaded, not allGrassPos: the kernel's ids and the cells' start offsets
    // are indices into this order.
    allInstancesPosWSBuffer->SetData(grid.sorted);

    if (engine::Material* material = instanceMaterialBase.get()) {
        // Blades turn every way, so both sides are drawn.
        if (!material->HasProperty("_Cull")) material->SetFloat("_Cull", 0.f);
        material->SetBuffer("_AllInstancesTransformBuffer", allInstancesPosWSBuffer);
        material->SetBuffer("_VisibleInstanceOnlyTransformIDBuffer", visibleInstancesOnlyPosWSIDBuffer);
    }

    const std::shared_ptr<engine::Mesh> mesh = overrideMesh ? overrideMesh : DefaultBladeMesh();
    argsBuffer = std::make_shared<engine::ComputeBuffer>(
        1, kArgsElements * static_cast<int>(sizeof(uint32_t)), engine::ComputeBufferType::IndirectArguments);
    // The instance count here is a starting value that LateUpdate overwrites. The index count is
    // read just once, so giving the renderer another mesh calls for a rebuild, for example by
    // changing sizeAdjustment.
    const uint32_t args[kArgsElements] = {mesh->GetIndexCount(0), static_cast<uint32_t>(count), 0u, 0u, 0u};
    argsBuffer->SetData(std::span<const uint32_t>(args));

    if (engine::ComputeShader* shader = cullingComputeShaderBase.get()) {
        // The previous buffers were released above, so the kernel has to be pointed at the new
        // ones before the next dispatch.
        shader->SetBuffer(kCullingKernel, "_AllInstancesPosWSBuffer", allInstancesPosWSBuffer);
        shader->SetBuffer(kCullingKernel, "_VisibleInstancesOnlyPosWSIDBuffer",
                          visibleInstancesOnlyPosWSIDBuffer);
    }
}

void InstancedIndirectGrassRenderer::SpawnGrass(int skipVal, const std::string& objectTemplate) {
    // A step of 0 would keep the loop below on the first blade forever, and a negative one would
    // turn into a huge unsigned step.
    if (skipVal <= 0) {
        engine::Debug::LogError("SpawnGrass needs a step of 1 or more", this);
        return;
    }
    engine::GameObject* parent = engine::GameObject::Create("Grass Parent", gameObject().scene());
    parent->transform().SetParent(&transform(), false);
    // With 10 positions and a step of 4, copies are made at positions 0, 4 and 8.
    for (size_t i = 0; i < allGrassPos.size(); i += static_cast<size_t>(skipVal))
        engine::Templates::Instantiate(objectTemplate, allGrassPos[i], engine::Quat::identity,
                                       &parent->transform());
}
