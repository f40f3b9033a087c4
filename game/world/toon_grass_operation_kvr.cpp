/*
 * Grows grass blades from the points of a mesh and draws them without reading triangle data back.
 * OnEnable copies the shader and material, uploads the points and binds the buffers; LateUpdate
 * then clears the counters, dispatches the kernel and issues the indirect draw, in that order. The
 * kernel exists twice, as GLSL and as GenerateBlades, and a change to one has to be made in the
 * other. Kernel and draw program share only the draw buffer, whose 27-float records one writes and
 * the other reads by index, and the argument buffer, whose first word is the vertex count.
 */
#include "game/world/toon_grass_operation_kvr.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"
#include "game/world/player_move_kvr.h"
#include "game/world/toon_grass_painter_kvr.h"

// The GLSL kernel indexes both buffers as bare floats, 11 per point and 27 per triangle, so 11 * 4
// = 44 and 27 * 4 = 108 bytes must hold without padding. A field added to either struct also needs
// new offsets in the shaders.
static_assert(sizeof(ToonGrassOperation_KVR::SourceVertex) == ToonGrassOperation_KVR::SOURCE_VERT_STRIDE);
static_assert(sizeof(ToonGrassOperation_KVR::DrawTriangle) == ToonGrassOperation_KVR::DRAW_STRIDE);

