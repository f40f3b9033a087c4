// Compute kernels on the OpenGL renderer: GLSL kernels on the GPU against their CPU functions,
// buffer contents kept coherent between the two, counters copied into indirect draws on the
// GPU, and the CPU paths where there is no GLSL or no compute.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/gl_render_backend.h"
#include "engine/core/debug.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/compute_shader.h"
#include "engine/render/geometry_utility.h"
#include "engine/render/graphics.h"
#include "engine/render/shader_library.h"
#include "engine/render/system_info.h"
#include "tests/engine/backend/gl_fixture.h"

namespace engine::backend {
namespace {

using testing::GlTest;
using testing::Near;

// The shape of the grass culling: the points of one contiguous run [_StartOffset, _EndOffset)
// that are inside all six planes are appended to the visible list.
constexpr const char* kCullGlsl = R"(#version 430
layout(local_size_x = 64) in;
layout(std430) readonly buffer _Points { float points[]; };
layout(std430) writeonly buffer _Visible { uint visible[]; };
layout(binding = 0) uniform atomic_uint _Visible_Counter;
uniform vec4 _Planes[6];
uniform int _StartOffset;
uniform int _EndOffset;
void main() {
    uint i = uint(_StartOffset) + gl_GlobalInvocationID.x;
    if (i >= uint(_EndOffset)) return;
    vec3 p = vec3(points[3u * i], points[3u * i + 1u], points[3u * i + 2u]);
    for (int k = 0; k < 6; ++k)
        if (dot(_Planes[k].xyz, p) + _Planes[k].w <= 0.0) return;
    uint slot = atomicCounterIncrement(_Visible_Counter);
    if (slot < uint(visible.length())) visible[slot] = i;
}
)";

void CullOnCpu(const ComputeKernelContext& c, const ComputeThreadId& id) {
    uint32_t i = static_cast<uint32_t>(c.GetInt("_StartOffset")) + id.dispatchThreadId.x;
    if (i >= static_cast<uint32_t>(c.GetInt("_EndOffset"))) return;
    Vector3 p = c.GetBuffer("_Points")->As<Vector3>()[i];
    for (const Vector4& plane : c.GetVectorArray("_Planes"))
        if (glm::dot(Vector3(plane), p) + plane.w <= 0.f) return;
    c.GetBuffer("_Visible")->Append(i);
}

std::vector<Vector4> PlanesOf(const Camera& camera) {
    std::vector<Vector4> planes;
    for (const Plane& p : GeometryUtility::CalculateFrustumPlanes(camera))
        planes.emplace_back(p.normal, p.distance);
    return planes;
}

// Random points around the frustum, none within `margin` of any plane, so float rounding on
// the GPU cannot put a point on the other side of one.
std::vector<Vector3> PointsClearOf(const std::vector<Vector4>& planes, int count, uint32_t seed,
                                   float margin = 0.05f) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(-40.f, 40.f), y(-30.f, 30.f), z(-10.f, 70.f);
    std::vector<Vector3> points;
    while (static_cast<int>(points.size()) < count) {
        Vector3 p(x(random), y(random), z(random));
        bool clear = std::all_of(planes.begin(), planes.end(), [&](const Vector4& plane) {
            return std::abs(glm::dot(Vector3(plane), p) + plane.w) >= margin;
        });
        if (clear) points.push_back(p);
    }
    return points;
}

// One culling kernel with its buffers; `glsl` empty for a CPU-only kernel.
struct Culler {
    Culler(const std::string& name, const std::string& glsl, int capacity) {
        shader = std::make_shared<ComputeShader>(name);
        kernel = shader->RegisterKernel(
            "CSCull", {64, 1, 1},
            [this](const ComputeKernelContext& c, const ComputeThreadId& id) {
                ++cpuThreads;
                CullOnCpu(c, id);
            },
            glsl);
        visible = std::make_shared<ComputeBuffer>(capacity, 4, ComputeBufferType::Append);
        shader->SetBuffer(kernel, "_Visible", visible);
    }

    void Bind(const std::shared_ptr<ComputeBuffer>& points, const std::vector<Vector4>& planes) {
        shader->SetBuffer(kernel, "_Points", points);
        shader->SetVectorArray("_Planes", planes);
    }

    // Resets the counter and dispatches each run as the grass does, one dispatch per run.
    std::vector<uint32_t> Run(const std::vector<std::pair<int, int>>& runs) {
        visible->SetCounterValue(0);
        for (auto [start, end] : runs) {
            shader->SetInt("_StartOffset", start);
            shader->SetInt("_EndOffset", end);
            shader->Dispatch(kernel, (end - start + 63) / 64, 1, 1);
        }
        std::vector<uint32_t> ids(visible->CounterValue());
        EXPECT_TRUE(visible->GetData(ids));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::shared_ptr<ComputeShader> shader;
    int kernel = -1;
    std::shared_ptr<ComputeBuffer> visible;
    int64_t cpuThreads = 0;
};

class GpuComputeTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        gl = backend->Renderer();
        ASSERT_NE(gl, nullptr);
    }

    int64_t DeviceDispatches() const { return gl->Compute().DeviceDispatches(); }

    GlRenderBackend* gl = nullptr;
};

