/*
 * Holds the GLSL ES sources of the renderer's passes as strings and turns a vertex and a fragment
 * string into a linked GL program. A string that opens with its own version line is complete as it
 * stands; a body without one first goes through fragment(), which puts the version, the defines
 * and the shared snippets in front. The mesh body gets there by way of mesh_fragment(), which
 * turns feature bits into defines. build_program() then compiles both stages with compile() and
 * links them. No state is kept between calls, but building needs a current GL context.
 */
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
uniform mat4 u_shadow_vp[2];  // the sun's near and far cascades (the same one twice when there is one)
uniform vec2 u_shadow_bias;   // how far each pushes a point along its normal: about a texel and a half
uniform float u_tiling;
uniform vec2 u_tex_offset;
uniform vec3 u_sh[9];  // the sky's diffuse light, spherical harmonics
out vec3 v_world;
out vec3 v_normal;
out vec3 v_irradiance;  // what the sky gives a matte face here: per vertex, as it changes slowly
out vec2 v_uv;
out vec4 v_tint;
out vec3 v_shadow;  // where the point is in the sun's near cascade (an affine map: exact per vertex)
out vec3 v_shadow_far;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_position, 1.0);
    // The inverse transpose of a scale-and-turn matrix, without inverting it.
    vec3 s2 = max(vec3(dot(i_m0.xyz, i_m0.xyz), dot(i_m1.xyz, i_m1.xyz), dot(i_m2.xyz, i_m2.xyz)), vec3(1e-10));
    v_normal = mat3(m) * (a_normal / s2);
    vec3 n = normalize(v_normal);
    v_irradiance = max(u_sh[0] * 0.282095 + u_sh[1] * (0.488603 * n.y) + u_sh[2] * (0.488603 * n.z) +
                       u_sh[3] * (0.488603 * n.x) + u_sh[4] * (1.092548 * n.x * n.y) +
                       u_sh[5] * (1.092548 * n.y * n.z) + u_sh[6] * (0.315392 * (3.0 * n.z * n.z - 1.0)) +
                       u_sh[7] * (1.092548 * n.x * n.z) + u_sh[8] * (0.546274 * (n.x * n.x - n.y * n.y)), vec3(0.0));
    vec3 s = sqrt(s2);
    vec2 metres = a_uv_m * vec2(s[int(a_uv_axes.x)], s[int(a_uv_axes.y)]);
    v_uv = (u_tiling > 0.0 ? vec2(metres.x, -metres.y) * u_tiling : a_uv) + u_tex_offset;
    v_world = w.xyz;
    v_tint = i_tint;
    // Pushed a little along the normal, so that a face does not shadow itself.
    v_shadow = (u_shadow_vp[0] * vec4(w.xyz + n * u_shadow_bias.x, 1.0)).xyz * 0.5 + 0.5;
    v_shadow_far = (u_shadow_vp[1] * vec4(w.xyz + n * u_shadow_bias.y, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = u_view_proj * w;
}
)";

// What the sky is, shared by the sky pass, the environment cube's bake and the mesh shader's
// reflections where there is no cube (keep in step with sky_radiance() in ibl.cpp). Linear light.
const char* const kSkySnippet = R"(
// The square roots of the sky's linear colours: it is blended as the eye sees it (near enough),
// not in linear light, which would wash the blue out of the sky.
uniform vec3 u_sky_zenith;
uniform vec3 u_sky_horizon;
uniform vec3 u_sky_ground;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
vec3 sky_gradient(vec3 d) {
    vec3 c = d.y >= 0.0 ? mix(u_sky_horizon, u_sky_zenith, sqrt(d.y))
                        : mix(u_sky_horizon, u_sky_ground, min(1.0, -d.y * 6.0));
    c *= c;
    float s = max(dot(d, u_sun_dir), 0.0);
    float s4 = s * s * s * s;
    return c + u_sun_color * (s4 * s4 * s4 * 0.18);
}
)";

// From linear light to the screen: exposure, a filmic curve (a fit of ACES) and sRGB.
const char* const kToneSnippet = R"(
uniform float u_exposure;
vec3 filmic(vec3 x) {
    x *= u_exposure;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
// Within half a step of 8 bits of the sRGB curve over the range that counts, for two square
// roots instead of three powers (a software rasteriser feels the difference).
vec3 to_srgb(vec3 c) { return max(1.138 * sqrt(c) - 0.138 * c, vec3(0.0)); }
vec3 to_display(vec3 c) { return to_srgb(filmic(c)); }
)";

