// Body paint and window tint: the sliders drive the shared materials' colour (their alpha stays as
// the material has it, so tinted glass stays see-through) and the store every frame; starting restores the sliders without storing over what is being restored;
// the tint leaves its material and keys alone outside the garage.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/store/settings_store.h"
#include "game/customisation/customm.h"
#include "game/customisation/paint.h"
#include "game/customisation/panel_scene.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

const char* const kMaterials = R"({
  "CarPaint": { "colors": { "_Color": [1, 0.5, 0.25, 0.5] }, "floats": { "_Glossiness": 0.9, "_Metallic": 0.9 } },
  "CarGlass": { "colors": { "_Color": [0.1, 0.2, 0.3, 0.4] }, "floats": { "_Glossiness": 0.8, "_Metallic": 0.7 } }
})";

const char* const kBodyKeys[] = {"RedSlider", "GreenSlider", "BlueSlider", "GlossSlider", "Metalliclider"};
const char* const kTintKeys[] = {"RedSlider1", "GreenSlider1", "BlueSlider1", "GlossSlider1", "Metalliclider1"};

// A slider object; ON_CHANGE is a JSON action list or empty.
std::string slider(const std::string& name, const std::string& tag, float min = 0,
                   const std::string& on_change = "") {
    std::string s = R"({"name": ")" + name + R"(")";
    if (!tag.empty()) s += R"(, "tag": ")" + tag + R"(")";
    s += R"(, "components": [{"type": "Slider", "min_value": )" + std::to_string(min) + R"(, "max_value": 1)";
    if (!on_change.empty()) s += R"(, "on_value_changed": )" + on_change;
    return s + "}]}";
}

struct PaintOptions {
    bool paint_shown = true;      // the paint section as the scene builds it
    bool bind_changes = false;    // sliders call the apply operations when they change
    std::string untagged;         // a body slider whose tag is left off
    float gloss_min = 0;          // the body gloss slider's lower end
};

std::string paint_scene(const PaintOptions& o) {
    const std::string body_apply = R"([{"target": "Panel", "component": "Colorize", "op": "ChangeColor"},
                                       {"target": "Panel", "component": "Colorize", "op": "MetalGloss"}])";
    const std::string tint_apply = R"([{"target": "Panel", "component": "glassColor", "op": "ChangeColor"},
                                       {"target": "Panel", "component": "glassColor", "op": "MetalGloss"}])";
    const std::string b = o.bind_changes ? body_apply : "";
    const std::string t = o.bind_changes ? tint_apply : "";
    auto tag = [&](const std::string& name) { return name == o.untagged ? std::string() : name; };
    PanelScene p;
    p.paint_shown = o.paint_shown;
    p.components_before = R"({"type": "ColorStart", "colorPanel": "Panel/RenkC"},
        {"type": "Colorize", "paintJobMaterial": "CarPaint"},
        {"type": "glassColor", "paintJobMaterial1": "CarGlass", "redSlider1": "Panel/camlarC/R",
         "greenSlider1": "Panel/camlarC/G", "blueSlider1": "Panel/camlarC/B",
         "metalliclider1": "Panel/camlarC/M", "glossSlider1": "Panel/camlarC/S"},)";
    p.paint = slider("R", tag("redSlider"), 0, b) + "," + slider("G", tag("greenSlider"), 0, b) + "," +
              slider("B", tag("blueSlider"), 0, b) + "," + slider("M", tag("metalliclider"), 0, b) + "," +
              slider("S", tag("glossSlider"), o.gloss_min, b);
    p.windows = slider("R", "", 0, t) + "," + slider("G", "", 0, t) + "," + slider("B", "", 0, t) + "," +
                slider("M", "", 0, t) + "," + slider("S", "", 0, t);
    return p.json();
}

class PaintTest : public WorldFixture {
protected:
    void build(const PaintOptions& o = {}) {
        file("materials.json", kMaterials);
        scene("Start", R"({"objects": []})");
        scene("Garage", paint_scene(o));
        scene("Drive", paint_scene(o));
        make_world();
    }
    Material& material(const char* name) { return *world->materials().get(name); }
    Slider& slider_at(const std::string& path) { return *at(path).get_component<Slider>(); }
    void store_values(const char* const (&keys)[5], float first) {
        for (int i = 0; i < 5; ++i) store->set_float(keys[i], first + 0.1f * static_cast<float>(i));
    }
};

void expect_color(const Material& m, float r, float g, float b) {
    const Color c = m.color("_Color");
    EXPECT_FLOAT_EQ(c.r, r) << m.name;
    EXPECT_FLOAT_EQ(c.g, g) << m.name;
    EXPECT_FLOAT_EQ(c.b, b) << m.name;
    // No slider controls alpha: the one in materials.json (kMaterials) stays.
    EXPECT_FLOAT_EQ(c.a, m.name == "CarGlass" ? 0.4f : 0.5f) << m.name << ": the material's own alpha";
}

TEST_F(PaintTest, FirstRunPaintsBlackAndStoresWhatTheSlidersShow) {
    PaintOptions o;
    o.gloss_min = 0.2f;
    build(o);
    load("Garage");
    frames(1);
    for (const char* name : {"CarPaint", "CarGlass"}) {
        expect_color(material(name), 0, 0, 0);
        EXPECT_EQ(material(name).get_float("_Metallic"), 0);
    }
    EXPECT_FLOAT_EQ(material("CarPaint").get_float("_Glossiness"), 0.2f) << "the slider clamps to its range";
    EXPECT_EQ(material("CarGlass").get_float("_Glossiness"), 0);
    for (const char* k : kBodyKeys) EXPECT_FLOAT_EQ(store->get_float(k), std::string(k) == "GlossSlider" ? 0.2f : 0) << k;
    for (const char* k : kTintKeys) {
        EXPECT_TRUE(store->has(k)) << k;
        EXPECT_EQ(store->get_float(k), 0) << k;
    }
}