namespace {

using engine::Vector3;
using engine::Vector4;
using Triangle = ToonGrassOperation_KVR::DrawTriangle;

// Must equal local_size_x in kMainGlsl: OnEnable derives the number of groups from it, and a
// mismatch would skip points or run needless threads.
constexpr int kThreadGroupSize = 64;
constexpr float kTwoPi = 6.28318530718f;

// The blade generator, written once for both the GLSL kernel and the CPU function: the same
// steps, the same constants, so the two make the same triangles (to float rounding).
constexpr const char* kMainGlsl = R"(#version 430
layout(local_size_x = 64) in;
layout(std430) readonly buffer _SourceVertices { float sourceVertices[]; };
layout(std430) writeonly buffer _DrawTriangles { float drawTriangles[]; };
layout(binding = 0) uniform atomic_uint _DrawTriangles_Counter;
layout(std430) buffer _IndirectArgsBuffer { uint indirectArgs[]; };
uniform int _NumSourceVertices;
uniform int _MaxBladesPerVertex;
uniform int _MaxSegmentsPerBlade;
uniform mat4 _LocalToWorld;
uniform float _Time;
uniform float _GrassHeight;
uniform float _GrassWidth;
uniform float _GrassRandomHeight;
uniform float _WindSpeed;
uniform float _WindStrength;
uniform float _InteractorRadius;
uniform float _InteractorStrength;
uniform float _BladeRadius;
uniform float _BladeForward;
uniform float _BladeCurve;
uniform float _MinFadeDist;
uniform float _MaxFadeDist;
uniform vec4 _CameraPositionWS;
uniform vec4 _PositionMoving;

float Random(vec3 p, float seed) {
    return fract(sin(dot(p + vec3(seed), vec3(12.9898, 78.233, 53.539))) * 43758.5453);
}

vec3 left[9];
vec3 right[9];

void Emit(vec3 normal, vec3 a, vec2 ua, vec3 b, vec2 ub, vec3 c, vec2 uc, vec3 color) {
    uint slot = atomicCounterIncrement(_DrawTriangles_Counter);
    if (slot >= uint(drawTriangles.length() / 27)) return;
    uint o = slot * 27u;
    drawTriangles[o] = normal.x; drawTriangles[o + 1u] = normal.y; drawTriangles[o + 2u] = normal.z;
    vec3 p[3] = vec3[](a, b, c);
    vec2 u[3] = vec2[](ua, ub, uc);
    for (uint k = 0u; k < 3u; ++k) {
        uint v = o + 3u + k * 8u;
        drawTriangles[v] = p[k].x; drawTriangles[v + 1u] = p[k].y; drawTriangles[v + 2u] = p[k].z;
        drawTriangles[v + 3u] = u[k].x; drawTriangles[v + 4u] = u[k].y;
        drawTriangles[v + 5u] = color.r; drawTriangles[v + 6u] = color.g; drawTriangles[v + 7u] = color.b;
    }
    atomicAdd(indirectArgs[0], 3u);
}

void main() {
    int id = int(gl_GlobalInvocationID.x);
    if (id >= _NumSourceVertices) return;
    int s = id * 11;
    vec3 position = vec3(sourceVertices[s], sourceVertices[s + 1], sourceVertices[s + 2]);
    vec3 normal = vec3(sourceVertices[s + 3], sourceVertices[s + 4], sourceVertices[s + 5]);
    vec2 uv = vec2(sourceVertices[s + 6], sourceVertices[s + 7]);
    vec3 color = vec3(sourceVertices[s + 8], sourceVertices[s + 9], sourceVertices[s + 10]);

    vec3 root = (_LocalToWorld * vec4(position, 1.0)).xyz;
    vec3 up = mat3(_LocalToWorld) * normal;
    up = dot(up, up) > 1e-12 ? normalize(up) : vec3(0.0, 1.0, 0.0);
    vec3 tangent = normalize(cross(up, abs(up.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
    vec3 bitangent = cross(up, tangent);
    float widthScale = uv.x > 0.0 ? uv.x : 1.0;
    float heightScale = uv.y > 0.0 ? uv.y : 1.0;

    float fadeRange = max(_MaxFadeDist - _MinFadeDist, 1e-4);
    float fade = 1.0 - clamp((distance(root, _CameraPositionWS.xyz) - _MinFadeDist) / fadeRange, 0.0, 1.0);
    int blades = min(int(ceil(float(max(1, _MaxBladesPerVertex)) * fade)), max(1, _MaxBladesPerVertex));
    int segments = clamp(_MaxSegmentsPerBlade, 1, 8);

    for (int b = 0; b < blades; ++b) {
        float r1 = Random(root, float(b));
        float r2 = Random(root, float(b) + 0.37);
        float r3 = Random(root, float(b) + 0.71);
        float angle = r1 * 6.28318530718;
        vec3 facing = cos(angle) * tangent + sin(angle) * bitangent;
        vec3 side = cross(up, facing);
        vec3 base = root + (tangent * (r2 - 0.5) + bitangent * (r3 - 0.5)) * 2.0 * _BladeRadius;
        float height = (_GrassHeight + r2 * _GrassRandomHeight) * heightScale;
        float halfWidth = _GrassWidth * widthScale * 0.5;
        vec3 wind = vec3(sin(_Time * _WindSpeed + base.x * 0.5), 0.0, cos(_Time * _WindSpeed * 0.8 + base.z * 0.5)) *
                    _WindStrength;
        vec3 away = base - _PositionMoving.xyz;
        away.y = 0.0;
        float distanceAway = length(away);
        vec3 push = vec3(0.0);
        if (_InteractorRadius > 0.0 && distanceAway < _InteractorRadius && distanceAway > 1e-4)
            push = away / distanceAway * (1.0 - distanceAway / _InteractorRadius) * _InteractorStrength * 0.1;
        for (int k = 0; k < segments; ++k) {
            float t = float(k) / float(segments);
            vec3 centre = base + up * height * t + facing * (_BladeForward * pow(t, _BladeCurve) * height) +
                          (wind + push) * (t * t * height);
            float w = halfWidth * (1.0 - t);
            left[k] = centre - side * w;
            right[k] = centre + side * w;
        }
        vec3 tip = base + up * height + facing * (_BladeForward * height) + (wind + push) * height;
        for (int k = 0; k + 1 < segments; ++k) {
            float t0 = float(k) / float(segments), t1 = float(k + 1) / float(segments);
            Emit(facing, left[k], vec2(0.0, t0), left[k + 1], vec2(0.0, t1), right[k], vec2(1.0, t0), color);
            Emit(facing, right[k], vec2(1.0, t0), left[k + 1], vec2(0.0, t1), right[k + 1], vec2(1.0, t1), color);
        }
        float tl = float(segments - 1) / float(segments);
        Emit(facing, left[segments - 1], vec2(0.0, tl), tip, vec2(0.5, 1.0), right[segments - 1], vec2(1.0, tl), color);
    }
}
)";

// Resolves the property names once, so that the CPU kernel, which runs per point, looks values up
// by integer. The names must match the uniforms and buffers of kMainGlsl and the setters in
// OnEnable and LateUpdate.
struct MainIds {
    int source = engine::Shader::PropertyToID("_SourceVertices");
    int draw = engine::Shader::PropertyToID("_DrawTriangles");
    int args = engine::Shader::PropertyToID("_IndirectArgsBuffer");
    int count = engine::Shader::PropertyToID("_NumSourceVertices");
    int blades = engine::Shader::PropertyToID("_MaxBladesPerVertex");
    int segments = engine::Shader::PropertyToID("_MaxSegmentsPerBlade");
    int time = engine::Shader::PropertyToID("_Time");
    int height = engine::Shader::PropertyToID("_GrassHeight");
    int width = engine::Shader::PropertyToID("_GrassWidth");
    int randomHeight = engine::Shader::PropertyToID("_GrassRandomHeight");
    int windSpeed = engine::Shader::PropertyToID("_WindSpeed");
    int windStrength = engine::Shader::PropertyToID("_WindStrength");
    int interactorRadius = engine::Shader::PropertyToID("_InteractorRadius");
    int interactorStrength = engine::Shader::PropertyToID("_InteractorStrength");
    int bladeRadius = engine::Shader::PropertyToID("_BladeRadius");
    int bladeForward = engine::Shader::PropertyToID("_BladeForward");
    int bladeCurve = engine::Shader::PropertyToID("_BladeCurve");
    int minFade = engine::Shader::PropertyToID("_MinFadeDist");
    int maxFade = engine::Shader::PropertyToID("_MaxFadeDist");
    int camera = engine::Shader::PropertyToID("_CameraPositionWS");
    int moving = engine::Shader::PropertyToID(PlayerMove_KVR::kPositionProperty);
};

// The function-local static delays the lookups until the first kernel run instead of doing them
// during static initialization.
const MainIds& Ids() {
    static const MainIds ids;
    return ids;
}

// A repeatable hash, not a generator with state: the same position and seed give the same value
// each frame, which keeps blades from jumping about. Subtracting the floor matches GLSL fract for
// negatives too, so -0.25 becomes 0.75.
float Random(const Vector3& p, float seed) {
    const float d = glm::dot(p + Vector3(seed), Vector3(12.9898f, 78.233f, 53.539f));
    const float v = std::sin(d) * 43758.5453f;
    return v - std::floor(v);
}

// Appends one record and raises the vertex count by three. The order matters: a triangle refused
// by a full buffer returns before the count changes, so the draw does not read past the stored
// records.
void Emit(engine::ComputeBuffer& draw, engine::ComputeBuffer& args, const Vector3& normal,
          const Vector3 (&p)[3], const engine::Vector2 (&uv)[3], const Vector3& color) {
    Triangle t;
    t.normalOS = normal;
    for (int k = 0; k < 3; ++k) t.vertices[k] = {p[k], uv[k], color};
    if (!draw.Append(t)) return;
    auto words = args.As<uint32_t>();
    if (!words.empty()) words[0] += 3;
}

// The CPU reference of kMainGlsl.
void GenerateBlades(const engine::ComputeKernelContext& c, const engine::ComputeThreadId& id) {
    // Runs once per thread and handles one point: builds a frame around its normal, picks a blade
    // count from the camera distance, then shapes each blade as a row of left and right edge
    // points closed by a tip.
    const MainIds& ids = Ids();
    engine::ComputeBuffer* source = c.GetBuffer(ids.source);
    engine::ComputeBuffer* draw = c.GetBuffer(ids.draw);
    engine::ComputeBuffer* args = c.GetBuffer(ids.args);
    if (!source || !draw || !args) return;
    const auto vertices = std::as_const(*source).As<ToonGrassOperation_KVR::SourceVertex>();
    // Groups are whole, so the last one usually has threads beyond the final point; those leave
    // here. With 130 points, 3 groups start 192 threads and 62 of them do nothing.
    const int64_t index = id.dispatchThreadId.x;
    if (index >= c.GetInt(ids.count) || index >= static_cast<int64_t>(vertices.size())) return;
    const ToonGrassOperation_KVR::SourceVertex& v = vertices[static_cast<size_t>(index)];

    const engine::Matrix4x4 toWorld = c.GetMatrix("_LocalToWorld");
    const Vector3 root = Vector3(toWorld * Vector4(v.position, 1.f));
    Vector3 up = glm::mat3(toWorld) * v.normal;
    // A zero normal cannot be normalized and would spread NaN through the blade, so it falls back
    // to straight up.
    up = glm::dot(up, up) > 1e-12f ? glm::normalize(up) : engine::Vec3::up;
    // The cross product vanishes when both vectors are parallel, so a normal within about 8
    // degrees of vertical is crossed with the right axis instead of the up axis.
    const Vector3 tangent =
        glm::normalize(glm::cross(up, std::abs(up.y) < 0.99f ? engine::Vec3::up : engine::Vec3::right));
    const Vector3 bitangent = glm::cross(up, tangent);
    // The point's uv carries width and height multipliers rather than texture coordinates; zero or
    // negative means unset and counts as 1.
    const float widthScale = v.uv.x > 0.f ? v.uv.x : 1.f;
    const float heightScale = v.uv.y > 0.f ? v.uv.y : 1.f;

    const float minFade = c.GetFloat(ids.minFade), maxFade = c.GetFloat(ids.maxFade);
    // The lower limit avoids a division by zero when both distances are equal; the fade then
    // becomes a sharp cut.
    const float fadeRange = std::max(maxFade - minFade, 1e-4f);
    const Vector3 cameraPosition(c.GetVector(ids.camera));
    // Full density up to minFade, none from maxFade on. With 40 and 60, a camera 55 away gives 1 -
    // 15 / 20 = 0.25.
    const float fade =
        1.f - engine::Mathf::Clamp01((glm::distance(root, cameraPosition) - minFade) / fadeRange);
    const int maxBlades = std::max(1, c.GetInt(ids.blades));
    // Rounding up keeps at least one blade until the fade reaches zero: 6 blades at 0.25 give
    // ceil(1.5) = 2, and at 0 the loop below does not run.
    const int blades = std::min(static_cast<int>(std::ceil(static_cast<float>(maxBlades) * fade)), maxBlades);
    // The upper limit of 8 is the size of the left and right arrays below; raising it means
    // enlarging them, and the GLSL clamp and arrays as well.
    const int segments = std::clamp(c.GetInt(ids.segments), 1, 8);

    const float time = c.GetFloat(ids.time), windSpeed = c.GetFloat(ids.windSpeed);
    const float windStrength = c.GetFloat(ids.windStrength);
    const float interactorRadius = c.GetFloat(ids.interactorRadius);
    const float interactorStrength = c.GetFloat(ids.interactorStrength);
    const float bladeRadius = c.GetFloat(ids.bladeRadius), bladeForward = c.GetFloat(ids.bladeForward);
    const float bladeCurve = c.GetFloat(ids.bladeCurve);
    const Vector3 moving(c.GetVector(ids.moving));
    Vector3 left[8], right[8];
    for (int b = 0; b < blades; ++b) {
        // Three seeds per blade give independent-looking values; r1 turns the blade, while r2 and
        // r3 place it. They depend on the blade's index, so fading removes the highest-numbered
        // blades and leaves the others where they were.
        const float r1 = Random(root, static_cast<float>(b));
        const float r2 = Random(root, static_cast<float>(b) + 0.37f);
        const float r3 = Random(root, static_cast<float>(b) + 0.71f);
        const float angle = r1 * kTwoPi;
        const Vector3 facing = std::cos(angle) * tangent + std::sin(angle) * bitangent;
        const Vector3 side = glm::cross(up, facing);
        // Maps each random value from 0..1 to -bladeRadius..bladeRadius along its axis, so blades
        // scatter over a square patch in the surface plane, not a disc.
        const Vector3 base = root + (tangent * (r2 - 0.5f) + bitangent * (r3 - 0.5f)) * 2.f * bladeRadius;
        // Reuses r2, so a blade's extra height is tied to its offset along the tangent. With
        // height 1 and random height 0.25, blades range from 1 to 1.25 before the point's
        // multiplier.
        const float height = (c.GetFloat(ids.height) + r2 * c.GetFloat(ids.randomHeight)) * heightScale;
        const float halfWidth = c.GetFloat(ids.width) * widthScale * 0.5f;
        // The blade's own x and z shift the phase, so neighbouring blades sway slightly out of
        // step; the vertical part is zero.
        const Vector3 wind = Vector3(std::sin(time * windSpeed + base.x * 0.5f), 0.f,
                                     std::cos(time * windSpeed * 0.8f + base.z * 0.5f)) *
                             windStrength;
        // Height is dropped, so only horizontal distance to the mover counts and the push stays
        // level.
        Vector3 away = base - moving;
        away.y = 0.f;
        const float distanceAway = glm::length(away);
        Vector3 push(0.f);
        // The push fades linearly to zero at the radius. With radius 0.3, strength 5 and distance
        // 0.15 it is 0.5 * 5 * 0.1 = 0.25. The 1e-4 limit avoids dividing by zero when the mover
        // stands on the blade's base.
        if (interactorRadius > 0.f && distanceAway < interactorRadius && distanceAway > 1e-4f)
            push = away / distanceAway * (1.f - distanceAway / interactorRadius) * interactorStrength * 0.1f;
        // Wind and push grow with t squared, so the root at t = 0 stays planted and the bend
        // gathers towards the top. The width shrinks linearly: with 7 segments the last pair, at t
        // = 6/7, has a seventh of the base width.
        for (int k = 0; k < segments; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(segments);
            const Vector3 centre = base + up * (height * t) +
                                   facing * (bladeForward * std::pow(t, bladeCurve) * height) +
                                   (wind + push) * (t * t * height);
            const float w = halfWidth * (1.f - t);
            left[k] = centre - side * w;
            right[k] = centre + side * w;
        }
        // The same formula at t = 1, where both the curve power and t squared are 1, so the tip
        // continues the edge points smoothly.
        const Vector3 tip = base + up * height + facing * (bladeForward * height) + (wind + push) * height;
        // Each gap between neighbouring pairs becomes two triangles sharing the diagonal from
        // right[k] to left[k + 1]. Seven segments give 6 * 2 triangles plus the tip, 13 in all.
        for (int k = 0; k + 1 < segments; ++k) {
            const float t0 = static_cast<float>(k) / static_cast<float>(segments);
            const float t1 = static_cast<float>(k + 1) / static_cast<float>(segments);
            Emit(*draw, *args, facing, {left[k], left[k + 1], right[k]}, {{0.f, t0}, {0.f, t1}, {1.f, t0}},
                 v.color);
            Emit(*draw, *args, facing, {right[k], left[k + 1], right[k + 1]},
                 {{1.f, t0}, {0.f, t1}, {1.f, t1}}, v.color);
        }
        // With one segment the loop above emits nothing and tl is 0, so the whole blade is this
        // single triangle.
        const float tl = static_cast<float>(segments - 1) / static_cast<float>(segments);
        Emit(*draw, *args, facing, {left[segments - 1], tip, right[segments - 1]},
             {{0.f, tl}, {0.5f, 1.f}, {1.f, tl}}, v.color);
    }
}

// The draw: vertex i of the procedural draw is vertex i % 3 of record i / 3.
constexpr const char* kDrawHeader430 = R"(#version 430
layout(std430) readonly buffer _DrawTriangles { float drawTriangles[]; };
float Record(int i) { return drawTriangles[i]; }
)";
// OpenGL 3.3 has no shader storage buffers, so the records are fetched from a buffer texture, one
// float per texel. Both headers offer the same Record(i), the only access kDrawBody uses.
constexpr const char* kDrawHeader330 = R"(#version 330 core
uniform samplerBuffer _DrawTriangles;
float Record(int i) { return texelFetch(_DrawTriangles, i).r; }
)";
// Vertex 5 belongs to record 1, which starts at float 27; its own data starts at 27 + 3 + 2 * 8 =
// 46, with the uv's y at 50. Positions are already in world space, so only the view-projection is
// applied. The abs around the sun term lights both faces of a blade alike.
constexpr const char* kDrawBody = R"(
uniform mat4 u_ViewProj;
uniform vec4 _TopTint;
uniform vec4 _BottomTint;
uniform float _AmbientStrength;
out vec3 v_Color;
void main() {
    int record = (gl_VertexID / 3) * 27;
    int v = record + 3 + (gl_VertexID % 3) * 8;
    vec3 n = vec3(Record(record), Record(record + 1), Record(record + 2));
    vec3 p = vec3(Record(v), Record(v + 1), Record(v + 2));
    float along = Record(v + 4);
    vec3 color = vec3(Record(v + 5), Record(v + 6), Record(v + 7));
    vec3 tint = mix(_BottomTint.rgb, _TopTint.rgb, along) * color;
    vec3 sun = normalize(vec3(0.3, 0.8, 0.4));
    float light = 0.55 + 0.45 * abs(dot(dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0), sun));
    v_Color = tint * (light + _AmbientStrength);
    gl_Position = u_ViewProj * vec4(p, 1.0);
}
)";

}  // namespace