// The mesh fragment program comes in variants, so that what a frame does not need costs nothing:
// SHADOWS (the sun casts them), WEATHER (snow lies or rain wets), LIGHTS (point and spot lights
// reach the mesh), LDR (the low levels: no environment cube, tone-mapped here into an 8-bit
// target; otherwise it writes linear light for the tone-mapping pass), MATTE (a rough face: its
// reflection of the sky as the low levels take it, without the cube and the lookup, in linear
// light all the same). The version line is put in front with the variant's defines.
const char* const kMeshFragment = R"(
precision highp float;
precision highp int;
precision highp sampler2DShadow;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_tint;
in vec3 v_shadow;
in vec3 v_irradiance;
uniform vec4 u_color;     // linear base colour, alpha
uniform vec4 u_mr;        // metallic, roughness, clear coat, coat roughness
uniform vec3 u_emission;  // linear, times its strength
#ifdef TEXTURE
uniform sampler2D u_tex;
#endif
#ifndef LDR
uniform sampler2D u_brdf;  // split-sum lookup: (scale, bias) by cos(view) and roughness
#endif
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform vec2 u_fog;  // start, 1 / (end - start)
uniform float u_premultiply;  // 1 for see-through meshes: reflections are not faded by alpha
uniform vec3 u_rim;           // a soft light along the edges of varnished paint, even at night
#ifndef LDR
uniform samplerCube u_env;  // the sky, prefiltered: one mip per roughness step
uniform float u_env_mips;
#endif
#ifdef WEATHER
uniform float u_wet;
uniform float u_snow;
#endif
#ifdef LIGHTS
// The lights that reach this group of meshes, strongest first.
uniform int u_light_count;
uniform vec4 u_light_pos[4];    // xyz, range
uniform vec4 u_light_color[4];  // rgb; a spot: cos of the cone's soft edge, a point: its size
uniform vec4 u_light_dir[4];    // xyz, cos of the cone's half angle (-1: all round)
#endif
#ifdef SHADOWS
uniform sampler2DShadow u_shadow;
uniform vec4 u_shadow_atlas;  // cascades, 1 / cascades, one texel of the whole map (x, y)
#ifdef CASCADES
in vec3 v_shadow_far;
#endif
#endif
#ifdef POOLS
uniform sampler2D u_pools;  // the street lamps' light on the ground, seen from above
uniform vec4 u_pool_map;    // its corner (x, z) and one over its size
#endif
out vec4 o_color;

const float PI = 3.14159265;

#ifdef SHADOWS
// Cascade INDEX's share of the light at C (its own 0..1 square): one filtered compare is a soft
// 2x2 step already; with the cascades, four on a turned grid make an edge some three texels soft.
float shadow_taps(vec3 c, float index) {
    vec2 uv = vec2((c.x + index) * u_shadow_atlas.y, c.y);
#ifdef CASCADES
    vec2 t = u_shadow_atlas.zw * 1.2;
    return 0.25 * (texture(u_shadow, vec3(uv + t * vec2(-0.4, -1.0), c.z)) +
                   texture(u_shadow, vec3(uv + t * vec2(1.0, -0.4), c.z)) +
                   texture(u_shadow, vec3(uv + t * vec2(0.4, 1.0), c.z)) +
                   texture(u_shadow, vec3(uv + t * vec2(-1.0, 0.4), c.z)));
#else
    return texture(u_shadow, vec3(uv, c.z));
#endif
}
float square_reach(vec3 c) {
    vec2 edge = abs(c.xy * 2.0 - 1.0);
    return c.z >= 1.0 ? 2.0 : max(edge.x, edge.y);
}
#endif

float sun_shadow() {
#ifdef SHADOWS
    vec3 c = v_shadow;
    float reach = square_reach(c);
    float index = 0.0;
#ifdef CASCADES
    // The near cascade where it reaches, else the far one: one read either way.
    if (reach >= 0.97) {
        c = v_shadow_far;
        reach = square_reach(c);
        index = 1.0;
    }
#endif
    if (reach >= 1.0) return 1.0;
    // Shadows fade out towards the edge of the last square instead of ending in a line.
    float fade = smoothstep(0.8, 1.0, reach) * step(u_shadow_atlas.x - 0.5, index);
    return mix(shadow_taps(c, index), 1.0, fade);
#else
    return 1.0;
#endif
}

// The sky seen along R from a surface of ROUGHNESS.
// DIFFUSE is the sky's light on the face, what a rough face reflects anyway.
vec3 environment(vec3 r, float roughness, vec3 diffuse) {
#if defined(LDR) || defined(MATTE)
    // No cube at the low levels, and none needed on a rough face: the sky's gradient, blurred
    // towards its diffuse light.
    return mix(sky_gradient(r), diffuse, roughness * roughness);
#else
    return textureLod(u_env, r, roughness * u_env_mips).rgb;
#endif
}

