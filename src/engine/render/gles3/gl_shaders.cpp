#include "engine/render/gles3/gl_shaders.h"

#include <algorithm>
#include <vector>

namespace rm::gl {

// Meshes: instanced, one model matrix, tint and light list per instance.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec2 a_uv_m;
layout(location = 4) in vec2 a_uv_axes;
layout(location = 5) in vec4 i_m0;
layout(location = 6) in vec4 i_m1;
layout(location = 7) in vec4 i_m2;
layout(location = 8) in vec4 i_m3;
layout(location = 9) in vec4 i_tint;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_vp;
uniform float u_tiling;
uniform vec2 u_tex_offset;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_tint;
out vec3 v_shadow;  // where the point is in the sun's shadow map (an affine map: exact per vertex)
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_position, 1.0);
    // The inverse transpose of a scale-and-turn matrix, without inverting it.
    vec3 s2 = max(vec3(dot(i_m0.xyz, i_m0.xyz), dot(i_m1.xyz, i_m1.xyz), dot(i_m2.xyz, i_m2.xyz)), vec3(1e-10));
    v_normal = mat3(m) * (a_normal / s2);
    vec3 s = sqrt(s2);
    vec2 metres = a_uv_m * vec2(s[int(a_uv_axes.x)], s[int(a_uv_axes.y)]);
    v_uv = (u_tiling > 0.0 ? vec2(metres.x, -metres.y) * u_tiling : a_uv) + u_tex_offset;
    v_world = w.xyz;
    v_tint = i_tint;
    // Pushed a little along the normal, so that a face does not shadow itself.
    v_shadow = (u_shadow_vp * vec4(w.xyz + normalize(v_normal) * 0.06, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = u_view_proj * w;
}
)";

// The mesh fragment program comes in variants, so that what a frame does not need costs nothing:
// SHADOWS (the sun casts them), WEATHER (snow lies or rain wets), LIGHTS (point and spot lights
// reach the mesh). The version line is put in front with the variant's defines.
const char* const kMeshFragment = R"(
precision highp float;
precision highp int;
precision highp sampler2DShadow;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_tint;
in vec3 v_shadow;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec2 u_gloss;  // glossiness, metallic
uniform vec2 u_shine;  // specular exponent, its normalisation
uniform sampler2D u_tex;
uniform float u_use_tex;
uniform vec3 u_camera;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_amb_sky;
uniform vec3 u_amb_ground;
uniform vec3 u_sky;
uniform vec3 u_fog_color;
uniform vec2 u_fog;  // start, 1 / (end - start)
#ifdef WEATHER
uniform float u_wet;
uniform float u_snow;
#endif
#ifdef LIGHTS
// The lights that reach this group of meshes, strongest first.
uniform int u_light_count;
uniform vec4 u_light_pos[4];    // xyz, range
uniform vec4 u_light_color[4];  // rgb, cos of the cone's soft edge
uniform vec4 u_light_dir[4];    // xyz, cos of the cone's half angle (-1: all round)
#endif
#ifdef SHADOWS
uniform sampler2DShadow u_shadow;
#endif
out vec4 o_color;

// Schlick's stand-in for pow(x, s): one division instead of a logarithm and an exponential.
float highlight(float x, float s) { return x / (s - s * x + x); }

float sun_shadow() {
#ifdef SHADOWS
    vec3 c = v_shadow;
    vec2 edge = abs(c.xy * 2.0 - 1.0);
    float reach = max(edge.x, edge.y);
    if (reach >= 1.0 || c.z >= 1.0) return 1.0;
    // One filtered compare is a soft 2x2 edge already: the texture unit does the other three.
    // Shadows fade out towards the edge of the shadowed box instead of ending in a line.
    return mix(texture(u_shadow, c), 1.0, smoothstep(0.8, 1.0, reach));
#else
    return 1.0;
#endif
}