// The culling kernel on the GPU appends exactly the points the CPU function appends, over
// several runs into one list, after the camera turns (new planes, counter reset), and after the
// points move (new data uploaded before the dispatch that reads it).
TEST_F(GpuComputeTest, GpuCullingEqualsTheCpuPredicate) {
    ASSERT_TRUE(SystemInfo::SupportsComputeShaders());
    Camera* camera = MakeCamera({0.f, 2.f, -5.f}, {10.f, 20.f, 0.f});
    camera->farClipPlane = 50.f;
    constexpr int kPoints = 10000;  // not a whole number of groups: the last threads have no point
    const std::vector<std::pair<int, int>> runs = {{0, 2500}, {2500, 2501}, {4000, kPoints}};
    auto points = std::make_shared<ComputeBuffer>(kPoints, 12);
    Culler gpu("Test/CullGpu", kCullGlsl, kPoints), cpu("Test/CullCpu", "", kPoints);

    auto check = [&](const char* step) {
        std::vector<Vector4> planes = PlanesOf(*camera);
        gpu.Bind(points, planes);
        cpu.Bind(points, planes);
        int64_t before = DeviceDispatches();
        std::vector<uint32_t> onGpu = gpu.Run(runs), onCpu = cpu.Run(runs);
        EXPECT_EQ(DeviceDispatches() - before, static_cast<int64_t>(runs.size())) << step;
        EXPECT_EQ(gpu.cpuThreads, 0) << step;
        // The fixture is worth something only if the frustum splits the points.
        EXPECT_GT(onCpu.size(), 100u) << step;
        EXPECT_LT(onCpu.size(), 7000u) << step;
        EXPECT_EQ(onGpu.size(), onCpu.size()) << step;
        EXPECT_EQ(onGpu, onCpu) << step;
        // Each point at most once: the GPU's list holds no duplicates.
        EXPECT_EQ(std::set<uint32_t>(onGpu.begin(), onGpu.end()).size(), onGpu.size()) << step;
    };

    ASSERT_TRUE(points->SetData(PointsClearOf(PlanesOf(*camera), kPoints, 7)));
    check("first camera");
    camera->transform().SetRotation(Quat::Euler(-15.f, -40.f, 0.f));
    ASSERT_TRUE(points->SetData(PointsClearOf(PlanesOf(*camera), kPoints, 8)));
    check("turned camera, moved points");
}

constexpr const char* kScaleGlsl = R"(#version 430
layout(local_size_x = 8) in;
layout(std430) readonly buffer _In { float inputs[]; };
layout(std430) buffer _Out { float outputs[]; };
uniform float _Scale;
void main() {
    uint i = gl_GlobalInvocationID.x;
    outputs[i] = inputs[i] * _Scale;
}
)";

void ScaleOnCpu(const ComputeKernelContext& c, const ComputeThreadId& id) {
    uint32_t i = id.dispatchThreadId.x;
    c.GetBuffer("_Out")->As<float>()[i] = c.GetBuffer("_In")->As<float>()[i] * c.GetFloat("_Scale");
}