float ggx(float nh, float a) {
    float a2 = a * a;
    float f = (nh * a2 - nh) * nh + 1.0;
    return a2 / (PI * f * f);
}
// Smith's visibility for GGX, height-correlated, in its fast approximate form.
float smith(float nv, float nl, float a) {
    return 0.5 / max(mix(2.0 * nl * nv, nl + nv, a), 1e-5);
}
float schlick(float vh) {
    float f = 1.0 - vh;
    float f2 = f * f;
    return f2 * f2 * f;
}

struct Surface {
    vec3 n, v, albedo, f0;
    float nv, a, coat, coat_a;
};

// One light's share, with E the light reaching a face that faces it and NL the factor of its
// angle. Lights count as "a white wall facing it at 1 is fully lit", hence the PI on the lobes.
// WIDEN roughens the highlight for a lamp with a size: a wide lamp seen in a glossy face is a
// broad, dim patch, not a point.
vec3 shade(Surface s, vec3 l, vec3 e, float nl, float widen) {
    s.a = min(1.0, s.a + widen);
    s.coat_a = min(1.0, s.coat_a + widen);
    vec3 h = normalize(l + s.v);
    float nh = max(dot(s.n, h), 0.0);
    float vh = max(dot(s.v, h), 0.0);
    float nlc = max(dot(s.n, l), 1e-4);
    float fw = schlick(vh);
    vec3 f = s.f0 + (1.0 - s.f0) * fw;
    vec3 c = s.albedo * (1.0 - f) + f * (PI * ggx(nh, s.a) * smith(s.nv, nlc, s.a));
#ifdef COAT
    float fc = (0.04 + 0.96 * fw) * s.coat;
    c = c * (1.0 - fc) + vec3(fc * PI * ggx(nh, s.coat_a) * smith(s.nv, nlc, s.coat_a));
#endif
    return c * e * nl;
}

