/*
 * Runs compute kernels on the CPU and checks the buffers they fill, the indirect draws that read
 * those buffers, and then shader variant lookup and submesh index ranges. In the main path a
 * dispatch calls the kernel for its threads, the kernel appends blade indices to a buffer,
 * CopyCount moves that buffer's counter into the argument words, and Step draws with whatever the
 * arguments hold by then. The fixture owns the shader and buffers these steps share, and the
 * append counter has to be reset before a dispatch or counts pile up. Refused calls are checked
 * through the log as well as their return values.
 */
#include "engine/render/compute_shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "engine/core/debug.h"
#include "engine/render/camera.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/graphics.h"
#include "engine/render/shader_library.h"
#include "engine/render/system_info.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

using engine::testing::RenderTest;

// The shape of the game's grass culling: every blade left of a line is appended to the
// visible list that the instanced draw then reads its count from.
class ComputeTest : public RenderTest {
protected:
    // Members with initializers are built before this body runs, so the buffers and the mesh can
    // be bound and filled here.
    ComputeTest() {
        Make("Camera", {0.f, 0.f, -20.f})->AddComponent<Camera>();
        cull = std::make_shared<ComputeShader>("GrassCulling");
        kernel = cull->RegisterKernel("CSCull", {64, 1, 1},
                                      [](const ComputeKernelContext& c, const ComputeThreadId& id) {
                                          uint32_t i = id.dispatchThreadId.x;
                                          // A dispatch covers whole groups, so more threads run
                                          // than there are blades: 3 groups of 64 give ids 0 to
                                          // 191 for 150 blades. Without this return, ids 150 to
                                          // 191 would index past the end of _Blades.
                                          if (i >= static_cast<uint32_t>(c.GetInt("_Count"))) return;
                                          Vector4 blade = c.GetBuffer("_Blades")->As<Vector4>()[i];
                                          if (blade.x < c.GetFloat("_Limit"))
                                              c.GetBuffer("_Visible")->Append(i);
                                      });
        // Blade i stands at x = i % 10 and z = i / 10 in integer division, so blade 47 is at (7,
        // 0, 4). That makes 15 full rows, and a whole limit n from 0 to 10 passes 15 * n blades.
        for (int i = 0; i < kBlades; ++i)
            positions.emplace_back(static_cast<float>(i % 10), 0.f, i / 10, 1.f);
        blades->SetData(positions);
        cull->SetBuffer(kernel, "_Blades", blades);
        cull->SetBuffer(kernel, "_Visible", visible);
        cull->SetInt("_Count", kBlades);
        // Word 0 is the cube's index count and word 1 the instance count, which stays zero until
        // CopyCount writes it at byte offset 4.
        uint32_t args[5] = {mesh->GetIndexCount(0), 0, 0, 0, 0};
        arguments->SetData(std::span<const uint32_t>(args));
    }

    // Culls with the given limit and returns how many blades were appended. The group count rounds
    // up so that a partly used last group still runs: (150 + 64 - 1) / 64 = 3, where plain
    // division would give 2 and skip blades 128 to 149.
    uint32_t RunCull(float limit) {
        // Append goes on from the current counter, so without this reset a second run would add to
        // the first one's result.
        visible->SetCounterValue(0);
        cull->SetFloat("_Limit", limit);
        uint32_t x = 0, y = 0, z = 0;
        EXPECT_TRUE(cull->GetKernelThreadGroupSizes(kernel, x, y, z));
        cull->Dispatch(kernel, (kBlades + static_cast<int>(x) - 1) / static_cast<int>(x), 1, 1);
        return visible->CounterValue();
    }

    static constexpr int kBlades = 150;
    std::shared_ptr<ComputeShader> cull;
    int kernel = -1;
    std::vector<Vector4> positions;
    std::shared_ptr<ComputeBuffer> blades = std::make_shared<ComputeBuffer>(kBlades, 16);
    std::shared_ptr<ComputeBuffer> visible =
        std::make_shared<ComputeBuffer>(kBlades, 4, ComputeBufferType::Append);
    // One element of 20 bytes holds five 32-bit words, so the last offset CopyCount can write to
    // is 16.
    std::shared_ptr<ComputeBuffer> arguments =
        std::make_shared<ComputeBuffer>(1, 20, ComputeBufferType::IndirectArguments);
    std::shared_ptr<Mesh> mesh = Mesh::CreateCube();
    std::shared_ptr<Material> grass = std::make_shared<Material>("Grass/Instanced");
};

