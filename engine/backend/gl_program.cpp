/*
 * Compiles GLSL source, links it into a program object and lists what the linked program asks for.
 * Build and BuildCompute run Compile and Link, and the constructor then calls Reflect, which fills
 * the uniform, storage block and counter lists once. Later calls work from those lists: Location
 * searches them, and Apply writes a property value to a location found by Reflect. Apart from such
 * list lookups the work is GL calls, so a context must be current, for the destructor too.
 */
#include "engine/backend/gl_program.h"

#include <algorithm>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/debug.h"
#include "engine/render/property_sheet.h"
#include "engine/render/shader.h"

namespace engine::backend {

namespace {
// Reflect gives a texture unit to the types listed here. A type that is not listed keeps unit -1
// and is handled as a plain value.
bool IsSampler(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_BUFFER:
        case GL_INT_SAMPLER_2D:
        case GL_INT_SAMPLER_BUFFER:
        case GL_UNSIGNED_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_BUFFER:
            return true;
        default:
            return false;
    }
}

// The length GL reports counts the terminating zero, so the string is made that long and trailing
// zeros and newlines are cut afterwards. An object without a log reports 0; the one-character
// minimum still gives the call real storage.
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
              : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, log.data())
              : glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns a shader object the caller must delete or hand to Link, or 0 after logging. The log
// belongs to the shader object, so it is read before the object is deleted.
GLuint Compile(const std::string& program, GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const char* kind = stage == GL_VERTEX_SHADER     ? "vertex"
                           : stage == GL_FRAGMENT_SHADER ? "fragment"
                                                         : "compute";
        Debug::LogError("Shader '" + program + "': the " + kind +
                        " stage does not compile: " + InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Takes over the stages: they are deleted whether linking succeeds or not, so callers must not
// delete them after this call. Returns 0 after logging a failed link.
GLuint Link(const std::string& name, std::initializer_list<GLuint> stages) {
    GLuint program = glCreateProgram();
    for (GLuint s : stages) glAttachShader(program, s);
    glLinkProgram(program);
    // A linked program keeps its own executable, so the stages can go at once. Without the detach,
    // a deleted shader would stay alive for as long as the program does.
    for (GLuint s : stages) {
        glDetachShader(program, s);
        glDeleteShader(s);
    }
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        Debug::LogError("Shader '" + name + "' does not link: " + InfoLog(program, true));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
}  // namespace

// Token is a private type, which keeps the constructor for the build functions although
// make_unique needs it to be public. The program must already be linked, because Reflect queries
// it straight away.
GlProgram::GlProgram(Token, std::string name, unsigned program) : name(std::move(name)), program(program) {
    Reflect();
}

GlProgram::~GlProgram() {
    if (program) glDeleteProgram(program);
}

std::unique_ptr<GlProgram> GlProgram::Build(std::string name, const std::string& vertexSource,
                                            const std::string& fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    if (!vs) return nullptr;
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!fs) {
        // Link is never reached on this path, so the vertex stage has to be deleted here.
        glDeleteShader(vs);
        return nullptr;
    }
    GLuint program = Link(name, {vs, fs});
    if (!program) return nullptr;
    // The name is moved last because Compile and Link still need it for their messages.
    return std::make_unique<GlProgram>(Token{}, std::move(name), program);
}

std::unique_ptr<GlProgram> GlProgram::BuildCompute(std::string name, const std::string& computeSource) {
    // epoxy gives the version as ten times the major number plus the minor, so 4.3 is 43 and a 3.3
    // context (33) stops here.
    if (epoxy_gl_version() < 43) {
        Debug::LogError("Shader '" + name + "': compute shaders need OpenGL 4.3");
        return nullptr;
    }
    GLuint cs = Compile(name, GL_COMPUTE_SHADER, computeSource);
    if (!cs) return nullptr;
    GLuint program = Link(name, {cs});
    if (!program) return nullptr;
    auto built = std::make_unique<GlProgram>(Token{}, std::move(name), program);
    GLint size[3] = {0, 0, 0};
    // This query is an error on a program without a compute stage, so it is made here and not in
    // Reflect, which serves both kinds. Other programs keep the zeros.
    glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, size);
    for (int i = 0; i < 3; ++i) built->workGroup[i] = static_cast<unsigned>(std::max(size[i], 0));
    return built;
}