void main() {
    float fog = clamp((length(v_world - u_camera) - u_fog.x) * u_fog.y, 0.0, 1.0);
    vec4 base = u_color * v_tint;
#ifdef TEXTURE
    vec3 picture = texture(u_tex, v_uv).rgb;
    base.rgb *= picture;
#endif
    if (fog >= 1.0) {
        vec3 fc = u_fog_color * mix(1.0, base.a, u_premultiply);
#ifdef LDR
        fc = to_display(fc);
#endif
        o_color = vec4(fc, base.a);
        return;
    }
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float metallic = u_mr.x;
    float roughness = u_mr.y;
    float coat = u_mr.z;
    float coat_rough = u_mr.w;
#ifdef WEATHER
    // Snow lies on what faces up; rain darkens and shines it.
    float snow = u_snow * smoothstep(0.45, 0.8, n.y);
    base.rgb = mix(base.rgb, vec3(0.85, 0.89, 0.96), snow);
    roughness = mix(roughness, 0.8, snow);
    metallic *= 1.0 - snow;
    coat *= 1.0 - snow;
    float wet = u_wet * smoothstep(0.3, 0.9, n.y) * (1.0 - snow);
    base.rgb *= 1.0 - 0.5 * wet;
    // Wet, not mirrored: a puddle-smooth road would put a blinding sun in every frame.
    roughness = mix(roughness, min(roughness, 0.4), wet);
#endif
    Surface s;
    s.n = n;
    s.v = normalize(u_camera - v_world);
    s.nv = clamp(dot(n, s.v), 1e-3, 1.0);
    s.albedo = base.rgb * (1.0 - metallic);
    s.f0 = mix(vec3(0.04), base.rgb, metallic);
    s.a = roughness * roughness;
    s.coat = coat;
    s.coat_a = coat_rough * coat_rough;

    // The sky all round: diffuse from its harmonics, reflections from its cube.
    vec3 r = reflect(-s.v, n);
#if defined(LDR) || defined(MATTE)
    // The low levels and rough faces fit the lookup instead of reading it (a fit of its curves,
    // as mobile GPUs use): one texture read less for every pixel.
    vec4 rc = roughness * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
    float a004 = min(rc.x * rc.x, exp2(-9.28 * s.nv)) * rc.x + rc.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + rc.zw;
#else
    vec2 ab = texture(u_brdf, vec2(s.nv, roughness)).rg;
#endif
    // Seen from behind (a plane from below), a face gets about half of what its front would.
    vec3 irradiance = gl_FrontFacing ? v_irradiance : v_irradiance * 0.5;
    vec3 spec_ibl = environment(r, roughness, irradiance) * (s.f0 * ab.x + ab.y);
    vec3 color = s.albedo * irradiance * mix(1.0, base.a, u_premultiply) + spec_ibl;
#ifdef COAT
    {
        // The varnish is a thin dielectric: Schlick's Fresnel stands in for its lookup.
        float fc = (0.04 + 0.96 * schlick(s.nv)) * coat * (1.0 - 0.6 * coat_rough);
        color = color * (1.0 - fc) + environment(r, coat_rough, irradiance) * fc;
        // The outline of a car stays readable, black paint and a dark sky included.
        float rim = 1.0 - s.nv;
        color += u_rim * (coat * rim * rim * rim);
    }
#endif

    float ndl = dot(n, u_sun_dir);
    float sun_lit = 1.0;
#ifdef LIGHTS
    // A floor under a car is in the dark for every lamp, not only for the sun (the lamps cast no
    // shadows of their own): where the sun's shadow says something stands over an upward face,
    // the lamps' light is kept from it too, so that no light shows under a car.
    float under = smoothstep(0.7, 0.95, n.y);
    if (ndl > 0.0 || under > 0.0) sun_lit = sun_shadow();
    float lamp_lit = mix(1.0, sun_lit, under);
#else
    if (ndl > 0.0) sun_lit = sun_shadow();
#endif
    if (ndl > 0.0) color += shade(s, u_sun_dir, u_sun_color * sun_lit, ndl, 0.0);
#ifdef LIGHTS
    for (int i = 0; i < 4; ++i) {
        if (i >= u_light_count) break;
        vec3 to = u_light_pos[i].xyz - v_world;
        float d2 = dot(to, to);
        float range = u_light_pos[i].w;
        if (d2 >= range * range) continue;
        vec3 l = to * inversesqrt(max(d2, 1e-8));
        float x2 = d2 / (range * range);
        float fall = (1.0 - x2) * (1.0 - x2) / (1.0 + 4.0 * x2);
        float cos_outer = u_light_dir[i].w;
        float nl = dot(n, l);
        if (nl <= 0.0) continue;
        float widen = 0.0;
        if (cos_outer <= -1.0) widen = u_light_color[i].w * inversesqrt(max(d2, 1e-4)) * 0.5;
        else {
            fall *= smoothstep(cos_outer, u_light_color[i].w, dot(-l, u_light_dir[i].xyz));
            // Headlights meet the road at a grazing angle; taken as is they would hardly show,
            // so the angle counts less than it would in nature.
            nl = sqrt(nl);
        }
        if (fall <= 0.0) continue;
        color += shade(s, l, u_light_color[i].rgb * (fall * lamp_lit), nl, widen);
    }
#endif
#ifdef POOLS
    {
        // The lamps' light where it lands: full on the ground, a little on a wall beside it,
        // fading over the first few metres above the lamps' feet (the map's edge is dark).
        vec4 pool = texture(u_pools, (v_world.xz - u_pool_map.xy) * u_pool_map.zw);
        float face = max(n.y, 0.0) + 0.3 * (1.0 - abs(n.y));
        float height = 1.0 - smoothstep(1.0, 5.0, v_world.y - pool.a);
        color += s.albedo * pool.rgb * (face * height * mix(1.0, base.a, u_premultiply));
    }
#endif
#ifdef TEXTURE
    // A picture with a light of its own (lit windows) glows where it is light.
    color += u_emission * picture;
#else
    color += u_emission;
#endif
    color = mix(color, u_fog_color * mix(1.0, base.a, u_premultiply), fog);
#ifdef LDR
    color = to_display(color);
#endif
    o_color = vec4(color, base.a);
}
)";

// Draws the depth of instanced meshes as the viewer in u_view_proj sees them. The slots are those
// of the mesh program, 0 for the position and 5 to 8 for the matrix columns, so the same vertex
// layout feeds both; a slot changed here must change in kMeshVertex and in Attr too. Normals,
// texture coordinates and tint are not declared, as depth needs none of them. With the first three
// columns those of the identity and i_m3 = (10, 0, 5, 1), the vertex (0, 1, 0) lands at (10, 1, 5)
// before the projection.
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

// Depth is written by the fixed part of the pipeline, so main() has nothing to do and no colour
// output is declared. The stage still has to be there: an ES 3.00 program does not link without a
// fragment shader. It has its own version line and so must not go through fragment(), which would
// put a second one in front.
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