TEST_F(ComputeTest, AnAppendBufferFilledByAKernelDrivesAnIndirectDraw) {
    EXPECT_TRUE(SystemInfo::SupportsComputeShaders());
    EXPECT_TRUE(SystemInfo::SupportsInstancing());
    ASSERT_EQ(RunCull(3.f), 45u);  // x in 0, 1, 2 of every row of ten
    std::vector<uint32_t> found(visible->CounterValue());
    ASSERT_TRUE(visible->GetData(found));
    // The set drops duplicates, so 45 distinct ids show that no blade was appended twice; the
    // modulo check then shows they are the right ones.
    std::set<uint32_t> ids(found.begin(), found.end());
    EXPECT_EQ(ids.size(), 45u);
    EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](uint32_t i) { return i % 10 < 3; }));

    // Byte offset 4 is word 1, so at this point the draw would have 45 instances. Word 0 keeps the
    // index count from the fixture, which the 36 checked below confirms.
    ASSERT_TRUE(ComputeBuffer::CopyCount(*visible, *arguments, 4));
    MaterialPropertyBlock block;
    block.SetBuffer("_VisibleIds", visible);
    Bounds field({5.f, 0.f, 7.f}, {10.f, 1.f, 15.f});
    Graphics::DrawMeshInstancedIndirect(mesh, 0, grass, field, arguments, 0, &block);
    // Arguments are read when the frame is drawn: a recount after the call still counts.
    ASSERT_EQ(RunCull(5.f), 75u);
    ComputeBuffer::CopyCount(*visible, *arguments, 4);
    Step();

    ASSERT_EQ(backend->Draws().size(), 1u);
    const DrawRecord& d = backend->Draws()[0];
    EXPECT_EQ(d.kind, DrawKind::InstancedIndirect);
    EXPECT_EQ(d.instanceCount, 75u);
    EXPECT_EQ(d.indexCount, 36u);
    EXPECT_EQ(d.mesh, mesh->Id());
    EXPECT_EQ(d.block.GetBuffer(Shader::PropertyToID("_VisibleIds")), visible);
    EXPECT_EQ(system->LastStats().instancedDraws, 1);
    EXPECT_TRUE(backend->Holds(arguments->Id()));
    EXPECT_TRUE(backend->Holds(visible->Id()));
    EXPECT_EQ(backend->Counters().dispatches, 2);

    // Queued draws last one frame, and are culled by their bounds like renderers.
    Step();
    EXPECT_TRUE(backend->Draws().empty());
    // These bounds sit at z = -50, behind the camera at z = -20, while the field above lies in
    // front of it. The draw is counted as culled and does not reach the backend.
    Graphics::DrawMeshInstancedIndirect(mesh, 0, grass, Bounds({0.f, 0.f, -50.f}, Vec3::one), arguments);
    Step();
    EXPECT_TRUE(backend->Draws().empty());
    EXPECT_EQ(system->LastStats().culled, 1);
}

TEST_F(ComputeTest, AnUnknownKernelNameIsLoggedAndGivesMinusOne) {
    LogCapture log;
    EXPECT_EQ(cull->FindKernel("CSMissing"), -1);
    EXPECT_TRUE(log.ContainsSubstring("GrassCulling has no kernel named CSMissing"));
    EXPECT_EQ(cull->FindKernel("CSCull"), kernel);
    EXPECT_FALSE(cull->HasKernel("CSMissing"));

    log.Clear();
    // The sizes start at 7 so that a failed query writing to them would show.
    uint32_t x = 7, y = 7, z = 7;
    EXPECT_FALSE(cull->GetKernelThreadGroupSizes(-1, x, y, z));
    EXPECT_EQ(x, 7u);
    // Dispatch and SetBuffer report a bad index through the log alone. Together with the size
    // query above that makes three errors.
    cull->Dispatch(-1, 1, 1, 1);
    cull->SetBuffer(-1, "_Visible", visible);
    EXPECT_EQ(log.Count(LogType::Error), 3);
    EXPECT_EQ(backend->Counters().dispatches, 0);

    // The library hands the same shader to the code that registers and the code that runs.
    auto shared = ComputeShader::Find("Library/Shared");
    EXPECT_EQ(ComputeShader::Find("Library/Shared"), shared);
    EXPECT_EQ(shared->FindKernel("CSMain"), -1);
}