// What a GPU kernel wrote is read back by GetData; a CPU write over part of it keeps the GPU's
// rest; the next kernel reads both; and a kernel without GLSL, run on the CPU, sees the GPU's
// results and hands its own back to the GPU.
TEST_F(GpuComputeTest, ContentsStayCoherentBetweenGpuAndCpu) {
    constexpr int kCount = 16;
    auto in = std::make_shared<ComputeBuffer>(kCount, 4);
    auto mid = std::make_shared<ComputeBuffer>(kCount, 4);
    auto out = std::make_shared<ComputeBuffer>(kCount, 4);
    std::vector<float> values(kCount);
    for (int i = 0; i < kCount; ++i) values[i] = static_cast<float>(i);
    ASSERT_TRUE(in->SetData(values));

    auto shader = std::make_shared<ComputeShader>("Test/Scale");
    int gpuKernel = shader->RegisterKernel("CSScaleGpu", {8, 1, 1}, ScaleOnCpu, kScaleGlsl);
    int cpuKernel = shader->RegisterKernel("CSScaleCpu", {8, 1, 1}, ScaleOnCpu);
    shader->SetBuffer(gpuKernel, "_In", in);
    shader->SetBuffer(gpuKernel, "_Out", mid);
    shader->SetFloat("_Scale", 2.f);
    shader->Dispatch(gpuKernel, kCount / 8, 1, 1);
    EXPECT_EQ(DeviceDispatches(), 1);
    EXPECT_TRUE(mid->DataOnDevice());

    std::vector<float> back(kCount);
    ASSERT_TRUE(mid->GetData(back));
    EXPECT_FALSE(mid->DataOnDevice());
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(back[i], 2.f * i) << i;

    // Run again so the GPU holds newer data, then write one element from the CPU.
    shader->SetFloat("_Scale", 3.f);
    shader->Dispatch(gpuKernel, kCount / 8, 1, 1);
    const float five[] = {-1.f};
    ASSERT_TRUE(mid->SetData(std::span<const float>(five), 0, 5, 1));
    // The next GPU kernel reads mid: the CPU's element and the GPU's others.
    shader->SetBuffer(gpuKernel, "_In", mid);
    shader->SetBuffer(gpuKernel, "_Out", out);
    shader->SetFloat("_Scale", 10.f);
    shader->Dispatch(gpuKernel, kCount / 8, 1, 1);
    ASSERT_TRUE(out->GetData(back));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(back[i], i == 5 ? -10.f : 30.f * i) << i;

    // The CPU kernel reads what the GPU wrote into out; the GPU kernel then reads what it wrote.
    shader->Dispatch(gpuKernel, kCount / 8, 1, 1);
    EXPECT_TRUE(out->DataOnDevice());
    shader->SetBuffer(cpuKernel, "_In", out);
    shader->SetBuffer(cpuKernel, "_Out", mid);
    shader->SetFloat("_Scale", 0.5f);
    shader->Dispatch(cpuKernel, kCount / 8, 1, 1);
    shader->SetFloat("_Scale", 10.f);
    shader->Dispatch(gpuKernel, kCount / 8, 1, 1);
    ASSERT_TRUE(out->GetData(back));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(back[i], i == 5 ? -50.f : 150.f * i) << i;
}

constexpr const char* kValuesGlsl = R"(#version 430
layout(local_size_x = 1) in;
layout(std430) buffer _Out { float outputs[]; };
uniform float _F;
uniform int _I;
uniform uint _U;
uniform bool _B;
uniform vec3 _V;
uniform mat4 _M;
uniform float _A[3];
uniform vec4 _VA[2];
uniform float _Unset;
void main() {
    outputs[0] = _F;
    outputs[1] = float(_I);
    outputs[2] = float(_U);
    outputs[3] = _B ? 1.0 : 0.0;
    outputs[4] = _V.z;
    outputs[5] = _M[3][1];  // column 3, row 1: a translation's y
    outputs[6] = _A[2];
    outputs[7] = _VA[1].w;
    outputs[8] = _Unset;
}
)";

// Every kind of value a kernel reads by property name.
TEST_F(GpuComputeTest, KernelsReadTheShadersValuesAsUniforms) {
    auto out = std::make_shared<ComputeBuffer>(9, 4);
    ASSERT_TRUE(out->SetData(std::vector<float>(9, 99.f)));
    auto shader = std::make_shared<ComputeShader>("Test/Values");
    int kernel = shader->RegisterKernel(
        "CSValues", {1, 1, 1}, [](auto&, auto&) {}, kValuesGlsl);
    shader->SetBuffer(kernel, "_Out", out);
    shader->SetFloat("_F", 1.5f);
    shader->SetInt("_I", -7);
    shader->SetInt("_U", 40000);
    shader->SetBool("_B", true);
    shader->SetVector("_V", {1.f, 2.f, 3.f, 4.f});
    Matrix4x4 m(1.f);
    m[3][1] = 6.25f;
    shader->SetMatrix("_M", m);
    const float a[] = {0.f, 0.f, 8.5f};
    shader->SetFloats("_A", a);
    const Vector4 va[] = {Vector4(0.f), Vector4(0.f, 0.f, 0.f, -3.f)};
    shader->SetVectorArray("_VA", va);
    shader->Dispatch(kernel, 1, 1, 1);
    std::vector<float> back(9);
    ASSERT_TRUE(out->GetData(back));
    EXPECT_EQ(back, (std::vector<float>{1.5f, -7.f, 40000.f, 1.f, 3.f, 6.25f, 8.5f, -3.f, 0.f}));
}

constexpr const char* kAppendAllGlsl = R"(#version 430
layout(local_size_x = 64) in;
layout(std430) writeonly buffer _Visible { uint visible[]; };
layout(binding = 2) uniform atomic_uint _Visible_Counter;
void main() {
    uint slot = atomicCounterIncrement(_Visible_Counter);
    if (slot < uint(visible.length())) visible[slot] = gl_GlobalInvocationID.x;
}
)";