// Bodies without their version line (see fragment()): the sky snippet comes first.
const char* const kSkyFragment = R"(
in vec3 v_dir;
uniform float u_stars;       // above 0 it is night, and the sun is the moon
uniform float u_clouds;      // how much of the sky they cover
uniform vec2 u_cloud_drift;  // where the wind has moved them
out vec4 o_color;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
float hash2(vec2 p) {
    vec3 q = fract(p.xyx * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float value_noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash2(i), hash2(i + vec2(1.0, 0.0)), f.x), mix(hash2(i + vec2(0.0, 1.0)), hash2(i + vec2(1.0, 1.0)), f.x),
               f.y);
}
void main() {
    vec3 d = normalize(v_dir);
    vec3 c = sky_gradient(d);
    float s = max(dot(d, u_sun_dir), 0.0);
#ifndef BAKE
    // The sun's disc, the moon and the stars stay out of the environment cube: they light directly.
    if (u_stars > 0.0) {
        if (d.y > 0.02) {
            vec3 cell = floor(d * 220.0);
            float h = hash(cell);
            c += vec3(0.8, 0.84, 1.0) * step(0.9975, h) * u_stars * smoothstep(0.02, 0.25, d.y) * (0.3 + 0.7 * fract(h * 91.0));
        }
        // The moon: a pale disc of some three degrees with darker seas, in a faint halo.
        float disc = smoothstep(0.99955, 0.99968, s);
        if (disc > 0.0) {
            float seas = 0.78 + 0.22 * value_noise(d.xz * 160.0 + d.y * 70.0);
            c = mix(c, vec3(0.86, 0.9, 1.0) * seas, disc);
        }
        float halo = s * s;
        halo *= halo;
        halo *= halo;
        c += u_sun_color * (halo * halo * 0.25);
    } else {
        c += u_sun_color * (pow(s, 900.0) * 6.0);
    }
#endif
    if (u_clouds > 0.0 && d.y > 0.0) {
        // A flat layer high overhead: towards the horizon its pattern is seen from further off.
        vec2 p = d.xz / (d.y + 0.12) * 1.3 + u_cloud_drift;
        float n = 0.55 * value_noise(p) + 0.3 * value_noise(p * 2.7 + 5.3) + 0.15 * value_noise(p * 6.1 + 1.7);
        float edge = 0.72 - 0.42 * u_clouds;
        float cover = smoothstep(edge, edge + 0.2, n) * smoothstep(0.0, 0.15, d.y);
        if (cover > 0.0) {
            // White where the light falls through thin cloud, greyer where it is thick; silver
            // towards the sun (or the moon).
            vec3 hz = u_sky_horizon * u_sky_horizon;
            vec3 lit = hz * 1.08 + u_sun_color * (0.1 + 0.3 * s * s * s);
            vec3 thick = hz * 0.7 + u_sun_color * 0.04;
            c = mix(c, mix(lit, thick, smoothstep(edge + 0.1, edge + 0.45, n)), cover * 0.92);
        }
    }
#ifdef LDR
    c = to_display(c);
#endif
    o_color = vec4(c, 1.0);
}
)";

// One face of a cube map: a triangle over the face, with the way out of the cube's centre.
const char* const kCubeFaceVertex = R"(#version 300 es
uniform mat3 u_face;  // columns: the face's x and y at the texel, and its middle
out vec3 v_dir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_dir = u_face * vec3(p, 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The environment cube's mips: the sky as a surface of U_ROUGH sees it, by GGX importance
// sampling, each sample read from the mip of the source whose texels match its share.
const char* const kPrefilterFragment = R"(#version 300 es
precision highp float;
precision highp int;
in vec3 v_dir;
uniform samplerCube u_src;
uniform float u_rough;
uniform float u_src_px;
uniform int u_samples;
out vec4 o_color;
const float PI = 3.14159265;
float radical_inverse(uint bits) {
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10;
}
void main() {
    vec3 n = normalize(v_dir);
    if (u_rough < 0.01) {
        o_color = vec4(textureLod(u_src, n, 0.0).rgb, 1.0);
        return;
    }
    vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 tx = normalize(cross(up, n));
    vec3 ty = cross(n, tx);
    float a = u_rough * u_rough;
    float a2 = a * a;
    float texel = 4.0 * PI / (6.0 * u_src_px * u_src_px);
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int i = 0; i < 64; ++i) {
        if (i >= u_samples) break;
        float u1 = (float(i) + 0.5) / float(u_samples);
        float phi = 2.0 * PI * radical_inverse(uint(i));
        float ct = sqrt((1.0 - u1) / (1.0 + (a2 - 1.0) * u1));
        float st = sqrt(1.0 - ct * ct);
        vec3 h = tx * (st * cos(phi)) + ty * (st * sin(phi)) + n * ct;
        vec3 l = 2.0 * dot(n, h) * h - n;
        float nl = dot(n, l);
        if (nl <= 0.0) continue;
        float f = (ct * a2 - ct) * ct + 1.0;
        float pdf = a2 / (PI * f * f) * 0.25;  // D * nh / (4 vh), with the view along the normal
        float lod = max(0.5 * log2(1.0 / (float(u_samples) * pdf * texel)) + 1.0, 0.0);
        sum += textureLod(u_src, l, lod).rgb * nl;
        weight += nl;
    }
    o_color = vec4(sum / max(weight, 1e-4), 1.0);
}
)";