void main() {
    float fog = clamp((length(v_world - u_camera) - u_fog.x) * u_fog.y, 0.0, 1.0);
    if (fog >= 1.0) {
        o_color = vec4(u_fog_color, u_color.a * v_tint.a);
        return;
    }
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec4 base = u_color * v_tint;
    if (u_use_tex > 0.5) base *= texture(u_tex, v_uv);
    float gloss = u_gloss.x;
    float shininess = u_shine.x;
    float spec_norm = u_shine.y;
#ifdef WEATHER
    // Snow lies on what faces up; rain darkens and shines it.
    float snow = u_snow * smoothstep(0.45, 0.8, n.y);
    base.rgb = mix(base.rgb, vec3(0.93, 0.95, 0.98), snow);
    float wet = u_wet * smoothstep(0.3, 0.9, n.y) * (1.0 - snow);
    base.rgb *= 1.0 - 0.4 * wet;
    gloss = max(mix(gloss, 0.15, snow), 0.85 * wet);
    shininess = exp2(gloss * 10.0 + 1.0);
    spec_norm = (shininess + 8.0) / 25.0;
#endif
    vec3 v = normalize(u_camera - v_world);
    vec3 diffuse = base.rgb * (1.0 - u_gloss.y);
    vec3 spec_color = mix(vec3(0.04), base.rgb, u_gloss.y);

    vec3 color = diffuse * mix(u_amb_ground, u_amb_sky, n.y * 0.5 + 0.5);
    float ndl = dot(n, u_sun_dir);
    if (ndl > 0.0) {
        vec3 h = normalize(u_sun_dir + v);
        float shine = highlight(max(dot(n, h), 0.0), shininess) * spec_norm;
        color += (diffuse + spec_color * shine) * u_sun_color * (ndl * sun_shadow());
    }
#ifdef LIGHTS
    for (int i = 0; i < 4; ++i) {
        if (i >= u_light_count) break;
        vec3 to = u_light_pos[i].xyz - v_world;
        float d2 = dot(to, to);
        float range = u_light_pos[i].w;
        if (d2 >= range * range) continue;
        float d = sqrt(d2);
        vec3 l = to / max(d, 1e-4);
        float x2 = d2 / (range * range);
        float fall = (1.0 - x2) * (1.0 - x2) / (1.0 + x2);
        float cos_outer = u_light_dir[i].w;
        if (cos_outer > -1.0) fall *= smoothstep(cos_outer, u_light_color[i].w, dot(-l, u_light_dir[i].xyz));
        float nl = dot(n, l);
        if (nl <= 0.0 || fall <= 0.0) continue;
        vec3 h = normalize(l + v);
        float shine = highlight(max(dot(n, h), 0.0), shininess) * spec_norm;
        // Headlights meet the road at a grazing angle; taken as is they would hardly show, so the
        // angle counts less than it would in nature.
        color += (diffuse + spec_color * shine) * u_light_color[i].rgb * (sqrt(nl) * fall);
    }
#endif
    // Glossy faces mirror the sky at grazing angles.
    float f1 = 1.0 - max(dot(n, v), 0.0);
    float fresnel = f1 * f1 * f1 * f1 * f1;
    color += mix(spec_color, vec3(1.0), fresnel) * u_sky * gloss * (0.08 + 0.5 * fresnel);
    color += u_emission;
    o_color = vec4(mix(color, u_fog_color, fog), base.a);
}
)";

const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 5) in vec4 i_m0;
layout(location = 6) in vec4 i_m1;
layout(location = 7) in vec4 i_m2;
layout(location = 8) in vec4 i_m3;
uniform mat4 u_view_proj;
void main() {
    gl_Position = u_view_proj * (mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_position, 1.0));
}
)";

const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The sky: one triangle over the whole screen at the far plane, coloured by the view direction.
const char* const kSkyVertex = R"(#version 300 es
uniform mat4 u_inv_view_proj;
uniform vec3 u_camera;
out vec3 v_dir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // Points on the far plane lie on a flat face, so the way to them interpolates exactly.
    vec4 far = u_inv_view_proj * vec4(p, 1.0, 1.0);
    v_dir = far.xyz / far.w - u_camera;
    // At the far plane: drawn after the meshes, it only colours what they left uncovered.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 v_dir;