// Records the ids in call order to pin down the nesting: threads within a group first, then
// groups, with x fastest in both. Reading seen right after Dispatch relies on the kernel calls
// having finished when Dispatch returns.
TEST_F(ComputeTest, ThreadIdsCoverEveryThreadOfEveryGroupInOrder) {
    auto shader = std::make_shared<ComputeShader>("Ids");
    std::vector<std::tuple<glm::uvec3, glm::uvec3, uint32_t>> seen;
    int k = shader->RegisterKernel(
        "CSIds", {4, 2, 1}, [&](const ComputeKernelContext& c, const ComputeThreadId& id) {
            EXPECT_EQ(c.ThreadGroups(), glm::uvec3(2, 3, 1));
            EXPECT_EQ(id.dispatchThreadId, id.groupId * glm::uvec3(4, 2, 1) + id.groupThreadId);
            seen.emplace_back(id.dispatchThreadId, id.groupId, id.groupIndex);
        });
    shader->Dispatch(k, 2, 3, 1);
    // 2 * 3 * 1 groups of 4 * 2 * 1 threads are 48 calls. The last is thread (3, 1, 0) of group
    // (1, 2, 0), so its dispatch id is (1 * 4 + 3, 2 * 2 + 1, 0) = (7, 5, 0) and its index within
    // the group is 1 * 4 + 3 = 7.
    ASSERT_EQ(seen.size(), 48u);
    EXPECT_EQ(std::get<0>(seen[1]), glm::uvec3(1, 0, 0));  // x fastest within a group
    EXPECT_EQ(std::get<0>(seen[4]), glm::uvec3(0, 1, 0));
    EXPECT_EQ(std::get<1>(seen[8]), glm::uvec3(1, 0, 0));  // then the next group
    EXPECT_EQ(std::get<0>(seen.back()), glm::uvec3(7, 5, 0));
    EXPECT_EQ(std::get<2>(seen.back()), 7u);

    LogCapture log;
    // Three refusals with one error apiece: a group of 64 * 32 = 2048 threads, a negative group
    // count and a count of 70000. As seen does not grow, a refused dispatch runs no thread.
    EXPECT_EQ(shader->RegisterKernel("TooWide", {64, 32, 1}, [](auto&, auto&) {}), -1);
    shader->Dispatch(k, -1, 1, 1);
    shader->Dispatch(k, 70000, 1, 1);
    EXPECT_EQ(log.Count(LogType::Error), 3);
    EXPECT_EQ(seen.size(), 48u);

    // A kernel that throws is logged and ends its dispatch.
    int runs = 0;
    // Four groups of eight would be 32 calls, so a single run shows that the exception ends the
    // other threads and the other groups too. It does not escape Dispatch.
    int bad = shader->RegisterKernel("CSThrows", {8, 1, 1}, [&](auto&, auto&) {
        ++runs;
        throw std::runtime_error("out of range");
    });
    shader->Dispatch(bad, 4, 1, 1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.ContainsSubstring("Ids.CSThrows failed: out of range"));
}