// Post passes over the scene's linear light: a triangle over the target.
const char* const kPostVertex = R"(#version 300 es
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Bloom: what is brighter than white is kept at a quarter size (PREFILTER), halved down a chain
// of levels, then added back up, each level blurred on its way. Four bilinear reads a pixel.
const char* const kBloomFragment = R"(
precision highp float;
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_src_scale;  // the share of the source texture that holds the picture
uniform vec2 u_texel;      // one texel of the source
uniform float u_threshold;
out vec4 o_color;
void main() {
    vec2 uv = v_uv * u_src_scale;
    vec3 c = 0.25 * (texture(u_src, uv + u_texel * vec2(-1.0, -1.0)).rgb + texture(u_src, uv + u_texel * vec2(1.0, -1.0)).rgb +
                     texture(u_src, uv + u_texel * vec2(-1.0, 1.0)).rgb + texture(u_src, uv + u_texel * vec2(1.0, 1.0)).rgb);
#ifdef PREFILTER
    c = min(c, vec3(32.0));  // a single blazing texel would otherwise flicker as a blot
    float peak = max(c.r, max(c.g, c.b));
    float soft = clamp(peak - u_threshold * 0.5, 0.0, u_threshold);
    soft = soft * soft / (4.0 * u_threshold + 1e-4);
    c *= max(soft, peak - u_threshold) / max(peak, 1e-4);
#endif
    o_color = vec4(c, 1.0);
}
)";

// The scene's light to the window: with the bloom, tone-mapped, in sRGB, dithered so that the
// sky's gradient shows no bands. It stretches the scene to the window as it goes.
const char* const kToneMapFragment = R"(
precision highp float;
in vec2 v_uv;
uniform sampler2D u_scene;
uniform sampler2D u_bloom;
uniform vec2 u_src_scale;
uniform float u_bloom_strength;
out vec4 o_color;
void main() {
    vec2 uv = v_uv * u_src_scale;
    vec3 c = texture(u_scene, uv).rgb;
    if (u_bloom_strength > 0.0) c += texture(u_bloom, uv).rgb * u_bloom_strength;
    c = to_display(c);
    // An ordered 4x4 pattern: as smooth to the eye as noise, and pictures of it stay small.
    // Bayer's matrix from the pixel's bits: x^y and y interleaved, read backwards.
    ivec2 p = ivec2(gl_FragCoord.xy) & 3;
    int d = p.x ^ p.y;
    float n = (float(((d & 1) << 3) | ((p.y & 1) << 2) | (d & 2) | (p.y >> 1)) + 0.5) / 16.0;
    o_color = vec4(c + (n - 0.5) / 255.0, 1.0);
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

// Shapes a particle from v_corner, which runs from -1 to 1 across the quad. A round one is full
// out to 0.35 from the centre, half at 0.675 and gone at 1, so the quad's corners are discarded; a
// streak at corner (0.5, 0.5) gets 0.5 * 0.75 = 0.375. The near fade gives nothing below a
// distance of 0.6 and half at 1.55. Fog changes the colour and leaves alpha alone. u_streak and
// u_camera are also uniforms of kParticleVertex, and a uniform shared by both stages must agree in
// precision: lowering highp here would break the link.
const char* const kParticleFragment = R"(
precision highp float;
in vec2 v_corner;
in vec4 v_color;
in vec3 v_world;
uniform float u_streak;
uniform vec3 u_light;  // what lights the particles (1 or more for ones that glow), linear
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
    vec3 c = v_color.rgb * v_color.rgb * u_light;  // authored in sRGB: near enough linear so
    float fog = clamp((dist - u_fog.x) * u_fog.y, 0.0, 1.0);
    c = mix(c, u_fog_color, fog);
#ifdef LDR
    c = to_display(c);
#endif
    o_color = vec4(c, v_color.a * a);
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

// Takes only the atlas's alpha, as the coverage of the glyph; the letters' colour comes from
// u_color. That colour is multiplied by the light as it is, with no squaring as for particles, so
// it has to be linear already. The discard tests coverage times u_color.a: at an alpha of 0.5,
// coverage under 0.04 is dropped. It also keeps the empty parts of a glyph's quad from writing
// depth where depth writes are on. Fog blends the colour and not the alpha.
const char* const kTextFragment = R"(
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
    vec3 c = mix(u_color.rgb * u_light, u_fog_color, fog);
#ifdef LDR
    c = to_display(c);
#endif
    o_color = vec4(c, a);
}
)";

