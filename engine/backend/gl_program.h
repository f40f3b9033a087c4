#pragma once
// A linked GLSL program and what it asks for: its active uniforms (sampler uniforms get a
// texture unit each, in order) and, on OpenGL 4.3, its shader storage blocks (a binding point
// each). Names that start with "u_" are the renderer's own: u_Model, u_ViewProj, u_View,
// u_Proj, u_NormalMatrix, u_CameraPos, u_Time (game seconds) and u_Ambient. Every other name
// is a material property by that name, resolved per draw like any property (the draw's block,
// its material, the globals): floats, ints, vectors and colours, float and vector arrays,
// matrices, textures for samplers and compute buffers for storage blocks. So a program written
// for a material needs no code here to get its values. Vertex streams are at locations 0
// (position), 1 (normal), 2 (uv) and 3 (colour).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
};

}  // namespace engine::backend