TEST_F(ComputeTest, BuffersRefuseCopiesOutsideTheirBoundsAndUseAfterRelease) {
    LogCapture log;
    std::vector<float> four(4, 1.f);
    ComputeBuffer small(2, 4);
    // The buffer small has two elements and the vector has four. The numbers after a span are the
    // first source element, the first buffer element and the count: 0, 2, 1 would write element 2
    // of a buffer ending at 1, and 3, 0, 2 would read source elements 3 and 4 when the last is 3.
    // CopyCount offsets are in bytes.
    struct Case {
        const char* what;
        std::function<bool()> call;
    } refused[] = {
        {"too much data", [&] { return small.SetData(four); }},
        {"a start past the end", [&] { return small.SetData(std::span<const float>(four), 0, 2, 1); }},
        {"a count past the array", [&] { return small.SetData(std::span<const float>(four), 3, 0, 2); }},
        {"reading too much", [&] { return small.GetData(four); }},
        {"a counter from a plain buffer", [&] { return ComputeBuffer::CopyCount(small, *arguments, 0); }},
        {"an unaligned offset", [&] { return ComputeBuffer::CopyCount(*visible, *arguments, 2); }},
        {"an offset past the end", [&] { return ComputeBuffer::CopyCount(*visible, *arguments, 20); }},
    };
    for (const Case& c : refused) {
        log.Clear();
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(log.Count(LogType::Error), 1) << c.what;
    }
    // Copies four[1] into element 1. Element 0 still reads zero afterwards, so the refused writes
    // left no partial result behind.
    EXPECT_TRUE(small.SetData(std::span<const float>(four), 1, 1, 1));
    std::vector<float> back(2, 0.f);
    EXPECT_TRUE(small.GetData(back));
    EXPECT_EQ(back, (std::vector<float>{0.f, 1.f}));

    log.Clear();
    ComputeBuffer bad(0, 4);
    EXPECT_FALSE(bad.IsValid());
    small.Release();
    EXPECT_FALSE(small.IsValid());
    EXPECT_FALSE(small.SetData(back));
    visible->Release();
    cull->Dispatch(kernel, 1, 1, 1);
    Graphics::DrawMeshInstancedIndirect(mesh, 0, grass, Bounds(), blades);
    // The four errors are the buffer with no elements, the write after Release, the dispatch with
    // the released _Visible still bound, and the draw whose arguments are the blades, which were
    // not created as IndirectArguments.
    EXPECT_EQ(log.Count(LogType::Error), 4);
    EXPECT_TRUE(log.ContainsSubstring("has buffer _Visible bound, but it is not valid"));
    EXPECT_EQ(backend->Counters().dispatches, 0);
    Step();
    EXPECT_TRUE(backend->Draws().empty());

    // An append buffer that is full drops what does not fit.
    ComputeBuffer tiny(2, 4, ComputeBufferType::Append);
    EXPECT_TRUE(tiny.Append(1u));
    EXPECT_TRUE(tiny.Append(2u));
    // The counter stays at 2 instead of counting attempts, so it does not claim more entries than
    // are stored.
    EXPECT_FALSE(tiny.Append(3u));
    EXPECT_EQ(tiny.CounterValue(), 2u);
}

TEST_F(ComputeTest, ProceduralDrawsRecordTheirCounts) {
    Graphics::DrawProcedural(grass, Bounds(Vec3::zero, Vec3::one), MeshTopology::Triangles, 6, 10);
    // Four elements of 4 bytes serve as arguments just as one larger element does. Word 0 is the
    // vertex count and word 1 the instance count, so 3 and 9 come back in the second record.
    auto procArgs = std::make_shared<ComputeBuffer>(4, 4, ComputeBufferType::IndirectArguments);
    procArgs->SetData(std::vector<uint32_t>{3, 9, 0, 0});
    Graphics::DrawProceduralIndirect(grass, Bounds(Vec3::zero, Vec3::one), MeshTopology::Triangles, procArgs);
    Step();
    ASSERT_EQ(backend->Draws().size(), 2u);
    EXPECT_EQ(backend->Draws()[0].kind, DrawKind::Procedural);
    EXPECT_EQ(backend->Draws()[0].vertexCount, 6u);
    EXPECT_EQ(backend->Draws()[0].instanceCount, 10u);
    EXPECT_EQ(backend->Draws()[1].kind, DrawKind::ProceduralIndirect);
    EXPECT_EQ(backend->Draws()[1].vertexCount, 3u);
    EXPECT_EQ(backend->Draws()[1].instanceCount, 9u);
}