// A full append list counts no further on either side: 128 threads into room for 10 read as
// 10, by CounterValue and by CopyCount on the GPU; SetCounterValue starts the GPU's count anew.
TEST_F(GpuComputeTest, CountersClampToCapacityAndResetFromTheCpu) {
    for (bool glsl : {true, false}) {
        SCOPED_TRACE(glsl ? "GPU" : "CPU");
        auto visible = std::make_shared<ComputeBuffer>(10, 4, ComputeBufferType::Append);
        auto arguments = std::make_shared<ComputeBuffer>(1, 20, ComputeBufferType::IndirectArguments);
        ASSERT_TRUE(arguments->SetData(std::vector<uint32_t>{6, 77, 0, 0, 0}));
        auto shader = std::make_shared<ComputeShader>("Test/AppendAll");
        int kernel = shader->RegisterKernel(
            "CSAppendAll", {64, 1, 1},
            [](const ComputeKernelContext& c, const ComputeThreadId& id) {
                c.GetBuffer("_Visible")->Append(id.dispatchThreadId.x);
            },
            glsl ? kAppendAllGlsl : "");
        shader->SetBuffer(kernel, "_Visible", visible);
        shader->Dispatch(kernel, 2, 1, 1);
        EXPECT_EQ(visible->CounterOnDevice(), glsl);
        ASSERT_TRUE(ComputeBuffer::CopyCount(*visible, *arguments, 4));
        EXPECT_EQ(arguments->DataOnDevice(), glsl);
        std::vector<uint32_t> words(5);
        ASSERT_TRUE(arguments->GetData(words));
        EXPECT_EQ(words, (std::vector<uint32_t>{6, 10, 0, 0, 0}));
        EXPECT_EQ(visible->CounterValue(), 10u);
        std::vector<uint32_t> ids(10);
        ASSERT_TRUE(visible->GetData(ids));
        EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](uint32_t i) { return i < 128; }));

        visible->SetCounterValue(3);
        shader->Dispatch(kernel, 0, 1, 1);  // no groups: nothing runs, the counter stays
        shader->Dispatch(kernel, 1, 1, 1);
        EXPECT_EQ(visible->CounterValue(), 10u);
        visible->SetCounterValue(0);
        ASSERT_TRUE(ComputeBuffer::CopyCount(*visible, *arguments, 4));
        ASSERT_TRUE(arguments->GetData(words));
        EXPECT_EQ(words[1], 0u);
    }
}

// Cells of a 12 x 8 grid over the screen, 8 pixels each; instance i fills the cell whose id is
// element i of the visible list, inset by a pixel.
constexpr int kColumns = 12, kRows = 8;

