#pragma once
// Materials: named colour, float and texture-offset properties that the shader reads. One material
// is shared by every renderer that names it, so changing it changes them all; a renderer can ask
// for a copy of its own. Shared materials come from content/materials.json:
//   { "CarPaint": { "colors": { "_Color": [1, 0, 0, 1] }, "floats": { "_Glossiness": 0.5,
//     "_Metallic": 0.2 }, "offsets": { "_MainTex": [0, 0] }, "texture": "checker" } }
// What the shader reads (see shading_params()): _Color (rgba, authored in sRGB; alpha below 1
// draws see-through, like glass), _EmissionColor (rgb that glows without light: lamps, light
// lenses) times _EmissionStrength (default 4, enough to bloom), _Metallic (0..1: how much of a
// metal it is), _Glossiness (0..1: one minus the roughness), _ClearCoat (0..1: a glossy varnish
// over it, as on car paint), _SnowCover (0..1, default 1: how much of a snowy scene's snow lies
// on it; a road kept clear by traffic takes little), the texture (a generated one, textures.h)
// shifted by the _MainTex offset, and _Tiling (texture repeats per metre of the object's size; 0 or absent: once across
// each face).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/field_codec.h"

namespace rm {

class ContentLibrary;
class Log;

class Material {
public:
    std::string name;
    std::string texture;  // a generated texture's name, or empty

    Color color(std::string_view prop) const;
    float get_float(std::string_view prop) const;
    Vec2 texture_offset(std::string_view prop) const;
    void set_color(std::string_view prop, Color c) { colors_[std::string(prop)] = c; ++version_; }
    void set_float(std::string_view prop, float v) { floats_[std::string(prop)] = v; ++version_; }
    void set_texture_offset(std::string_view prop, Vec2 o) { offsets_[std::string(prop)] = o; ++version_; }
    bool has_color(std::string_view prop) const { return colors_.find(prop) != colors_.end(); }
    bool has_float(std::string_view prop) const { return floats_.find(prop) != floats_.end(); }
    unsigned version() const { return version_; }

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vec2, std::less<>> offsets_;
    unsigned version_ = 0;
};

// What the physically based shader makes of a material: linear colours, the metallic-roughness
// terms and the clear coat.
struct ShadingParams {
    Vec4 base{1};         // linear rgb, alpha as authored
    float metallic = 0;
    float roughness = 1;  // perceptual: its square is GGX's alpha; never below kMinRoughness
    float coat = 0;
    float coat_roughness = 0.55f;
    Vec3 emission{0};     // linear, times the strength
};
constexpr float kMinRoughness = 0.045f;
constexpr float kDefaultEmissionStrength = 4.0f;
ShadingParams shading_params(const Material& m);
// A rough face that is neither metal nor varnished reflects the sky about as blurred as the light
// it takes from it all round, so its reflection may come from the sky's gradient instead of the
// prefiltered cube, and its split-sum factors from their fit (as the 8-bit levels do everywhere).
// Most of the world is such a face (asphalt, walls, grass); this spares a software renderer two
// texture reads on most of the screen. A wet face is smoother than its material: not this.
constexpr float kMatteRoughness = 0.69f;
bool reflects_sky_blurred(const ShadingParams& p);

// The shared materials of a run, read from content/materials.json on first use.
class MaterialLibrary {
public:
    MaterialLibrary(ContentLibrary& content, Log& log) : content_(content), log_(log) {}
    // nullptr if there is no material of that name.
    std::shared_ptr<Material> get(std::string_view name);
    bool exists(std::string_view name);

private:
    void load();
    ContentLibrary& content_;
    Log& log_;
    bool loaded_ = false;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
};

// A field naming a shared material.
struct MaterialRef {
    std::shared_ptr<Material> material;
    Material* operator->() const { return material.get(); }
    explicit operator bool() const { return static_cast<bool>(material); }
};

template <>
struct FieldCodec<MaterialRef> {
    static constexpr bool is_reference = true;
    static bool read(const Json& j, MaterialRef& out, LoadContext& ctx);
};

}  // namespace rm