// GLSL rides along with a kernel: the null backend still runs the function, each new source
// gets a new serial for backends to compile anew, and re-registering the function keeps it.
TEST_F(ComputeTest, KernelsCarryGlslBesideTheirFunction) {
    EXPECT_EQ(cull->KernelGlslSerial(kernel), 0u);
    EXPECT_TRUE(cull->KernelGlsl(kernel).empty());
    ASSERT_TRUE(cull->SetKernelGlsl(kernel, "#version 430\nvoid main() {}"));
    uint64_t first = cull->KernelGlslSerial(kernel);
    EXPECT_NE(first, 0u);
    EXPECT_FALSE(backend->RunsOnDevice(*cull, kernel));
    EXPECT_EQ(RunCull(3.f), 45u);

    // The text is the same as before and still gets a new serial: serials follow the calls, not
    // the contents.
    ASSERT_TRUE(cull->SetKernelGlsl(kernel, "#version 430\nvoid main() {}"));
    EXPECT_NE(cull->KernelGlslSerial(kernel), first);
    // Registering a known name returns its old index but swaps in a function that does nothing.
    // RunCull has to come before this line, as it would count 0 from here on.
    int again = cull->RegisterKernel("CSCull", {64, 1, 1}, [](auto&, auto&) {});
    EXPECT_EQ(again, kernel);
    EXPECT_EQ(cull->KernelGlsl(kernel), "#version 430\nvoid main() {}");
    ASSERT_TRUE(cull->SetKernelGlsl(kernel, ""));
    EXPECT_EQ(cull->KernelGlslSerial(kernel), 0u);

    int both = cull->RegisterKernel(
        "CSBoth", {8, 8, 1}, [](auto&, auto&) {}, "#version 430\nvoid main() {}");
    EXPECT_NE(cull->KernelGlslSerial(both), 0u);
    EXPECT_EQ(cull->KernelThreadGroupSize(both), glm::uvec3(8, 8, 1));
    LogCapture log;
    EXPECT_FALSE(cull->SetKernelGlsl(7, "#version 430"));
    EXPECT_TRUE(log.ContainsSubstring("SetKernelGlsl: kernel index 7 is not valid"));
}

// HostWrites tells a backend which buffers a CPU kernel may have changed: it moves for every
// access that can write in place and for a stored append, and for nothing that only reads.
TEST_F(ComputeTest, OnlyAccessesThatCanWriteCountAsHostWrites) {
    ComputeBuffer buffer(2, 4, ComputeBufferType::Append);
    // The const reference picks the const overloads of As and Bytes; on buffer itself the mutable
    // ones would be chosen and count as writes.
    const ComputeBuffer& view = buffer;
    std::vector<uint32_t> scratch(2);
    struct Case {
        const char* what;
        std::function<void()> access;
        bool writes;
    } cases[] = {
        {"const As", [&] { (void)view.As<uint32_t>(); }, false},
        {"const Bytes", [&] { (void)view.Bytes(); }, false},
        {"GetData", [&] { EXPECT_TRUE(buffer.GetData(std::span<uint32_t>(scratch))); }, false},
        {"HostBytes", [&] { (void)buffer.HostBytes(); }, false},
        {"CounterValue", [&] { (void)buffer.CounterValue(); }, false},
        {"mutable As", [&] { buffer.As<uint32_t>()[0] = 3; }, true},
        {"mutable Bytes", [&] { (void)buffer.Bytes(); }, true},
        {"Append", [&] { EXPECT_TRUE(buffer.Append(5u)); }, true},
        {"Append when full", [&] { EXPECT_FALSE(buffer.Append(6u)); }, false},
    };
    // The cases depend on their order. With a capacity of 2 and the counter at 1, the first Append
    // stores its value and fills the buffer, and the next one is refused.
    buffer.SetCounterValue(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = buffer.HostWrites();
        c.access();
        // Handing out a mutable view counts even if nothing is stored through it, as the mutable
        // Bytes case shows.
        EXPECT_EQ(buffer.HostWrites() != before, c.writes);
    }
    // Host writes are not versions: the render system is told of them by MarkContentChanged.
    const uint64_t version = buffer.Version();
    buffer.As<uint32_t>()[1] = 4;
    EXPECT_EQ(buffer.Version(), version);
}

