#include "game/customisation/customisation_types.h"

#include <string>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scenario/scenario.h"
#include "engine/scene/type_registry.h"
#include "game/customisation/customm.h"
#include "game/customisation/paint.h"
#include "game/customisation/plate.h"
#include "game/customisation/variants.h"
#include "game/garage/camera_rotate.h"

namespace rm::game {

void register_customisation_types(TypeRegistry& types) {
    types.add<Customm>("Customm");
    types.add<ColorStart>("ColorStart");
    types.add<Colorize>("Colorize");
    types.add<glassColor>("glassColor");
    types.add<JantDeistir>("JantDeistir");
    types.add<SpoilerDeis>("SpoilerDeis");
    types.add<Plaka>("Plaka");
    types.add<onIsik>("onIsik");
}

}  // namespace rm::game

namespace rm::game {

namespace {

// Compares a material property with the values of a check line from word FIRST on: one value is a
// float property, two a texture offset, three or four a colour (three leave alpha unchecked).
bool material_matches(const Material& m, const std::string& prop, const std::vector<std::string>& words,
                      std::size_t first, std::string& error) {
    const std::size_t n = words.size() - first;
    auto check = [&](const char* part, float found, const std::string& expected) {
        std::string why;
        if (ScenarioRunner::float_matches(expected, found, why)) return true;
        error = "material '" + m.name + "' " + prop + part + ": " + why;
        return false;
    };
    if (n == 1) return check("", m.get_float(prop), words[first]);
    if (n == 2) {
        const Vec2 o = m.texture_offset(prop);
        return check(" x", o.x, words[first]) && check(" y", o.y, words[first + 1]);
    }
    if (n == 3 || n == 4) {
        if (!m.has_color(prop)) {
            error = "material '" + m.name + "' has no colour " + prop;
            return false;
        }
        const Color c = m.color(prop);
        if (!check(" red", c.r, words[first]) || !check(" green", c.g, words[first + 1]) ||
            !check(" blue", c.b, words[first + 2]))
            return false;
        return n == 3 || check(" alpha", c.a, words[first + 3]);
    }
    error = "give one value (a float), two (an offset), or three or four (a colour)";
    return false;
}

// expect material NAME PROPERTY V...: a shared material of content/materials.json.
bool expect_material(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() < 5) {
        error = "usage: expect material NAME PROPERTY V [V V [V]]";
        return false;
    }
    auto m = runner.world().materials().get(w[2]);
    if (!m) {
        error = "no material named '" + w[2] + "'";
        return false;
    }
    return material_matches(*m, w[3], w, 4, error);
}

// expect drawn PATH PROPERTY V...: the material the renderer at PATH draws with (its own copy if it
// has one, else the shared one), so a check on a car part sees what the player sees.
bool expect_drawn(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() < 5) {
        error = "usage: expect drawn PATH PROPERTY V [V V [V]]";
        return false;
    }
    SceneObject* o = runner.object_at(w[2], error);
    if (!o) return false;
    auto* r = o->get_component<MeshRenderer>();
    if (!r || !r->material_in_use()) {
        error = "'" + w[2] + "' draws with no material";
        return false;
    }
    return material_matches(*r->material_in_use(), w[3], w, 4, error);
}

// expect orbit SPEED SENSITIVITY: the camera orbit that the customisation panel stops and resumes
// (the object tagged "CameraRotate").
bool expect_orbit(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() != 4) {
        error = "usage: expect orbit SPEED SENSITIVITY";
        return false;
    }
    SceneObject* o = runner.world().find_by_tag("CameraRotate");
    auto* orbit = o ? o->get_component<CameraRotate>() : nullptr;
    if (!orbit) {
        error = "no shown object tagged 'CameraRotate' with a camera orbit";
        return false;
    }
    std::string why;
    if (!ScenarioRunner::float_matches(w[2], orbit->speed, why)) {
        error = "orbit speed: " + why;
        return false;
    }
    if (!ScenarioRunner::float_matches(w[3], orbit->sensitivity, why)) {
        error = "orbit sensitivity: " + why;
        return false;
    }
    return true;
}

}  // namespace

void add_customisation_scenario_commands(ScenarioRunner& runner) {
    runner.add_command("expect material", expect_material);
    runner.add_command("expect drawn", expect_drawn);
    runner.add_command("expect orbit", expect_orbit);
}

}  // namespace rm::game
