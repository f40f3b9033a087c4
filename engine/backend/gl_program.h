#pragma once
// A linked GLSL program and what it asks for: its active uniforms (sampler uniforms get a
// texture unit each, in order) and, on OpenGL 4.3, its shader storage blocks (a binding point
// each) and atomic counters. Names that start with "u_" are the renderer's own: u_Model,
// u_ViewProj, u_View, u_Proj, u_NormalMatrix, u_CameraPos, u_Time (game seconds) and
// u_Ambient. Every other name is a material property by that name, resolved per draw like any
// property (the draw's block, its material, the globals): floats, ints, vectors and colours,
// float and vector arrays, matrices, textures for 2D samplers, and compute buffers for storage
// blocks and for buffer samplers (samplerBuffer, isamplerBuffer, usamplerBuffer: the buffer
// as texels of one float, int or uint, for contexts without storage buffers). So a program
// written for a material needs no code here to get its values. Vertex streams are at
// locations 0 (position), 1 (normal), 2 (uv) and 3 (colour).
//
// Instanced draws (Graphics::DrawMeshInstancedIndirect, DrawProceduralIndirect) give the
// program gl_InstanceID 0 to the instance count - 1, whatever the start instance; a program
// looks its instance's data up in a storage buffer by it:
//     layout(std430) readonly buffer _VisibleIds { uint visibleIds[]; };
//     layout(std430) readonly buffer _Positions { float positions[]; };
//     uint id = visibleIds[gl_InstanceID];
//     vec3 at = vec3(positions[3u * id], positions[3u * id + 1u], positions[3u * id + 2u]);
// or, on 3.3, `uniform usamplerBuffer _VisibleIds;` and `texelFetch(_VisibleIds, gl_InstanceID).r`.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct PropertyValue;
}

namespace engine::backend {

class GlProgram {
public:
    struct Uniform {
        std::string name;  // without a trailing "[0]"
        int location = -1;
        unsigned type = 0;   // GL_FLOAT_VEC4, GL_SAMPLER_2D, ...
        int size = 1;        // array length
        int unit = -1;       // texture unit of a sampler
        int propertyId = 0;  // material property id; 0 for the renderer's own "u_" names
    };
    struct StorageBlock {
        std::string name;
        unsigned binding = 0;
        int propertyId = 0;
    };
    // An atomic_uint; by convention the counter of the buffer named by the name without its
    // "_Counter" suffix (propertyId 0 when the name has none).
    struct AtomicCounter {
        std::string name;
        unsigned binding = 0;
        int offset = 0;
        int propertyId = 0;
    };

    // Null, with the compiler's log, when a stage fails to compile or the program to link.
    static std::unique_ptr<GlProgram> Build(std::string name, const std::string& vertexSource,
                                            const std::string& fragmentSource);
    static std::unique_ptr<GlProgram> BuildCompute(std::string name, const std::string& computeSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    const std::string& Name() const { return name; }
    unsigned Id() const { return program; }
    void Use() const;
    // -1 when the program has no such active uniform.
    int Location(std::string_view uniform) const;
    const std::vector<Uniform>& Uniforms() const { return uniforms; }
    const std::vector<StorageBlock>& StorageBlocks() const { return blocks; }
    const std::vector<AtomicCounter>& AtomicCounters() const { return counters; }
    // A compute program's local size; zero for other programs.
    unsigned WorkGroupSize(int axis) const { return axis >= 0 && axis < 3 ? workGroup[axis] : 0u; }

    // Sets a non-sampler uniform of the program in use from a property's value, converting as a
    // shader would (an int to a float, a colour to a vector); a value of another kind is left out.
    static void Apply(const Uniform& uniform, const PropertyValue& value);

private:
    struct Token {};

public:
    GlProgram(Token, std::string name, unsigned program);

private:
    void Reflect();

    std::string name;
    unsigned program = 0;
    std::vector<Uniform> uniforms;
    std::vector<StorageBlock> blocks;
    std::vector<AtomicCounter> counters;
    unsigned workGroup[3] = {0, 0, 0};
};

}  // namespace engine::backend