ToonGrassOperation_KVR::~ToonGrassOperation_KVR() = default;

void ToonGrassOperation_KVR::RemoveIndex(int) {}

// Registers the kernel on the first call and later returns the same shader. OnEnable does not call
// this: computeShader must already hold a shader with the kernel.
std::shared_ptr<engine::ComputeShader> ToonGrassOperation_KVR::GrassComputeShader() {
    auto shader = engine::ComputeShader::Find(kComputeShaderName);
    if (!shader->HasKernel(kKernelName))
        shader->RegisterKernel(kKernelName, {kThreadGroupSize, 1, 1}, GenerateBlades, kMainGlsl);
    return shader;
}

// Returns early once the program is registered, so each OnEnable may call it. The two variants
// differ only in how they read the records.
void ToonGrassOperation_KVR::RegisterShaders() {
    if (engine::ShaderLibrary::Find(kShaderName)) return;
    constexpr const char* kFragment = engine::ShaderLibrary::kVertexColorFragment;
    engine::ShaderLibrary::Register(kShaderName, {{43, std::string(kDrawHeader430) + kDrawBody, kFragment},
                                                  {33, std::string(kDrawHeader330) + kDrawBody, kFragment}});
}

// Worst case with no blade faded out. For 1000 points, 6 blades and 7 segments it is 1000 * 6 * 13
// = 78000 records. The product is taken in 64 bits and capped at the largest buffer before
// narrowing to int; triangles beyond the cap are dropped when appended.
int ToonGrassOperation_KVR::DrawCapacity(int vertices) const {
    const int64_t perVertex = int64_t{std::max(1, m_AllowedBladesPerVertex)} *
                              (2 * int64_t{std::max(1, m_AllowedSegmentsPerBlade)} - 1);
    const int64_t limit = static_cast<int64_t>(engine::ComputeBuffer::kMaxBytes / DRAW_STRIDE);
    return static_cast<int>(std::min<int64_t>(int64_t{vertices} * perVertex, limit));
}

