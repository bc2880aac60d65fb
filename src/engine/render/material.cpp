/*
 * Turns a material's named properties into the clamped, linear values the shader takes, and fills
 * the shared library from materials.json. The first get() triggers load(); exists() and the scene
 * field reader both go through get(), so a name resolves the same way for each. A malformed
 * material is left out whole while the rest still load.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/ibl.h"
#include "engine/scene/content.h"

namespace rm {

// An unset colour reads as opaque white, which leaves whatever it multiplies unchanged.
Color Material::color(std::string_view prop) const {
    auto it = colors_.find(prop);
    return it == colors_.end() ? Color{1, 1, 1, 1} : it->second;
}

float Material::get_float(std::string_view prop) const {
    auto it = floats_.find(prop);
    return it == floats_.end() ? 0.0f : it->second;
}

Vec2 Material::texture_offset(std::string_view prop) const {
    auto it = offsets_.find(prop);
    return it == offsets_.end() ? Vec2{0, 0} : it->second;
}

ShadingParams shading_params(const Material& m) {
    ShadingParams p;
    const Color c = m.color("_Color");
    // Alpha is coverage, not light, so it is clamped but not converted from sRGB.
    p.base = Vec4(srgb_to_linear(c), std::clamp(c.a, 0.0f, 1.0f));
    p.metallic = std::clamp(m.get_float("_Metallic"), 0.0f, 1.0f);
    const float gloss = std::clamp(m.get_float("_Glossiness"), 0.0f, 1.0f);
    // Full gloss would give roughness 0, so the floor holds it at 0.045; a gloss of 0.5 gives 0.5
    // here and a coat roughness of 0.3.
    p.roughness = std::max(kMinRoughness, 1 - gloss);
    p.coat = std::clamp(m.get_float("_ClearCoat"), 0.0f, 1.0f);
    // The varnish stays glossier than the paint under it, so even matte paint keeps a soft sheen.
    p.coat_roughness = 0.05f + 0.5f * (1 - gloss);
    // Ask before reading: color() returns white for an absent property, which would make every
    // plain material glow.
    if (m.has_color("_EmissionColor")) {
        // An absent strength means the default, but a stored 0 turns the glow off, and get_float()
        // alone cannot tell the two apart.
        const float strength = m.has_float("_EmissionStrength") ? std::max(0.0f, m.get_float("_EmissionStrength"))
                                                                 : kDefaultEmissionStrength;
        p.emission = srgb_to_linear(m.color("_EmissionColor")) * strength;
    }
    return p;
}

bool reflects_sky_blurred(const ShadingParams& p) {
    return p.roughness >= kMatteRoughness && p.metallic <= 0.25f && p.coat <= 0;
}

void MaterialLibrary::load() {
    // Set before reading, so a missing or bad file is reported once and not read again at each
    // lookup; the library then stays empty.
    loaded_ = true;
    std::string err;
    const nlohmann::json* j = content_.json("materials.json", err);
    if (!j) {
        log_.warning("RENDER: no shared materials: " + err);
        return;
    }
    if (!j->is_object()) {
        log_.error("RENDER: [materials.json] must be an object of materials");
        return;
    }
    for (auto it = j->begin(); it != j->end(); ++it) {
        auto m = std::make_shared<Material>();
        m->name = it.key();
        const auto& d = it.value();
        // Takes the first N numbers and ignores extra ones. It may have written part of OUT when
        // it returns false, so callers drop the material then.
        auto floats = [&](const nlohmann::json& a, float* out, std::size_t n) {
            if (!a.is_array() || a.size() < n) return false;
            for (std::size_t i = 0; i < n; ++i) {
                if (!a[i].is_number()) return false;
                out[i] = a[i].get<float>();
            }
            return true;
        };
        bool ok = d.is_object();
        // The contains() test must come first, because operator[] on a const json is undefined for
        // a missing key. An absent section is no error.
        if (ok && d.contains("colors") && d["colors"].is_object())
            for (auto c = d["colors"].begin(); c != d["colors"].end(); ++c) {
                // Alpha is optional: [1, 0, 0] becomes opaque red.
                float v[4] = {1, 1, 1, 1};
                if (!floats(c.value(), v, 3)) { ok = false; break; }
                if (c.value().size() >= 4 && c.value()[3].is_number()) v[3] = c.value()[3].get<float>();
                m->set_color(c.key(), {v[0], v[1], v[2], v[3]});
            }
        if (ok && d.contains("floats") && d["floats"].is_object())
            for (auto f = d["floats"].begin(); f != d["floats"].end(); ++f) {
                if (!f.value().is_number()) { ok = false; break; }
                m->set_float(f.key(), f.value().get<float>());
            }
        if (ok && d.contains("offsets") && d["offsets"].is_object())
            for (auto o = d["offsets"].begin(); o != d["offsets"].end(); ++o) {
                float v[2];
                if (!floats(o.value(), v, 2)) { ok = false; break; }
                m->set_texture_offset(o.key(), {v[0], v[1]});
            }
        if (ok && d.contains("texture") && d["texture"].is_string()) m->texture = d["texture"].get<std::string>();
        if (!ok) {
            log_.error("RENDER: [materials.json] material '" + it.key() + "' is malformed; left out");
            continue;
        }
        materials_[it.key()] = std::move(m);
    }
}

std::shared_ptr<Material> MaterialLibrary::get(std::string_view name) {
    if (!loaded_) load();
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

bool MaterialLibrary::exists(std::string_view name) { return get(name) != nullptr; }

bool FieldCodec<MaterialRef>::read(const Json& j, MaterialRef& out, LoadContext& ctx) {
    if (!j.is_string()) return ctx.fail("expected a material name (text)");
    auto m = ctx.world.materials().get(j.get<std::string>());
    if (!m) return ctx.fail("no material named '" + j.get<std::string>() + "' in materials.json");
    // OUT is assigned only after the lookup succeeds, so a failed read leaves it as it was.
    out.material = std::move(m);
    return true;
}

}  // namespace rm