constexpr const char* kCellsVertex430 = R"(#version 430
layout(location = 0) in vec3 a_Position;
layout(std430) readonly buffer _VisibleIds { uint visibleIds[]; };
uniform vec2 _Grid;
void main() {
    uint id = visibleIds[gl_InstanceID];
    vec2 cell = vec2(float(id % uint(_Grid.x)), float(id / uint(_Grid.x)));
    gl_Position = vec4((cell + 0.125 + a_Position.xy * 0.75) / _Grid * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kCellsVertex330 = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
uniform usamplerBuffer _VisibleIds;
uniform vec2 _Grid;
void main() {
    uint id = texelFetch(_VisibleIds, gl_InstanceID).r;
    vec2 cell = vec2(float(id % uint(_Grid.x)), float(id / uint(_Grid.x)));
    gl_Position = vec4((cell + 0.125 + a_Position.xy * 0.75) / _Grid * 2.0 - 1.0, 0.0, 1.0);
}
)";
// The same cells from gl_VertexID alone, for procedural draws.
constexpr const char* kCellsProcedural430 = R"(#version 430
layout(std430) readonly buffer _VisibleIds { uint visibleIds[]; };
uniform vec2 _Grid;
const vec2 corners[6] = vec2[](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
void main() {
    uint id = visibleIds[gl_InstanceID];
    vec2 cell = vec2(float(id % uint(_Grid.x)), float(id / uint(_Grid.x)));
    gl_Position = vec4((cell + 0.125 + corners[gl_VertexID] * 0.75) / _Grid * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kTintFragment = R"(#version 330 core
uniform vec4 _Tint;
out vec4 color;
void main() { color = _Tint; }
)";

// The cells whose id % modulus == remainder.
constexpr const char* kSelectGlsl = R"(#version 430
layout(local_size_x = 32) in;
layout(std430) writeonly buffer _VisibleIds { uint visible[]; };
layout(binding = 0) uniform atomic_uint _VisibleIds_Counter;
uniform int _Modulus;
uniform int _Remainder;
uniform int _Cells;
void main() {
    uint id = gl_GlobalInvocationID.x;
    if (id >= uint(_Cells) || id % uint(_Modulus) != uint(_Remainder)) return;
    uint slot = atomicCounterIncrement(_VisibleIds_Counter);
    if (slot < uint(visible.length())) visible[slot] = id;
}
)";

void SelectOnCpu(const ComputeKernelContext& c, const ComputeThreadId& id) {
    int cell = static_cast<int>(id.dispatchThreadId.x);
    if (cell < c.GetInt("_Cells") && cell % c.GetInt("_Modulus") == c.GetInt("_Remainder"))
        c.GetBuffer("_VisibleIds")->Append(static_cast<uint32_t>(cell));
}

// The cells whose weight in a read-only buffer is at least _Threshold: the shape of the grass
// culling, a big buffer only read and a short list written each frame.
constexpr const char* kWeightedSelectGlsl = R"(#version 430
layout(local_size_x = 32) in;
layout(std430) readonly buffer _Weights { float weights[]; };
layout(std430) writeonly buffer _VisibleIds { uint visible[]; };
layout(binding = 0) uniform atomic_uint _VisibleIds_Counter;
uniform float _Threshold;
void main() {
    uint id = gl_GlobalInvocationID.x;
    if (id >= uint(weights.length()) || weights[id] < _Threshold) return;
    uint slot = atomicCounterIncrement(_VisibleIds_Counter);
    if (slot < uint(visible.length())) visible[slot] = id;
}
)";

void WeightedSelectOnCpu(const ComputeKernelContext& c, const ComputeThreadId& id) {
    const auto weights = std::as_const(*c.GetBuffer("_Weights")).As<float>();
    const uint32_t cell = id.dispatchThreadId.x;
    if (cell < weights.size() && weights[cell] >= c.GetFloat("_Threshold"))
        c.GetBuffer("_VisibleIds")->Append(cell);
}

const Color kTint = ColorFromBytes(240, 200, 30);

// A selection kernel, its visible list, a quad mesh and a cells material; the tests pick the
// path (GLSL or not, context version) and check the screen.
class IndirectDrawTest : public GpuComputeTest {
protected:
    void SetUp() override {
        GpuComputeTest::SetUp();
        if (HasFatalFailure()) return;
        Camera* camera = MakeCamera({0.f, 0.f, -5.f});
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Colors::black;
        quad->SetVertices({{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {1.f, 1.f, 0.f}, {0.f, 1.f, 0.f}});
        ASSERT_TRUE(quad->SetTriangles({0, 1, 2, 0, 2, 3}));
        ASSERT_TRUE(ShaderLibrary::Register(
            "Test/Cells", {{43, kCellsVertex430, kTintFragment}, {33, kCellsVertex330, kTintFragment}}));
        ASSERT_TRUE(
            ShaderLibrary::Register("Test/ProceduralCells", {{43, kCellsProcedural430, kTintFragment}}));
        for (const auto& m : {cells, proceduralCells}) {
            m->SetColor("_Tint", kTint);
            m->SetVector("_Grid", Vector4(kColumns, kRows, 0.f, 0.f));
            m->SetFloat("_Cull", 0.f);
            m->SetBuffer("_VisibleIds", visible);
        }
    }
    void TearDown() override {
        ShaderLibrary::Unregister("Test/Cells");
        ShaderLibrary::Unregister("Test/ProceduralCells");
        GpuComputeTest::TearDown();
    }

    void Select(const std::string& glsl, int modulus, int remainder) {
        shader = std::make_shared<ComputeShader>("Test/Select");
        kernel = shader->RegisterKernel(
            "CSSelect", {32, 1, 1},
            [this](const ComputeKernelContext& c, const ComputeThreadId& id) {
                ++cpuThreads;
                SelectOnCpu(c, id);
            },
            glsl);
        shader->SetBuffer(kernel, "_VisibleIds", visible);
        shader->SetInt("_Modulus", modulus);
        shader->SetInt("_Remainder", remainder);
        shader->SetInt("_Cells", kColumns * kRows);
        visible->SetCounterValue(0);
        shader->Dispatch(kernel, kColumns * kRows / 32, 1, 1);
    }

    // Cells lit in the tint, each one checked at its centre; every other cell is background.
    int LitCells(int modulus, int remainder) {
        Reread();
        int lit = 0;
        for (int id = 0; id < kColumns * kRows; ++id) {
            Color32 centre = Pixel((id % kColumns) * 8 + 4, (id / kColumns) * 8 + 4);
            bool selected = id % modulus == remainder;
            EXPECT_TRUE(Near(centre, selected ? kTint : Colors::black)) << "cell " << id;
            if (Near(centre, kTint)) ++lit;
        }
        // Between the cells (the inset) the background shows.
        EXPECT_TRUE(Near(Pixel(0, 0), Colors::black));
        return lit;
    }

    Bounds Everywhere() const { return Bounds(Vec3::zero, Vector3(100.f)); }

    void CheckCpuKernelUploads(const std::string& glsl);

    std::shared_ptr<ComputeShader> shader;
    int kernel = -1;
    int64_t cpuThreads = 0;
    std::shared_ptr<ComputeBuffer> visible =
        std::make_shared<ComputeBuffer>(kColumns * kRows, 4, ComputeBufferType::Append);
    std::shared_ptr<Mesh> quad = std::make_shared<Mesh>("Quad");
    std::shared_ptr<Material> cells = std::make_shared<Material>("Test/Cells");
    std::shared_ptr<Material> proceduralCells = std::make_shared<Material>("Test/ProceduralCells");
};

// The GPU's count goes into the arguments on the GPU and drives one indirect draw: the screen
// shows exactly the selected cells, and the count never came through the CPU. The same for a
// procedural indirect draw.
TEST_F(IndirectDrawTest, CopyCountOnTheGpuDrivesTheIndirectDraw) {
    auto arguments = std::make_shared<ComputeBuffer>(1, 20, ComputeBufferType::IndirectArguments);
    ASSERT_TRUE(arguments->SetData(
        std::vector<uint32_t>{quad->GetIndexCount(0), 0, quad->GetIndexStart(0), quad->GetBaseVertex(0), 0}));
    Select(kSelectGlsl, 3, 1);
    ASSERT_TRUE(ComputeBuffer::CopyCount(*visible, *arguments, 4));
    Graphics::DrawMeshInstancedIndirect(quad, 0, cells, Everywhere(), arguments);
    Frame();
    EXPECT_EQ(cpuThreads, 0);
    EXPECT_TRUE(visible->CounterOnDevice());
    EXPECT_TRUE(arguments->DataOnDevice());
    EXPECT_EQ(LitCells(3, 1), 32);
    EXPECT_EQ(gl->LastDrawCalls(), 1);
    std::vector<uint32_t> words(5);
    ASSERT_TRUE(arguments->GetData(words));
    EXPECT_EQ(words, (std::vector<uint32_t>{6, 32, 0, 0, 0}));

    // Four arguments at byte 20 of a larger buffer: vertex count, instances, first vertex, first instance.
    auto procedural = std::make_shared<ComputeBuffer>(9, 4, ComputeBufferType::IndirectArguments);
    ASSERT_TRUE(procedural->SetData(std::vector<uint32_t>{0, 0, 0, 0, 0, 6, 0, 0, 0}));
    Select(kSelectGlsl, 4, 2);
    ASSERT_TRUE(ComputeBuffer::CopyCount(*visible, *procedural, 24));
    Graphics::DrawProceduralIndirect(proceduralCells, Everywhere(), MeshTopology::Triangles, procedural, 20);
    Frame();
    EXPECT_TRUE(procedural->DataOnDevice());
    EXPECT_EQ(LitCells(4, 2), 24);
}

// Arguments whose index range lies outside the mesh are refused before the GPU reads them,
// logged once for the buffer, however many frames draw them.
TEST_F(IndirectDrawTest, ArgumentsOutsideTheMeshAreRefused) {
    auto arguments = std::make_shared<ComputeBuffer>(1, 20, ComputeBufferType::IndirectArguments);
    ASSERT_TRUE(arguments->SetData(std::vector<uint32_t>{6, 0, 3, 0, 0}));  // indices 3..8 of 6
    Select(kSelectGlsl, 2, 0);
    ASSERT_TRUE(ComputeBuffer::CopyCount(*visible, *arguments, 4));
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        Graphics::DrawMeshInstancedIndirect(quad, 0, cells, Everywhere(), arguments);
        Frame();
    }
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.ContainsSubstring("fall outside mesh 'Quad'"));
    EXPECT_EQ(LitCells(1, 1), 0);
}