// A device that holds newer contents than the CPU copies, scripted by the test.
class FakeDevice : public ComputeBufferDevice {
public:
    bool ReadData(const ComputeBuffer&, std::span<std::byte> out) override {
        ++dataReads;
        std::memcpy(out.data(), data.data(), std::min(out.size(), data.size() * sizeof(uint32_t)));
        return true;
    }
    bool ReadCounter(const ComputeBuffer&, uint32_t& out) override {
        ++counterReads;
        out = counter;
        return true;
    }
    // Marks dst as newer on this device and scripts its contents: for the 20-byte arguments, five
    // zero words with the counter in word offset / 4. The one data vector serves whichever buffer
    // is read, so a list scripted earlier is overwritten. When copyOnDevice is off, dst is left
    // untouched.
    bool CopyCount(const ComputeBuffer&, ComputeBuffer& dst, int offset) override {
        ++copies;
        if (!copyOnDevice) return false;
        dst.MarkDeviceNewer(self.lock(), true, false);
        data.assign(dst.count() * dst.stride() / 4, 0);
        data[static_cast<size_t>(offset) / 4] = counter;
        return true;
    }
    std::vector<uint32_t> data;
    uint32_t counter = 0;
    bool copyOnDevice = true;
    int dataReads = 0, counterReads = 0, copies = 0;
    // Weak, because a shared_ptr to itself would keep the device alive after the test resets its
    // own. It has to be set after make_shared, since CopyCount passes the locked pointer on.
    std::weak_ptr<FakeDevice> self;
};

// Where the newest contents live decides what a CPU call costs: reads fetch once, partial
// writes fetch first so the rest survives, whole writes and counter resets fetch nothing,
// counters read back no higher than the capacity, and a device that went away leaves the
// older CPU copy (logged).
TEST_F(ComputeTest, ContentsTheDeviceHoldsAreReadBackOnDemand) {
    auto device = std::make_shared<FakeDevice>();
    device->self = device;
    ComputeBuffer list(4, 4, ComputeBufferType::Append);
    ASSERT_TRUE(list.SetData(std::vector<uint32_t>{1, 2, 3, 4}));
    uint64_t version = list.Version();

    device->data = {10, 20, 30, 40};
    device->counter = 99;
    // The first flag marks the data and the second the counter as newer on the device, so one can
    // be stale on the CPU while the other is current.
    list.MarkDeviceNewer(device, true, true);
    EXPECT_EQ(list.HostBytes().size(), 16u);  // the CPU copy as it is: no read
    EXPECT_EQ(device->dataReads, 0);
    std::vector<uint32_t> out(4);
    ASSERT_TRUE(list.GetData(out));
    ASSERT_TRUE(list.GetData(out));
    EXPECT_EQ(out, (std::vector<uint32_t>{10, 20, 30, 40}));
    EXPECT_EQ(device->dataReads, 1);
    EXPECT_EQ(list.Version(), version);  // read back, not changed: nothing to upload
    EXPECT_EQ(list.CounterValue(), 4u);  // the GPU counted past the end
    EXPECT_EQ(device->counterReads, 1);

    device->data = {11, 21, 31, 41};
    list.MarkDeviceNewer(device, true, true);
    const uint32_t one[] = {7};
    // Writes 7 to element 2. The device holds newer values for the other three, so they are
    // fetched first; otherwise 7 would end up among the stale 10, 20 and 40.
    ASSERT_TRUE(list.SetData(std::span<const uint32_t>(one), 0, 2, 1));
    EXPECT_EQ(device->dataReads, 2);
    ASSERT_TRUE(list.GetData(out));
    EXPECT_EQ(out, (std::vector<uint32_t>{11, 21, 7, 41}));
    uint64_t counterVersion = list.CounterVersion();
    list.SetCounterValue(0);
    EXPECT_GT(list.CounterVersion(), counterVersion);
    EXPECT_EQ(list.CounterValue(), 0u);
    EXPECT_EQ(device->counterReads, 1);

    list.MarkDeviceNewer(device, true, false);
    ASSERT_TRUE(list.SetData(std::vector<uint32_t>{5, 6, 7, 8}));
    EXPECT_EQ(device->dataReads, 2);
    EXPECT_FALSE(list.DataOnDevice());

    // A CPU append keeps what the device wrote and counts on from the device's counter.
    device->data = {50, 60, 70, 80};
    device->counter = 2;
    list.MarkDeviceNewer(device, true, true);
    // The device's counter of 2 makes element 2 the next slot, so 9 replaces 70 and the counter
    // becomes 3. Both data and counter are needed from the device before the store.
    EXPECT_TRUE(list.Append(9u));
    ASSERT_TRUE(list.GetData(out));
    EXPECT_EQ(out, (std::vector<uint32_t>{50, 60, 9, 80}));
    EXPECT_EQ(list.CounterValue(), 3u);

    // CopyCount of a device counter stays on the device; when the device declines, the CPU copies.
    device->counter = 3;
    list.MarkDeviceNewer(device, false, true);
    int counterReads = device->counterReads;
    ASSERT_TRUE(ComputeBuffer::CopyCount(list, *arguments, 4));
    EXPECT_TRUE(arguments->DataOnDevice());
    EXPECT_EQ(device->counterReads, counterReads);
    device->copyOnDevice = false;
    device->counter = 2;
    // The CPU now reads the counter, 2, and writes it to word 2. That is a partial write to
    // arguments whose newest data is on the device, so the 3 copied to word 1 earlier has to be
    // fetched to survive.
    ASSERT_TRUE(ComputeBuffer::CopyCount(list, *arguments, 8));
    std::vector<uint32_t> words(5);
    ASSERT_TRUE(arguments->GetData(words));
    EXPECT_EQ(words[1], 3u);
    EXPECT_EQ(words[2], 2u);

    list.MarkDeviceNewer(device, true, false);
    // Drops the device while list is still marked as newer there. GetData then still succeeds,
    // with the values left by the append above.
    device.reset();
    LogCapture log;
    ASSERT_TRUE(list.GetData(out));
    EXPECT_EQ(out, (std::vector<uint32_t>{50, 60, 9, 80}));
    EXPECT_TRUE(log.ContainsSubstring("the GPU copy that held its newest data is gone"));
}