// Walks the active uniforms, meaning those the linker kept; one that is declared but unused may be
// missing. The program is put in use because glUniform1i writes to the program in use, and no
// program is in use afterwards.
void GlProgram::Reflect() {
    glUseProgram(program);
    GLint count = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::string buffer(static_cast<size_t>(std::max(longest, 1)), '\0');
    int nextUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), longest, &length, &size, &type, buffer.data());
        Uniform u;
        u.name.assign(buffer.data(), static_cast<size_t>(length));
        // Atomic counters have no uniform location, so they are picked out before the location
        // test below would drop them. Their binding belongs to the counter buffer and is asked for
        // through that buffer's index.
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER) {
            GLuint index = static_cast<GLuint>(i);
            GLint bufferIndex = -1, offset = 0, binding = 0;
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_ATOMIC_COUNTER_BUFFER_INDEX, &bufferIndex);
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            if (bufferIndex >= 0)
                glGetActiveAtomicCounterBufferiv(program, static_cast<GLuint>(bufferIndex),
                                                 GL_ATOMIC_COUNTER_BUFFER_BINDING, &binding);
            AtomicCounter c;
            c.name = u.name;
            c.binding = static_cast<unsigned>(binding);
            c.offset = offset;
            static constexpr std::string_view suffix = "_Counter";
            // "_Ids_Counter" has 12 characters and the suffix 8, so the first 4, "_Ids", name the
            // buffer. A name that is just "_Counter" fails the size test and keeps property id 0.
            if (c.name.size() > suffix.size() &&
                c.name.compare(c.name.size() - suffix.size(), suffix.size(), suffix) == 0)
                c.propertyId = Shader::PropertyToID(c.name.substr(0, c.name.size() - suffix.size()));
            counters.push_back(std::move(c));
            continue;
        }
        // Members of uniform blocks have no location; they are not set one by one.
        u.location = glGetUniformLocation(program, u.name.c_str());
        if (u.location < 0) continue;
        // GL reports an array by its first element. "u_LightPosition[0]" is stored as
        // "u_LightPosition", the form that Location and the property names use.
        if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0)
            u.name.resize(u.name.size() - 3);
        u.type = type;
        u.size = size;
        if (IsSampler(type)) {
            // Units count up from 0 in the order GL lists the samplers. The number is stored in
            // the program, so a draw has only to bind a texture to that unit.
            u.unit = nextUnit++;
            glUniform1i(u.location, u.unit);
        }
        // Searching from position 0 only makes this a prefix test. An id left at 0 tells the
        // renderer to fill the uniform itself instead of looking for a property.
        if (u.name.rfind("u_", 0) != 0) u.propertyId = Shader::PropertyToID(u.name);
        uniforms.push_back(std::move(u));
    }
    if (epoxy_gl_version() >= 43) {
        GLint blockCount = 0;
        glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blockCount);
        for (GLint i = 0; i < blockCount; ++i) {
            char blockName[256];
            GLsizei length = 0;
            glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i),
                                     sizeof blockName, &length, blockName);
            StorageBlock b;
            b.name.assign(blockName, static_cast<size_t>(length));
            // The block's index becomes its binding point, replacing a binding written in the
            // shader: three blocks get 0, 1 and 2, so no two blocks of a program share a point.
            b.binding = static_cast<unsigned>(i);
            glShaderStorageBlockBinding(program, static_cast<GLuint>(i), b.binding);
            b.propertyId = Shader::PropertyToID(b.name);
            blocks.push_back(std::move(b));
        }
    }
    glUseProgram(0);
}

// The uniform's type picks the case and the value's kind decides whether anything is sent.
// glUniform calls reach the program in use, so the uniform must belong to it.
void GlProgram::Apply(const Uniform& u, const PropertyValue& v) {
    auto number = [&v](float fallback) {
        if (auto* f = std::get_if<float>(&v.value)) return *f;
        if (auto* i = std::get_if<int>(&v.value)) return static_cast<float>(*i);
        return fallback;
    };
    switch (u.type) {
        case GL_FLOAT:
            // The shorter of the two lengths wins. With an array of 4, a list of 6 sends 4 values,
            // and a list of 2 sends 2 and leaves the last two elements as they were.
            if (auto* a = std::get_if<std::vector<float>>(&v.value))
                glUniform1fv(u.location, std::min(u.size, static_cast<int>(a->size())), a->data());
            else if (v.type == PropertyType::Float || v.type == PropertyType::Int)
                glUniform1f(u.location, number(0.f));
            break;
        case GL_INT:
        case GL_BOOL:
            if (auto* i = std::get_if<int>(&v.value))
                glUniform1i(u.location, *i);
            else if (v.type == PropertyType::Float)
                glUniform1i(u.location, static_cast<int>(number(0.f)));
            break;
        case GL_UNSIGNED_INT:
            // An int keeps its bits, so -1 arrives as 4294967295. A negative float is raised to 0
            // first, because converting it to unsigned is undefined in C++.
            if (auto* i = std::get_if<int>(&v.value))
                glUniform1ui(u.location, static_cast<GLuint>(*i));
            else if (v.type == PropertyType::Float)
                glUniform1ui(u.location, static_cast<GLuint>(std::max(number(0.f), 0.f)));
            break;
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
            int components = u.type == GL_FLOAT_VEC2 ? 2 : u.type == GL_FLOAT_VEC3 ? 3 : 4;
            const Vector4* first = nullptr;
            int count = 0;
            if (auto* list = std::get_if<std::vector<Vector4>>(&v.value)) {
                first = list->data();
                count = static_cast<int>(list->size());
            } else if (auto* single = std::get_if<Vector4>(&v.value)) {
                first = single;
                count = 1;
            }
            // Elements go up one at a time because the list holds four floats per entry, while
            // glUniform2fv and glUniform3fv with a larger count would expect two or three packed
            // floats. Element i is at location + i.
            for (int i = 0; i < std::min(u.size, count); ++i) {
                const float* p = glm::value_ptr(first[i]);
                if (components == 2)
                    glUniform2fv(u.location + i, 1, p);
                else if (components == 3)
                    glUniform3fv(u.location + i, 1, p);
                else
                    glUniform4fv(u.location + i, 1, p);
            }
            break;
        }
        case GL_FLOAT_MAT4:
            if (auto* m = std::get_if<Matrix4x4>(&v.value))
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(*m));
            break;
        default:
            break;
    }
}

void GlProgram::Use() const {
    glUseProgram(program);
}

// The name is compared without "[0]". GL ignores a glUniform call for location -1, so callers may
// store the result unchecked.
int GlProgram::Location(std::string_view uniform) const {
    for (const Uniform& u : uniforms)
        if (u.name == uniform) return u.location;
    return -1;
}

}  // namespace engine::backend