// A kernel without GLSL runs its CPU function on the GPU renderer; its count is copied on the
// CPU and goes up with the arguments before the frame draws them.
TEST_F(IndirectDrawTest, AKernelWithoutGlslRunsOnTheCpuAndStillDrives) {
    auto arguments = std::make_shared<ComputeBuffer>(1, 20, ComputeBufferType::IndirectArguments);
    ASSERT_TRUE(arguments->SetData(std::vector<uint32_t>{6, 0, 0, 0, 0}));
    Select("", 5, 0);
    EXPECT_EQ(cpuThreads, kColumns * kRows);
    EXPECT_EQ(DeviceDispatches(), 0);
    ASSERT_TRUE(ComputeBuffer::CopyCount(*visible, *arguments, 4));
    EXPECT_FALSE(arguments->DataOnDevice());
    Graphics::DrawMeshInstancedIndirect(quad, 0, cells, Everywhere(), arguments);
    Frame();
    EXPECT_EQ(LitCells(5, 0), 20);
}

// Sources that cannot run on the GPU leave the kernel to its CPU function, logged once; a
// dispatch whose program asks for a buffer or counter the kernel does not have is skipped.
TEST_F(GpuComputeTest, KernelsTheGpuCannotRunAreLoggedOnce) {
    std::string otherSize(kAppendAllGlsl);
    otherSize.replace(otherSize.find("local_size_x = 64"), 17, "local_size_x = 32");
    struct Case {
        const char* what;
        std::string glsl;
        bool runsOnCpu;
        const char* logged;
        int errors;  // the compiler's words, then the kernel's fate
    } cases[] = {
        {"does not compile", "#version 430\nlayout(local_size_x = 64) in;\nvoid main() { nonsense; }", true,
         "does not compile", 2},
        {"another local size", otherSize, true, "is not the kernel's thread-group size", 2},
        {"an unbound storage block",
         "#version 430\nlayout(local_size_x = 64) in;\nlayout(std430) buffer _Missing { uint m[]; };\n"
         "void main() { m[0] = 1u; }",
         false, "no valid buffer is bound to its storage block _Missing", 1},
        {"a counter of no buffer",
         "#version 430\nlayout(local_size_x = 64) in;\nlayout(binding = 0) uniform atomic_uint hits;\n"
         "void main() { atomicCounterIncrement(hits); }",
         false, "atomic counter hits must be the counter", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto visible = std::make_shared<ComputeBuffer>(200, 4, ComputeBufferType::Append);
        auto shader = std::make_shared<ComputeShader>("Test/Broken");
        int threads = 0;
        int kernel = shader->RegisterKernel(
            "CSBroken", {64, 1, 1},
            [&](const ComputeKernelContext& ctx, const ComputeThreadId& id) {
                ++threads;
                ctx.GetBuffer("_Visible")->Append(id.dispatchThreadId.x);
            },
            c.glsl);
        shader->SetBuffer(kernel, "_Visible", visible);
        LogCapture log;
        int64_t before = DeviceDispatches();
        for (int i = 0; i < 2; ++i) {
            visible->SetCounterValue(0);
            shader->Dispatch(kernel, 2, 1, 1);
        }
        EXPECT_TRUE(log.ContainsSubstring(c.logged));
        EXPECT_EQ(log.Count(LogType::Error), c.errors);
        EXPECT_EQ(DeviceDispatches(), before);
        EXPECT_EQ(threads, c.runsOnCpu ? 256 : 0);
        EXPECT_EQ(visible->CounterValue(), c.runsOnCpu ? 128u : 0u);
        EXPECT_EQ(gl->RunsOnDevice(*shader, kernel), !c.runsOnCpu);
    }
}

// Frames of a kernel run on the CPU, as the grass culls on a context without compute: the
// buffer the kernel only reads goes up to the GPU once, and again once after each SetData;
// what it writes (the list, and the arguments its count is copied into) goes up every frame.
// The screen follows the list each frame, so the uploads that remain are the ones that matter.
void IndirectDrawTest::CheckCpuKernelUploads(const std::string& glsl) {
    constexpr int kCells = kColumns * kRows;
    // Cell i weighs i % 6: threshold 6 - k selects the cells with i % 6 >= 6 - k.
    std::vector<float> weights(kCells);
    for (int i = 0; i < kCells; ++i) weights[i] = static_cast<float>(i % 6);
    auto weightBuffer = std::make_shared<ComputeBuffer>(kCells, 4, ComputeBufferType::Structured);
    ASSERT_TRUE(weightBuffer->SetData(weights));
    auto arguments = std::make_shared<ComputeBuffer>(1, 20, ComputeBufferType::IndirectArguments);
    ASSERT_TRUE(arguments->SetData(std::vector<uint32_t>{6, 0, 0, 0, 0}));
    auto shader = std::make_shared<ComputeShader>("Test/WeightedSelect");
    int threads = 0;
    int kernel = shader->RegisterKernel(
        "CSWeightedSelect", {32, 1, 1},
        [&](const ComputeKernelContext& c, const ComputeThreadId& id) {
            ++threads;
            WeightedSelectOnCpu(c, id);
        },
        glsl);
    shader->SetBuffer(kernel, "_Weights", weightBuffer);
    shader->SetBuffer(kernel, "_VisibleIds", visible);
    // The draw's material holds the read-only buffer too, so every frame asks for it.
    cells->SetBuffer("_Weights", weightBuffer);

    auto frame = [&](float threshold) {
        visible->SetCounterValue(0);
        shader->SetFloat("_Threshold", threshold);
        shader->Dispatch(kernel, kCells / 32, 1, 1);
        ASSERT_TRUE(ComputeBuffer::CopyCount(*visible, *arguments, 4));
        Graphics::DrawMeshInstancedIndirect(quad, 0, cells, Everywhere(), arguments);
        Frame();
    };
    auto uploads = [&] {
        return std::array<int64_t, 3>{gl->BufferUploads(weightBuffer->Id()), gl->BufferUploads(visible->Id()),
                                      gl->BufferUploads(arguments->Id())};
    };
    auto litCells = [&](auto selected) {
        Reread();
        int lit = 0;
        for (int id = 0; id < kCells; ++id) {
            Color32 centre = Pixel((id % kColumns) * 8 + 4, (id / kColumns) * 8 + 4);
            EXPECT_TRUE(Near(centre, selected(id) ? kTint : Colors::black)) << "cell " << id;
            if (Near(centre, kTint)) ++lit;
        }
        return lit;
    };

    constexpr int kFrames = 4;
    const int64_t totalBefore = gl->BufferUploads();
    for (int k = 1; k <= kFrames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        frame(static_cast<float>(6 - k));
        EXPECT_EQ(uploads(), (std::array<int64_t, 3>{1, k, k}));
        EXPECT_EQ(litCells([k](int id) { return id % 6 >= 6 - k; }), kCells / 6 * k);
    }
    EXPECT_EQ(gl->BufferUploads() - totalBefore, 1 + 2 * kFrames);
    EXPECT_EQ(threads, kFrames * kCells);

    // New weights: they go up once, with the next frame, and the kernel selects by them.
    for (int i = 0; i < kCells; ++i) weights[i] = static_cast<float>(5 - i % 6);
    ASSERT_TRUE(weightBuffer->SetData(weights));
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE("after SetData, frame " + std::to_string(k));
        frame(5.f);
        EXPECT_EQ(uploads(), (std::array<int64_t, 3>{2, kFrames + k, kFrames + k}));
    }
    EXPECT_EQ(litCells([](int id) { return id % 6 == 0; }), kCells / 6);
    EXPECT_FALSE(gl->RunsOnDevice(*shader, kernel));
}