uniform vec3 u_sky;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_stars;
out vec4 o_color;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
void main() {
    vec3 d = normalize(v_dir);
    vec3 c = d.y >= 0.0 ? mix(u_horizon, u_sky, pow(d.y, 0.55)) : mix(u_horizon, u_ground, min(1.0, -d.y * 6.0));
    float s = max(dot(d, u_sun_dir), 0.0);
    c += u_sun_color * (pow(s, 900.0) * 4.0 + pow(s, 12.0) * 0.18);
    if (u_stars > 0.0 && d.y > 0.02) {
        vec3 cell = floor(d * 220.0);
        float h = hash(cell);
        c += vec3(0.9, 0.92, 1.0) * step(0.9975, h) * u_stars * smoothstep(0.02, 0.25, d.y) * (0.5 + 0.5 * fract(h * 91.0));
    }
    o_color = vec4(c, 1.0);
}
)";

// Particles: camera-facing quads, or streaks along their motion (rain).
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec4 i_pos_size;
layout(location = 1) in vec4 i_color;
layout(location = 2) in vec3 i_velocity;
uniform mat4 u_view_proj;
uniform vec3 u_camera;
uniform vec3 u_right;
uniform vec3 u_up;
uniform float u_streak;
out vec2 v_corner;
out vec4 v_color;
out vec3 v_world;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vec3 p = i_pos_size.xyz;
    float size = i_pos_size.w;
    vec3 w;
    if (u_streak > 0.5) {
        vec3 axis = i_velocity * 0.03;
        vec3 side = normalize(cross(axis + vec3(1e-5), p - u_camera)) * size;
        w = p + side * c.x + axis * c.y;
    } else {
        w = p + (u_right * c.x + u_up * c.y) * size * 0.5;
    }
    v_corner = c;
    v_color = i_color;
    v_world = w;
    gl_Position = u_view_proj * vec4(w, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision highp float;
in vec2 v_corner;
in vec4 v_color;
in vec3 v_world;
uniform float u_streak;
uniform vec3 u_light;  // what lights the particles (1 for ones that glow)
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
    float a = u_streak > 0.5 ? (1.0 - abs(v_corner.x)) * (1.0 - v_corner.y * v_corner.y)
                             : 1.0 - smoothstep(0.35, 1.0, length(v_corner));
    float dist = length(v_world - u_camera);
    // A flake right in front of the lens would be a blot over the screen: near ones fade out.
    a *= smoothstep(0.6, 2.5, dist);
    if (a <= 0.004) discard;
    vec3 c = v_color.rgb * u_light;
    float fog = clamp((dist - u_fog.x) * u_fog.y, 0.0, 1.0);
    o_color = vec4(mix(c, u_fog_color, fog), v_color.a * a);
}
)";

// 3D text: glyph quads from the interface's font atlas.
const char* const kTextVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
uniform mat4 u_view_proj;
uniform mat4 u_model;
out vec2 v_uv;
out vec3 v_world;
void main() {
    vec4 w = u_model * vec4(a_position, 1.0);
    v_uv = a_uv;
    v_world = w.xyz;
    gl_Position = u_view_proj * w;
}
)";

const char* const kTextFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec3 v_world;
uniform sampler2D u_atlas;
uniform vec4 u_color;
uniform vec3 u_light;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
    float a = texture(u_atlas, v_uv).a * u_color.a;
    if (a < 0.02) discard;
    float fog = clamp((length(v_world - u_camera) - u_fog.x) * u_fog.y, 0.0, 1.0);
    o_color = vec4(mix(u_color.rgb * u_light, u_fog_color, fog), a);
}
)";

std::string mesh_fragment(int features) {
    std::string src = "#version 300 es\n";
    if (features & kShadows) src += "#define SHADOWS\n";
    if (features & kWeather) src += "#define WEATHER\n";
    if (features & kPointLights) src += "#define LIGHTS\n";
    return src + kMeshFragment;
}

namespace {
GLuint compile(GLenum kind, const char* src, std::string& error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> log(static_cast<std::size_t>(std::max(n, 1)));
        glGetShaderInfoLog(s, n, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint build_program(const char* vertex, const char* fragment, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> log(static_cast<std::size_t>(std::max(n, 1)));
        glGetProgramInfoLog(p, n, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace rm::gl
