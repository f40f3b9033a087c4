/*
 * Replaces the GPU with bookkeeping: create and update calls store a resource's version under its
 * id, and destroy calls erase it. Meshes, textures and buffers share that one map, so a lookup
 * needs no resource kind. Dispatch and Blit do their work at once on the CPU, while DrawFrame
 * rasterises nothing: it clears camera targets and turns the listed draws into records.
 */
#include "engine/render/null_render_backend.h"

#include <algorithm>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/render/compute_shader.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {
// Reads the 32-bit word number index, counted from offsetBytes. A missing or invalid buffer, or a
// word running past the end, reads as 0, so the draw is still recorded with a zero count. With
// offset 16, index 1 needs bytes 20 to 23, so a buffer of at least 24 bytes.
uint32_t ReadArgument(const std::shared_ptr<ComputeBuffer>& buffer, uint32_t offsetBytes, int index) {
    if (!buffer || !buffer->IsValid()) return 0;
    uint32_t value = 0;
    size_t at = offsetBytes + static_cast<size_t>(index) * sizeof(uint32_t);
    auto bytes = buffer->Bytes();
    if (at + sizeof(value) > bytes.size()) return 0;
    // Copied bytewise because offsetBytes need not be a multiple of four.
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

std::string ObjectName(const Component* c) {
    return c ? c->gameObject().GetName() : std::string();
}
}  // namespace

void NullRenderBackend::CreateMesh(const Mesh& m) {
    held[m.Id()] = m.Version();
    ++counters.meshesCreated;
}
void NullRenderBackend::UpdateMesh(const Mesh& m) {
    held[m.Id()] = m.Version();
    ++counters.meshUploads;
}
void NullRenderBackend::DestroyMesh(ResourceId id) {
    // Erasing an id that is not held leaves the map alone, yet the call is still counted.
    held.erase(id);
    ++counters.meshesDestroyed;
}
void NullRenderBackend::CreateTexture(const Texture& t) {
    held[t.Id()] = t.Version();
    ++counters.texturesCreated;
}
void NullRenderBackend::UpdateTexture(const Texture& t) {
    held[t.Id()] = t.Version();
    ++counters.textureUploads;
}
void NullRenderBackend::DestroyTexture(ResourceId id) {
    held.erase(id);
    ++counters.texturesDestroyed;
}
void NullRenderBackend::CreateBuffer(const ComputeBuffer& b) {
    held[b.Id()] = b.Version();
    ++counters.buffersCreated;
}
void NullRenderBackend::UpdateBuffer(const ComputeBuffer& b) {
    held[b.Id()] = b.Version();
    ++counters.bufferUploads;
}
void NullRenderBackend::DestroyBuffer(ResourceId id) {
    held.erase(id);
    ++counters.buffersDestroyed;
}

uint64_t NullRenderBackend::HeldVersion(ResourceId id) const {
    auto it = held.find(id);
    // A resource held at version 0 would look the same as one not held; Holds tells them apart.
    return it == held.end() ? 0 : it->second;
}

void NullRenderBackend::Dispatch(ComputeShader& shader, int kernel, glm::uvec3 groups) {
    ++counters.dispatches;
    shader.RunOnCpu(kernel, groups);
}

void NullRenderBackend::Blit(const Texture* source, RenderTexture& destination, const Material* material) {
    ++counters.blits;
    CpuBlit(source, destination, material);
}

// Overwrites each destination texel with source times tint, without alpha blending; a null source
// fills the destination with the tint alone.
void NullRenderBackend::CpuBlit(const Texture* source, RenderTexture& destination, const Material* material) {
    Color tint = material ? material->color() : Colors::white;
    // A material that never set _Color tints nothing.
    if (material && !material->HasProperty(Material::ColorId())) tint = Colors::white;
    std::vector<Color>& out = destination.MutablePixels();
    int w = destination.width(), h = destination.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color c = tint;
            if (source) {
                // Nearest texel to this texel's centre, so equal sizes copy exactly.
                int sx = std::min(source->width() - 1, x * source->width() / w);
                // Multiplying before dividing keeps the ratio in integers: 2 source rows over 4
                // destination rows give 0, 0, 1, 1.
                int sy = std::min(source->height() - 1, y * source->height() / h);
                c = source->GetPixel(sx, sy) * tint;
            }
            out[static_cast<size_t>(y) * w + x] = c;
        }
    }
    destination.MarkContentChanged();
}

