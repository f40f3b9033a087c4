/*
 * Holds the GLSL 3.30 text of three programs as string constants and hands each one out as a
 * vertex and fragment pair. Nothing is compiled here, and the returned pointers refer to string
 * literals, so they stay valid for the whole run and need no freeing. The two stages of a pair are
 * joined by the names of their v_ variables, and attribute locations follow the stream order of
 * GlMesh, so a change to either has to be made on both sides.
 */
#include "engine/backend/gl_shaders.h"

namespace engine::backend::shaders {

namespace {
// Passes the world position on because the fragment stage needs it for fog, view direction and
// face normals. The normal is left unnormalised: interpolation would change its length anyway, and
// a zero normal has to arrive as zero for the fragment stage to notice it.
constexpr const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
out vec3 v_World;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_Normal = u_NormalMatrix * a_Normal;
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
)";

// Unlit returns before any normal or light work. Linear fog from 10 to 30 at distance 15 keeps (30
// - 15) / 20 = 0.75 of the colour. A positional light of range 10 at distance 5 has falloff 0.5,
// squared to 0.25. A spot whose w is 0.5 gives nothing at cosine 0.5 and is full from mix(0.5, 1,
// 0.2) = 0.6. Toon steps the diffuse term to 0.3, 0.6 or 1, so faces turned away still get 0.3,
// then brightens the silhouette. The light arrays match kMaxLights, and u_LightCount must not
// exceed it.
constexpr const char* kSurfaceFragment = R"(#version 330 core
in vec3 v_World;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
uniform vec4 u_BaseColor;
uniform vec3 u_Emission;
uniform sampler2D u_MainTex;
uniform int u_HasTexture;
uniform int u_Mode;  // 0 lit, 1 toon, 2 unlit
uniform vec3 u_Ambient;
uniform vec3 u_CameraPos;
uniform int u_LightCount;
uniform vec4 u_LightPosition[4];   // w 0: xyz is the direction the light travels; w 1: a position
uniform vec4 u_LightColor[4];      // rgb times intensity, a the range
uniform vec4 u_LightSpot[4];       // xyz the spot's direction, w the cosine of its half angle (-2: no cone)
uniform int u_Fog;                 // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 u_FogColor;
uniform vec3 u_FogParams;          // density, start, end

vec3 ApplyFog(vec3 color) {
    if (u_Fog == 0) return color;
    float d = distance(u_CameraPos, v_World);
    float f = 1.0;
    if (u_Fog == 1) f = (u_FogParams.z - d) / max(u_FogParams.z - u_FogParams.y, 1e-4);
    else if (u_Fog == 2) f = exp(-u_FogParams.x * d);
    else f = exp(-(u_FogParams.x * d) * (u_FogParams.x * d));
    return mix(u_FogColor, color, clamp(f, 0.0, 1.0));
}

void main() {
    vec4 base = u_BaseColor * v_Color;
    if (u_HasTexture != 0) base *= texture(u_MainTex, v_UV);
    if (u_Mode == 2) {
        o_Color = vec4(ApplyFog(base.rgb + u_Emission), base.a);
        return;
    }
    vec3 toCamera = normalize(u_CameraPos - v_World);
    vec3 n;
    if (dot(v_Normal, v_Normal) < 1e-8) {
        // No normals: the face's own, turned toward the viewer.
        n = normalize(cross(dFdx(v_World), dFdy(v_World)));
        if (dot(n, toCamera) < 0.0) n = -n;
    } else {
        n = normalize(v_Normal);
    }
    vec3 light = u_Ambient;
    for (int i = 0; i < u_LightCount; ++i) {
        vec3 l;
        float attenuation = 1.0;
        if (u_LightPosition[i].w == 0.0) {
            l = -normalize(u_LightPosition[i].xyz);
        } else {
            vec3 d = u_LightPosition[i].xyz - v_World;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float falloff = clamp(1.0 - dist / max(u_LightColor[i].a, 1e-4), 0.0, 1.0);
            attenuation = falloff * falloff;
            if (u_LightSpot[i].w > -1.5) {
                float c = dot(-l, normalize(u_LightSpot[i].xyz));
                attenuation *= smoothstep(u_LightSpot[i].w, mix(u_LightSpot[i].w, 1.0, 0.2), c);
            }
        }
        float ndl = max(dot(n, l), 0.0);
        if (u_Mode == 1) ndl = ndl > 0.45 ? 1.0 : (ndl > 0.08 ? 0.6 : 0.3);
        light += u_LightColor[i].rgb * ndl * attenuation;
    }
    vec3 color = base.rgb * light;
    if (u_Mode == 1) color += base.rgb * pow(1.0 - max(dot(n, toCamera), 0.0), 4.0) * 0.25;
    o_Color = vec4(ApplyFog(color + u_Emission), base.a);
}
)";

// Needs no vertex attributes: drawing three vertices yields (-1,-1), (3,-1) and (-1,3), whose
// clipped triangle fills the viewport. With z equal to w the depth lands on the far plane, so a
// strict less-than test against a depth cleared to 1 would reject it.
constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 v_Ndc;
void main() {
    // One triangle that covers the viewport.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    v_Ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel on the near and far planes; the difference is the view ray, which holds for
// orthographic cameras too. Both points need the divide by w before subtracting. A ray 30 degrees
// above the horizon has y 0.5 and mixes the two colours evenly.
constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 v_Ndc;
out vec4 o_Color;
uniform mat4 u_InverseViewProj;
uniform vec4 u_SkyTop;
uniform vec4 u_SkyBottom;
void main() {
    vec4 nearPoint = u_InverseViewProj * vec4(v_Ndc, -1.0, 1.0);
    vec4 farPoint = u_InverseViewProj * vec4(v_Ndc, 1.0, 1.0);
    vec3 direction = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    o_Color = mix(u_SkyBottom, u_SkyTop, clamp(direction.y, 0.0, 1.0));
}
)";

// Keeps the surface program's attribute locations, leaving out 1 because no normal is read. There
// is no model matrix, so positions must already be in world space.
constexpr const char* kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// A texture takes precedence over the disc. The disc is solid out to radius 0.7 and fades to
// nothing at 1, so the quad's corners, at about 1.41, are discarded. Discarding nearly transparent
// pixels also keeps them from writing depth.
constexpr const char* kBillboardFragment = R"(#version 330 core
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
uniform vec4 u_BaseColor;
uniform sampler2D u_MainTex;
uniform int u_HasTexture;
uniform int u_Disc;
void main() {
    vec4 color = v_Color * u_BaseColor;
    if (u_HasTexture != 0) {
        color *= texture(u_MainTex, v_UV);
    } else if (u_Disc != 0) {
        float r = length(v_UV * 2.0 - 1.0);
        color.a *= 1.0 - smoothstep(0.7, 1.0, r);
    }
    if (color.a <= 0.003) discard;
    o_Color = color;
}
)";
}  // namespace

// The order must match Source's members, vertex first: both are plain strings, so a swap would
// still compile.
Source Surface() {
    return {kSurfaceVertex, kSurfaceFragment};
}
Source Sky() {
    return {kSkyVertex, kSkyFragment};
}
Source Billboard() {
    return {kBillboardVertex, kBillboardFragment};
}

}  // namespace engine::backend::shaders