// Change handlers bound to the apply operations store all five values; restoring one slider must
// not store the others' not-yet-restored values over the stored ones.
TEST_F(PaintTest, RestoringTheSlidersKeepsEveryStoredValue) {
    PaintOptions o;
    o.bind_changes = true;
    build(o);
    store_values(kBodyKeys, 0.3f);
    store_values(kTintKeys, 0.2f);
    load("Garage");
    frames(2);
    const char* body[] = {"R", "G", "B", "S", "M"};
    for (int i = 0; i < 5; ++i) {
        const float want = 0.3f + 0.1f * static_cast<float>(i);
        EXPECT_FLOAT_EQ(store->get_float(kBodyKeys[i]), want) << kBodyKeys[i];
        EXPECT_FLOAT_EQ(slider_at(std::string("Panel/RenkC/") + body[i]).value(), want) << body[i];
        EXPECT_FLOAT_EQ(store->get_float(kTintKeys[i]), want - 0.1f) << kTintKeys[i];
        EXPECT_FLOAT_EQ(slider_at(std::string("Panel/camlarC/") + body[i]).value(), want - 0.1f) << body[i];
    }
    expect_color(material("CarPaint"), 0.3f, 0.4f, 0.5f);
    EXPECT_FLOAT_EQ(material("CarPaint").get_float("_Glossiness"), 0.6f);
    EXPECT_FLOAT_EQ(material("CarPaint").get_float("_Metallic"), 0.7f);
    expect_color(material("CarGlass"), 0.2f, 0.3f, 0.4f);
}

// The panel hides its sections as it starts; ColorStart, starting before the body paint, shows
// the paint section first, so the tagged sliders are found even when the scene builds it hidden.
TEST_F(PaintTest, TaggedSlidersAreFoundThoughThePanelHidesTheirSection) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "paint section built shown" : "paint section built hidden");
        PaintOptions o;
        o.paint_shown = shown;
        build(o);
        store->delete_all();
        load("Garage");
        frames(1);
        EXPECT_FALSE(at("Panel/RenkC").shown()) << "the panel starts with its sections closed";
        EXPECT_FALSE(logged("Colorize: no shown slider"));
        at("Panel").get_component<game::Customm>()->renk();
        slider_at("Panel/RenkC/R").set_value(0.8f);
        slider_at("Panel/RenkC/M").set_value(0.4f);
        frames(1);
        expect_color(material("CarPaint"), 0.8f, 0, 0);
        EXPECT_FLOAT_EQ(material("CarPaint").get_float("_Metallic"), 0.4f);
        EXPECT_FLOAT_EQ(store->get_float("RedSlider"), 0.8f);
        EXPECT_FLOAT_EQ(store->get_float("Metalliclider"), 0.4f);
    }
}

TEST_F(PaintTest, OutsideTheGarageTheTintLeavesWindowsAndKeysAloneWhileThePaintGoesOn) {
    build();
    store_values(kTintKeys, 0.5f);
    store_values(kBodyKeys, 0.1f);
    load("Drive");
    frames(1);
    EXPECT_FLOAT_EQ(slider_at("Panel/camlarC/R").value(), 0.5f) << "the sliders are restored all the same";
    for (const char* s : {"R", "G", "B", "M", "S"}) slider_at(std::string("Panel/camlarC/") + s).set_value(0.95f);
    slider_at("Panel/RenkC/B").set_value(0.9f);
    frames(3);
    const Color glass = material("CarGlass").color("_Color");
    EXPECT_FLOAT_EQ(glass.r, 0.1f);
    EXPECT_FLOAT_EQ(glass.a, 0.4f) << "the window material is as the content made it";
    EXPECT_FLOAT_EQ(material("CarGlass").get_float("_Metallic"), 0.7f);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(store->get_float(kTintKeys[i]), 0.5f + 0.1f * static_cast<float>(i)) << kTintKeys[i];
    expect_color(material("CarPaint"), 0.1f, 0.2f, 0.9f);
    EXPECT_FLOAT_EQ(store->get_float("BlueSlider"), 0.9f);

    // Back in the garage the tint follows its sliders again.
    load("Garage");
    frames(1);
    slider_at("Panel/camlarC/G").set_value(0.25f);
    frames(1);
    expect_color(material("CarGlass"), 0.5f, 0.25f, 0.7f);
    EXPECT_FLOAT_EQ(store->get_float("GreenSlider1"), 0.25f);
}

TEST_F(PaintTest, AMissingTaggedSliderKeepsItsStoredValueAndIsReportedOnce) {
    PaintOptions o;
    o.untagged = "redSlider";
    build(o);
    store_values(kBodyKeys, 0.7f);  // red 0.7
    load("Garage");
    const std::size_t mark = log.line_count();
    frames(1);
    EXPECT_GE(log.find_since(mark, "Colorize: no shown slider tagged 'redSlider'"), 0);
    slider_at("Panel/RenkC/G").set_value(0.1f);
    slider_at("Panel/RenkC/R").set_value(0.0f);  // not the body paint's: it found no red slider
    frames(5);
    expect_color(material("CarPaint"), 0.7f, 0.1f, 0.9f);
    EXPECT_FLOAT_EQ(store->get_float("RedSlider"), 0.7f);
    EXPECT_FLOAT_EQ(store->get_float("GreenSlider"), 0.1f);
    int lines = 0;
    for (const std::string& l : log.lines()) lines += l.find("no shown slider") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace rm::test