void NullRenderBackend::DrawFrame(const RenderFrame& frame) {
    ++counters.frames;
    // References a caller kept into Draws() are dead from here on; the counters, in contrast, add
    // up over frames.
    draws.clear();
    for (size_t ci = 0; ci < frame.cameras.size(); ++ci) {
        const FrameCamera& cam = frame.cameras[ci];
        int camera = static_cast<int>(ci);
        // A camera without a target has nothing to clear, but its draws are still recorded below.
        // Other clear flags keep the target's content.
        if (cam.target) {
            if (cam.clearFlags == CameraClearFlags::SolidColor) {
                cam.target->Fill(cam.backgroundColor);
            } else if (cam.clearFlags == CameraClearFlags::Skybox) {
                std::vector<Color>& px = cam.target->MutablePixels();
                int w = cam.target->width(), h = cam.target->height();
                for (int y = 0; y < h; ++y) {
                    // Row 0 takes the bottom colour and row h - 1 the top: with h = 5, row 2
                    // blends at 0.5. A single row would divide by zero, so it takes the bottom
                    // colour.
                    Color c = LerpColor(frame.environment.skyBottomColor, frame.environment.skyTopColor,
                                        h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.f);
                    std::fill(px.begin() + static_cast<ptrdiff_t>(y) * w,
                              px.begin() + static_cast<ptrdiff_t>(y + 1) * w, c);
                }
                cam.target->MarkContentChanged();
            }
        }
        // The camera holds indices into the frame's shared arrays, so a draw listed by two cameras
        // gets a record for each.
        for (uint32_t i : cam.meshDraws) {
            const MeshDraw& d = frame.meshDraws[i];
            // The property block is copied, with an empty sheet for none, but the material is
            // shared, so later edits to it show in the record.
            DrawRecord r{camera,
                         DrawKind::Mesh,
                         ObjectName(d.renderer),
                         d.mesh->Id(),
                         d.submesh,
                         d.material,
                         d.block ? *d.block : PropertySheet{},
                         d.mesh->GetIndexCount(d.submesh),
                         static_cast<uint32_t>(d.mesh->vertexCount()),
                         1};
            draws.push_back(std::move(r));
        }
        for (uint32_t i : cam.instancedDraws) {
            const InstancedDraw& d = frame.instancedDraws[i];
            // Argument word 0 is the index count per instance and word 1 the instance count;
            // neither is checked against the mesh.
            draws.push_back({camera,
                             DrawKind::InstancedIndirect,
                             {},
                             d.mesh->Id(),
                             d.submesh,
                             d.material,
                             d.block,
                             ReadArgument(d.arguments, d.argumentsOffset, 0),
                             static_cast<uint32_t>(d.mesh->vertexCount()),
                             ReadArgument(d.arguments, d.argumentsOffset, 1)});
        }
        for (uint32_t i : cam.proceduralDraws) {
            const ProceduralDraw& d = frame.proceduralDraws[i];
            // Without an argument buffer the counts come from the draw itself; with one, words 0
            // and 1 are vertices per instance and instances.
            bool indirect = d.arguments != nullptr;
            draws.push_back({camera,
                             indirect ? DrawKind::ProceduralIndirect : DrawKind::Procedural,
                             {},
                             0,
                             0,
                             d.material,
                             d.block,
                             0,
                             indirect ? ReadArgument(d.arguments, d.argumentsOffset, 0) : d.vertexCount,
                             indirect ? ReadArgument(d.arguments, d.argumentsOffset, 1) : d.instanceCount});
        }
        for (uint32_t i : cam.particleDraws) {
            const ParticleDraw& d = frame.particleDraws[i];
            draws.push_back({camera,
                             DrawKind::Particles,
                             ObjectName(d.system),
                             0,
                             0,
                             d.material,
                             {},
                             0,
                             static_cast<uint32_t>(d.positions.size()),
                             1});
        }
        for (uint32_t i : cam.polylineDraws) {
            const PolylineDraw& d = frame.polylineDraws[i];
            // Trails and lines share one list and differ in the record by kind alone.
            draws.push_back({camera, d.kind == PolylineKind::Trail ? DrawKind::Trail : DrawKind::Line,
                             ObjectName(d.renderer), 0, 0, d.material, d.block ? *d.block : PropertySheet{},
                             0, static_cast<uint32_t>(d.points.size()), 1});
        }
    }
}

}  // namespace engine