// Builds the source by plain joining, so the order of the pieces is what makes it work: the
// preprocessor and the compiler both read from the top, and each piece may use only what stands
// before it. BODY must have no version line, and neither pointer may be null. With LDR false and
// DEFINES "#define BAKE\n", kSkyFragment comes out with its gradient and clouds but without sun,
// moon or stars, and in linear light.
std::string fragment(const char* body, bool ldr, const char* defines) {
    // GLSL ES wants the version on the very first line, so nothing may be put ahead of it, not
    // even an empty line. The precision has to follow at once because a fragment shader has no
    // default for floats and the snippets declare float uniforms before the body is reached.
    // kSkyFragment states no precision of its own and relies on this one; the bodies that repeat
    // it do no harm.
    std::string src = "#version 300 es\nprecision highp float;\n";
    // Only the macro is set here: the snippets do not look at it, and each body decides for itself
    // where to call to_display(). A body without an LDR test, such as kBloomFragment, comes out
    // the same in effect either way.
    if (ldr) src += "#define LDR\n";
    // Must come before the snippets and the body, since an #ifdef sees only the macros defined
    // above it. Several defines need a newline between them; after the last one the newline that
    // opens kSkySnippet would do.
    src += defines;
    // Both snippets go into every program built here, used or not, so a body must not declare
    // u_sun_dir, u_exposure or their other names again: that is a redeclaration and does not
    // compile. In a body that never uses them, as with the sky's colours in kTextFragment, those
    // uniforms are not active, their location is -1, and setting them has no effect.
    return src + kSkySnippet + kToneSnippet + body;
}

// Turns each feature bit into the macro that kMeshFragment tests, in a text that depends on
// FEATURES alone. For example 137 is 128 + 8 + 1 and gives SHADOWS and TEXTURE here, with LDR
// added by fragment(). Meaningful values run from 0 to kMeshVariants - 1; higher bits are ignored.
// The order of the lines does not matter, as no macro is defined by way of another, but each needs
// its newline. A new bit needs a line here as well as its #ifdef in the shader.
std::string mesh_fragment(int features) {
    std::string defines;
    // Without this, sun_shadow() is a constant 1.0 and the shadow map's sampler and uniforms are
    // not declared at all. With it, a point outside the map's square, or at a depth of 1 or more
    // in it, counts as lit, so what lies beyond the map is not dark.
    if (features & kShadows) defines += "#define SHADOWS\n";
    // Both effects go by how far the normal points up, so a wall gets neither, and snow is taken
    // off the wetness so that the two do not add up. On a fully wet face that looks straight up,
    // the base colour is halved and a roughness of 0.9 drops to 0.4, while one of 0.2 stays as it
    // is.
    if (features & kWeather) defines += "#define WEATHER\n";
    // Adds a loop over at most four lights, the size of the uniform arrays, whatever u_light_count
    // says. A light's strength falls to exactly zero at its range, so leaving out those further
    // away makes no visible step: at half the range x2 is 0.25 and the factor is 0.5625 / 2, about
    // 0.28. It also makes upward faces read the sun's shadow even when the sun is behind them, for
    // lamp_lit.
    if (features & kPointLights) defines += "#define LIGHTS\n";
    // In the shader each test of CASCADES sits inside one of SHADOWS, so the second bit means
    // nothing without the first; asking for both makes 16 alone give the same source as 0. The
    // cascades lie side by side in one texture: a point at x = 0.3 of the far square is read at
    // (0.3 + 1) * 0.5 = 0.65. The near one is given up at a reach of 0.97, a little inside its
    // edge, which leaves room for the spread of the four reads.
    if ((features & kShadows) && (features & kShadowCascades)) defines += "#define CASCADES\n";
    // Adds one texture read placed by the world's x and z. The light counts in full on ground that
    // faces up, at 0.3 on an upright wall and not at all on a face that looks straight down. It is
    // whole up to 1 above the height in the texture's alpha, half at 3 and gone at 5.
    if (features & kPools) defines += "#define POOLS\n";
    // Without this the clear coat values in u_mr change nothing. With it, what the varnish
    // reflects is first taken off the light from the layer beneath, both for each light in shade()
    // and for the sky, so the coat does not simply add brightness. Seen straight on, a full coat
    // with no roughness takes a share of 0.04; the share grows towards the edges.
    if (features & kCoat) defines += "#define COAT\n";
    // The picture multiplies the base colour and also the emission, so a black part of it does not
    // glow however strong u_emission is. Only its rgb is used: the transparency still comes from
    // u_color and the tint.
    if (features & kTexture) defines += "#define TEXTURE\n";
    // Swaps the cube and the lookup for the sky's gradient and a fitted curve. The blend towards
    // diffuse light goes by roughness squared, so a roughness of 0.9 takes 0.81 of it and one of
    // 0.3 only 0.09, which is why this suits rough faces alone. Together with LDR it changes
    // nothing, as the shader tests for either of the two in the same places.
    if (features & kMatte) defines += "#define MATTE\n";
    // LDR travels as the bool and not as a line in the text above, because fragment() writes that
    // define itself. The pointer from c_str() holds for the whole call, and the result is a string
    // of its own, so nothing refers to the local defines afterwards.
    return fragment(kMeshFragment, (features & kLdr) != 0, defines.c_str());
}