// Builds all per-object resources, or leaves the component off so that LateUpdate does nothing.
// Enabling again first releases the earlier set.
void ToonGrassOperation_KVR::OnEnable() {
    grassPainter = gameObject().GetComponent<ToonGrassPainter_KVR>();
    const engine::MeshFilter* meshFilter = gameObject().GetComponent<engine::MeshFilter>();
    sourceMesh = meshFilter ? meshFilter->sharedMesh : nullptr;
    m_MainCamera = engine::Camera::Main();
    if (m_Initialized) Release();
    if (!grassPainter || !sourceMesh || !computeShader || !material || sourceMesh->vertexCount() == 0) return;

    // Buffers and values are set on private copies, so several grass objects can share one
    // authored shader and material.
    m_InstantiatedComputeShader = std::make_shared<engine::ComputeShader>(*computeShader);
    m_InstantiatedMaterial = engine::Material::Instantiate(*material);
    // Blades are seen from both sides.
    if (!m_InstantiatedMaterial->HasProperty("_Cull")) m_InstantiatedMaterial->SetFloat("_Cull", 0.f);
    RegisterShaders();

    const engine::Mesh& mesh = *sourceMesh;
    const int count = mesh.vertexCount();
    std::vector<SourceVertex> vertices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Colours, normals and uvs may be shorter than the vertex list; a point without them gets
        // white, straight up and multipliers of 1.
        const engine::Color color = k < mesh.colors().size() ? mesh.colors()[k] : engine::Colors::white;
        vertices[k] = {mesh.vertices()[k], k < mesh.normals().size() ? mesh.normals()[k] : engine::Vec3::up,
                       k < mesh.uv().size() ? mesh.uv()[k] : engine::Vector2(1.f),
                       Vector3(color.r, color.g, color.b)};
    }
    m_SourceVertBuffer = std::make_shared<engine::ComputeBuffer>(count, SOURCE_VERT_STRIDE,
                                                                 engine::ComputeBufferType::Structured);
    m_SourceVertBuffer->SetData(vertices);
    m_DrawBuffer = std::make_shared<engine::ComputeBuffer>(DrawCapacity(count), DRAW_STRIDE,
                                                           engine::ComputeBufferType::Append);
    m_DrawBuffer->SetCounterValue(0);
    m_ArgsBuffer = std::make_shared<engine::ComputeBuffer>(1, INDIRECT_ARGS_STRIDE,
                                                           engine::ComputeBufferType::IndirectArguments);
    // Release also frees whichever buffers did succeed, so a failure leaves no half-built state.
    if (!m_SourceVertBuffer->IsValid() || !m_DrawBuffer->IsValid() || !m_ArgsBuffer->IsValid()) {
        engine::Debug::LogError("ToonGrassOperation_KVR: the grass buffers could not be made", this);
        Release();
        return;
    }

    engine::ComputeShader& shader = *m_InstantiatedComputeShader;
    m_IdGrassKernel = shader.HasKernel(kKernelName) ? shader.FindKernel(kKernelName) : -1;
    if (m_IdGrassKernel < 0) {
        engine::Debug::LogError("ToonGrassOperation_KVR: the compute shader has no kernel Main", this);
        Release();
        return;
    }
    shader.SetBuffer(m_IdGrassKernel, "_SourceVertices", m_SourceVertBuffer);
    shader.SetBuffer(m_IdGrassKernel, "_DrawTriangles", m_DrawBuffer);
    shader.SetBuffer(m_IdGrassKernel, "_IndirectArgsBuffer", m_ArgsBuffer);
    shader.SetInt("_NumSourceVertices", count);
    shader.SetInt("_MaxBladesPerVertex", m_AllowedBladesPerVertex);
    shader.SetInt("_MaxSegmentsPerBlade", m_AllowedSegmentsPerBlade);
    // The same buffer the kernel fills is bound to the material, which is how triangles reach the
    // draw.
    m_InstantiatedMaterial->SetBuffer("_DrawTriangles", m_DrawBuffer);
    m_InstantiatedMaterial->SetColor("_TopTint", topTint);
    m_InstantiatedMaterial->SetColor("_BottomTint", bottomTint);
    m_InstantiatedMaterial->SetFloat("_AmbientStrength", ambientStrength);

    const uint32_t groupSize = shader.KernelThreadGroupSize(m_IdGrassKernel).x;
    // Rounds up so a partly filled last group still runs: 130 points in groups of 64 give (130 +
    // 63) / 64 = 3.
    m_DispatchSize = static_cast<int>((static_cast<uint32_t>(count) + groupSize - 1) / groupSize);
    m_LocalBounds = mesh.bounds();
    // The mesh's box covers just the points, so it is widened for the blades that stand on them.
    m_LocalBounds.Expand(std::max(grassHeight + grassRandomHeight, grassWidth));

    shader.SetMatrix("_LocalToWorld", transform().LocalToWorldMatrix());
    shader.SetFloat("_Time", static_cast<float>(engine::Time::GameTime()));
    // The authored shape, wind and fade values are copied here and not in LateUpdate, so an edit
    // made while enabled shows after the next OnEnable.
    shader.SetFloat("_GrassHeight", grassHeight);
    shader.SetFloat("_GrassWidth", grassWidth);
    shader.SetFloat("_GrassRandomHeight", grassRandomHeight);
    shader.SetFloat("_WindSpeed", windSpeed);
    shader.SetFloat("_WindStrength", windStrength);
    shader.SetFloat("_InteractorRadius", affectRadius);
    shader.SetFloat("_InteractorStrength", affectStrength);
    shader.SetFloat("_BladeRadius", bladeRadius);
    shader.SetFloat("_BladeForward", bladeForwardAmount);
    // A negative exponent would make pow(0, curve) infinite at the blade's root.
    shader.SetFloat("_BladeCurve", std::max(0.f, bladeCurveAmount));
    shader.SetFloat("_MinFadeDist", minFadeDistance);
    shader.SetFloat("_MaxFadeDist", maxFadeDistance);
    // Set last, since LateUpdate takes it as proof that the buffers, shader, material and kernel
    // index all exist.
    m_Initialized = true;
}