TEST(ShaderLibraryTest, VariantsByVersionAndRefusals) {
    ASSERT_TRUE(ShaderLibrary::Register("Test/Variants", {{43, "v43", "f43"}, {33, "v33", "f33"}}));
    auto source = ShaderLibrary::Find("Test/Variants");
    ASSERT_NE(source, nullptr);
    // Pick takes the highest variant that is not above the version asked for: 45 gets 43, 33 gets
    // 33, and 32 gets null because the lowest variant is 33.
    EXPECT_EQ(source->Pick(45)->vertex, "v43");
    EXPECT_EQ(source->Pick(43)->vertex, "v43");
    EXPECT_EQ(source->Pick(33)->vertex, "v33");
    EXPECT_EQ(source->Pick(32), nullptr);

    LogCapture log;
    EXPECT_FALSE(ShaderLibrary::Register("Test/Variants", {}));
    EXPECT_FALSE(ShaderLibrary::Register("Test/Variants", "v", ""));
    EXPECT_FALSE(ShaderLibrary::Register("", "v", "f"));
    EXPECT_EQ(log.Count(LogType::Error), 3);
    EXPECT_EQ(ShaderLibrary::Find("Test/Variants"), source);  // refused: nothing changed

    ASSERT_TRUE(ShaderLibrary::Register("Test/Variants", "v", "f"));
    // The name now has a new entry, yet source is still read here, so an entry that was looked up
    // has to outlive its replacement.
    EXPECT_NE(ShaderLibrary::Find("Test/Variants")->serial, source->serial);
    ShaderLibrary::Unregister("Test/Variants");
    EXPECT_EQ(ShaderLibrary::Find("Test/Variants"), nullptr);
}

TEST(MeshIndexStartTest, SubmeshesFollowEachOther) {
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    mesh.SetSubMeshCount(3);
    ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}, 0));
    // Submesh 1 is left without indices, so it starts where submesh 2 does, at 3. Index 3 is one
    // past the last submesh and gives the total, 3 + 0 + 6 = 9.
    ASSERT_TRUE(mesh.SetTriangles({1, 3, 2, 0, 1, 2}, 2));
    EXPECT_EQ(mesh.GetIndexStart(0), 0u);
    EXPECT_EQ(mesh.GetIndexStart(1), 3u);
    EXPECT_EQ(mesh.GetIndexStart(2), 3u);
    EXPECT_EQ(mesh.GetIndexStart(3), 9u);
    EXPECT_EQ(mesh.GetBaseVertex(2), 0u);
}

}  // namespace
}  // namespace engine