namespace {
// Compiles one stage and returns its shader, which the caller then has to delete, or 0 with ERROR
// filled in. ERROR is written only on failure, and warnings from a compile that succeeds are not
// read.
GLuint compile(GLenum kind, const char* src, std::string& error) {
    const GLuint s = glCreateShader(kind);
    // With no array of lengths, GL reads the one string up to its terminating zero, so SRC must be
    // terminated; both the literals and c_str() are.
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    // Starts at 0 so that a query which fails and writes nothing counts as a failed compile. This
    // covers glCreateShader() returning 0: the calls on shader 0 only raise GL errors, and the
    // path below is taken.
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The length GL reports includes the terminating zero, and it is 0 when the driver has no
        // log.
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // At least one char, and all of them zero to begin with, so that log.data() is a valid
        // empty string even when GL writes nothing. With n = 0 the message is just the stage's
        // name and "shader: ".
        std::vector<char> log(static_cast<std::size_t>(std::max(n, 1)));
        glGetShaderInfoLog(s, n, nullptr, log.data());
        // Replaces whatever ERROR held. The stage's name is put in front because the driver's log
        // need not say which of the two sources it is about.
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        // Comes after the log has been read, since the log goes with the shader. Deleting shader 0
        // is ignored by GL, so the case where none was created needs no test.
        glDeleteShader(s);
        return 0;
    }
    // The shader is still unattached, and the caller must delete it whether the program links or
    // not.
    return s;
}
}  // namespace

// Gives back a linked program that the caller owns, or 0, with no shader or program left behind on
// the failing paths. ERROR is not cleared on success, so an old message can still be in it: test
// the returned number, not the string. The fragment source must be complete, that is, already have
// its version line.
GLuint build_program(const char* vertex, const char* fragment, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    // A failed vertex stage ends the work here, so when both sources have errors only the vertex
    // shader's are reported.
    if (!vs) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        // The vertex shader is not attached to anything yet, so no later delete would take it
        // along.
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // No attribute slots are bound beforehand, as the vertex sources fix theirs with
    // layout(location). This is where the stages are matched: an input the fragment shader uses
    // must be an output of the same name and type in the vertex shader, and a mismatch shows up
    // only now. The other way round is allowed, which lets one kMeshVertex serve all the variants:
    // it always writes v_shadow_far, though only CASCADES reads it.
    glLinkProgram(p);
    // Once linked, the program no longer needs the shader objects. While attached they are only
    // marked, and they go when the program does. Doing this before the status is looked at covers
    // success and failure alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // Starts at 0 for the same reason as in compile(): if glCreateProgram() gave 0, the query
    // writes nothing and the result counts as a failure.
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
        // Room for one zero char at least, as in compile(), so that an empty log still reads as a
        // string.
        std::vector<char> log(static_cast<std::size_t>(std::max(n, 1)));
        glGetProgramInfoLog(p, n, nullptr, log.data());
        // The prefix sets this apart from a compile error: both sources were accepted on their
        // own, and the fault lies in how they fit together or in a limit of the driver.
        error = std::string("link: ") + log.data();
        // Also frees the two shaders marked above, which were kept only by being attached. The log
        // has to be copied into ERROR before this.
        glDeleteProgram(p);
        return 0;
    }
    // Uniforms start at zero after linking, so every sampler points at texture unit 0 until it is
    // set. The mesh variants mix 2D, cube and shadow samplers, and GL refuses to draw while
    // samplers of different types share a unit, so the caller must give them their units before
    // the first draw.
    return p;
}

}  // namespace rm::gl