void ToonGrassOperation_KVR::LateUpdate() {
    if (!m_Initialized) return;
    // Both resets must come before the dispatch, or this frame's triangles would pile up on those
    // of the last one. The arguments restart at zero vertices and one instance, and the kernel
    // adds 3 per triangle.
    m_DrawBuffer->SetCounterValue(0);
    m_ArgsBuffer->SetData(std::span<const uint32_t>(argsBufferReset));

    const engine::Vector3 pivot = transform().Position();
    const engine::Vector3 scale = transform().LocalScale();
    m_InstantiatedMaterial->SetVector("_PivotPosWS", Vector4(pivot, 0.f));
    m_InstantiatedMaterial->SetVector("_BoundSize", Vector4(scale.x, scale.z, 0.f, 0.f));

    const engine::Matrix4x4 toWorld = transform().LocalToWorldMatrix();
    // Fits an axis-aligned box around the turned one by summing the absolute axis contributions.
    // Extents (2, 1, 1) turned 90 degrees about y become (1, 1, 2).
    engine::Bounds world;
    world.center = Vector3(toWorld * Vector4(m_LocalBounds.center, 1.f));
    const glm::mat3 axes(toWorld);
    world.extents = glm::abs(axes[0] * m_LocalBounds.extents.x) +
                    glm::abs(axes[1] * m_LocalBounds.extents.y) + glm::abs(axes[2] * m_LocalBounds.extents.z);

    engine::ComputeShader& shader = *m_InstantiatedComputeShader;
    shader.SetFloat("_Time", static_cast<float>(engine::Time::GameTime()));
    // Looks the camera up again when the reference is empty; while none exists, the shader keeps
    // the camera position it was last given.
    if (!m_MainCamera) m_MainCamera = engine::Camera::Main();
    if (const engine::Camera* camera = m_MainCamera.Get())
        shader.SetVector("_CameraPositionWS", Vector4(camera->transform().Position(), 1.f));
    // Compute kernels read no shader globals, so the mover's position is handed over here.
    shader.SetVector(PlayerMove_KVR::kPositionProperty,
                     engine::Shader::GetGlobalVector(PlayerMove_KVR::kPositionProperty));
    shader.Dispatch(m_IdGrassKernel, m_DispatchSize, 1, 1);
    // The vertex count comes from the argument buffer the dispatch has just filled, so this call
    // must follow it.
    engine::Graphics::DrawProceduralIndirect(m_InstantiatedMaterial, world, engine::MeshTopology::Triangles,
                                             m_ArgsBuffer, 0, nullptr, nullptr, gameObject().Layer());
}

// Can be called repeatedly and on a partly built set. The loop takes the members' addresses so
// that reset clears the members themselves, and it releases each buffer explicitly because callers
// of the accessors may still share ownership. The authored shader and material stay, ready for the
// next OnEnable.
void ToonGrassOperation_KVR::Release() {
    m_InstantiatedComputeShader.reset();
    m_InstantiatedMaterial.reset();
    for (auto* buffer : {&m_SourceVertBuffer, &m_DrawBuffer, &m_ArgsBuffer}) {
        if (*buffer) (*buffer)->Release();
        buffer->reset();
    }
    m_IdGrassKernel = -1;
    m_Initialized = false;
}

void ToonGrassOperation_KVR::OnDisable() {
    Release();
}