// On a context with compute, a kernel without GLSL takes the same CPU path.
TEST_F(IndirectDrawTest, AKernelWithoutGlslUploadsOnlyWhatItWrote) {
    CheckCpuKernelUploads("");
}

// A context without compute shaders (capped at 3.3): the renderer says so, GLSL kernels run
// their CPU functions, and the instanced draw reads its count back from the CPU and its
// instance data through a buffer texture (the 3.3 variant of the program).
class NoComputeTest : public IndirectDrawTest {
protected:
    void SetUp() override {
        maxGlVersion = 33;
        IndirectDrawTest::SetUp();
    }
};

TEST_F(NoComputeTest, CullsOnTheCpuAndDrawsInstanced) {
    EXPECT_EQ(backend->Surface().GlVersion(), 33);
    EXPECT_FALSE(SystemInfo::SupportsComputeShaders());
    EXPECT_TRUE(SystemInfo::SupportsInstancing());
    auto arguments = std::make_shared<ComputeBuffer>(1, 20, ComputeBufferType::IndirectArguments);
    ASSERT_TRUE(arguments->SetData(std::vector<uint32_t>{6, 0, 0, 0, 0}));
    Select(kSelectGlsl, 3, 2);
    EXPECT_EQ(cpuThreads, kColumns * kRows);
    EXPECT_EQ(DeviceDispatches(), 0);
    EXPECT_FALSE(gl->RunsOnDevice(*shader, kernel));
    ASSERT_TRUE(ComputeBuffer::CopyCount(*visible, *arguments, 4));
    Graphics::DrawMeshInstancedIndirect(quad, 0, cells, Everywhere(), arguments);
    LogCapture log;
    Frame();
    EXPECT_EQ(LitCells(3, 2), 32);
    EXPECT_EQ(log.Count(LogType::Error), 0);

    // A program with only a 4.3 variant has none for this context: logged, and skipped.
    Graphics::DrawProcedural(proceduralCells, Everywhere(), MeshTopology::Triangles, 6, 4);
    Frame();
    EXPECT_TRUE(log.ContainsSubstring("has no program for OpenGL 3.3"));

    // Once the renderer is gone, SystemInfo speaks for the null backend again.
    backend.reset();
    EXPECT_TRUE(SystemInfo::SupportsComputeShaders());
}

// The grass's case: a GLSL kernel this context cannot run culls on the CPU every frame, and
// the buffer it only reads stays on the GPU.
TEST_F(NoComputeTest, AKernelRunOnTheCpuUploadsOnlyWhatItWrote) {
    CheckCpuKernelUploads(kWeightedSelectGlsl);
}

}  // namespace
}  // namespace engine::backend
