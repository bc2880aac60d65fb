/*
 * Keeps the body and window materials in step with five channels each (red, green, blue, gloss,
 * metallic) and carries their values from scene to scene through the settings store. On start each
 * paint component reads its five stored values and then places its sliders with restore; after
 * that its frame step applies the channels to the material and writes them back. The start has to
 * come first, or the first frame would store over the saved values. Body paint does this in every
 * scene, window tint only in the garage. A small third component shows the colour panel.
 */
#include "game/customisation/paint.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"

namespace rm::game {

namespace {

constexpr int kGarageIndex = 1;

// Sets the slider without running its change handlers: a handler bound to an apply operation
// would store the other sliders' values over the ones not yet restored.
void restore(PaintChannel& channel, float stored) {
    // Set first so that a channel without a slider still carries the stored value. With a slider,
    // last is read back, so it matches what the slider really holds after taking the value.
    channel.last = stored;
    if (Slider* s = channel.slider->get()) {
        s->set_value_without_notify(stored);
        channel.last = s->value();
    }
}

// The colour only: the material's own alpha stays, so tinted windows stay see-through.
void apply_color(Material& m, PaintChannel& r, PaintChannel& g, PaintChannel& b) {
    m.set_color("_Color", Color{r.value(), g.value(), b.value(), m.color("_Color").a});
}

// Shared by body and windows; both materials take their smoothness and metal look from the same
// two properties.
void apply_levels(Material& m, PaintChannel& gloss, PaintChannel& metallic) {
    m.set_float("_Glossiness", gloss.value());
    m.set_float("_Metallic", metallic.value());
}

}  // namespace

// ---- body paint ----------------------------------------------------------------------------

void Colorize::describe(TypeBuilder<Colorize>& t) {
    t.field("paintJobMaterial", &Colorize::paintJobMaterial);
    t.field("redSlider", &Colorize::redSlider).optional();
    t.field("greenSlider", &Colorize::greenSlider).optional();
    t.field("blueSlider", &Colorize::blueSlider).optional();
    t.field("metalliclider", &Colorize::metalliclider).optional();
    t.field("glossSlider", &Colorize::glossSlider).optional();
    t.op("ChangeColor", &Colorize::ChangeColor);
    t.op("MetalGloss", &Colorize::MetalGloss);
}

void Colorize::on_start() {
    struct Tagged {
        const char* tag;
        Ref<Slider>* field;
    };
    // The sliders are looked up by tag when the component starts. One that is found replaces
    // whatever the scene put in the field; otherwise the field stays as it was.
    const Tagged tagged[] = {{"redSlider", &redSlider},
                             {"greenSlider", &greenSlider},
                             {"blueSlider", &blueSlider},
                             {"metalliclider", &metalliclider},
                             {"glossSlider", &glossSlider}};
    for (const Tagged& t : tagged) {
        SceneObject* o = world().find_by_tag(t.tag);
        Slider* s = o ? o->get_component<Slider>() : nullptr;
        if (s) {
            *t.field = Ref<Slider>(s);
        } else {
            world().log().warning(std::string("Colorize: no shown slider tagged '") + t.tag +
                                  "'; that channel keeps its stored value");
        }
    }

    // All five are read before any slider moves, so nothing can store over a value still unread.
    const SettingsStore& store = world().store();
    const float red = store.get_float("RedSlider");
    const float green = store.get_float("GreenSlider");
    const float blue = store.get_float("BlueSlider");
    const float gloss = store.get_float("GlossSlider");
    const float metallic = store.get_float("Metalliclider");
    restore(red_, red);
    restore(green_, green);
    restore(blue_, blue);
    restore(gloss_, gloss);
    restore(metallic_, metallic);
}

// Applying every frame means a moved slider takes effect even if no change handler is bound to it.
void Colorize::on_frame() {
    ChangeColor();
    MetalGloss();
}

// The material comes first, then the store. Without a material the colour step is skipped, but the
// channels' last values are still stored, so the saved paint survives.
void Colorize::ChangeColor() {
    if (Material* m = paintJobMaterial.material.get()) apply_color(*m, red_, green_, blue_);
    SettingsStore& store = world().store();
    store.set_float("RedSlider", red_.last);
    store.set_float("GreenSlider", green_.last);
    store.set_float("BlueSlider", blue_.last);
}

// Works as ChangeColor does, for the other two channels. The two operations write separate keys,
// so running one leaves the other's stored values alone.
void Colorize::MetalGloss() {
    if (Material* m = paintJobMaterial.material.get()) apply_levels(*m, gloss_, metallic_);
    SettingsStore& store = world().store();
    store.set_float("GlossSlider", gloss_.last);
    store.set_float("Metalliclider", metallic_.last);
}

// ---- window tint ---------------------------------------------------------------------------

void glassColor::describe(TypeBuilder<glassColor>& t) {
    t.field("paintJobMaterial1", &glassColor::paintJobMaterial1);
    t.field("redSlider1", &glassColor::redSlider1);
    t.field("greenSlider1", &glassColor::greenSlider1);
    t.field("blueSlider1", &glassColor::blueSlider1);
    t.field("metalliclider1", &glassColor::metalliclider1);
    t.field("glossSlider1", &glassColor::glossSlider1);
    t.op("ChangeColor", &glassColor::ChangeColor);
    t.op("MetalGloss", &glassColor::MetalGloss);
}

// Unlike the body paint, this uses the sliders set in the scene and looks up no tags. Its keys end
// in 1, which keeps the window tint apart from the body colour.
void glassColor::on_start() {
    const SettingsStore& store = world().store();
    const float red = store.get_float("RedSlider1");
    const float green = store.get_float("GreenSlider1");
    const float blue = store.get_float("BlueSlider1");
    const float gloss = store.get_float("GlossSlider1");
    const float metallic = store.get_float("Metalliclider1");
    restore(red_, red);
    restore(green_, green);
    restore(blue_, blue);
    restore(gloss_, gloss);
    restore(metallic_, metallic);
}

// Outside the garage neither the material nor the store is touched from here, so the saved tint
// stays as the garage last left it.
void glassColor::on_frame() {
    if (world().active_scene().build_index != kGarageIndex) return;
    ChangeColor();
    MetalGloss();
    SettingsStore& store = world().store();
    // Storing happens here and not in the two operations, so calling ChangeColor or MetalGloss
    // from a scene event changes the material only.
    store.set_float("RedSlider1", red_.value());
    store.set_float("GreenSlider1", green_.value());
    store.set_float("BlueSlider1", blue_.value());
    store.set_float("GlossSlider1", gloss_.value());
    store.set_float("Metalliclider1", metallic_.value());
}

// With channel values 0.2, 0.4 and 0.6 on glass whose alpha is 0.3, the colour becomes (0.2, 0.4,
// 0.6, 0.3).
void glassColor::ChangeColor() {
    if (Material* m = paintJobMaterial1.material.get()) apply_color(*m, red_, green_, blue_);
}

void glassColor::MetalGloss() {
    if (Material* m = paintJobMaterial1.material.get()) apply_levels(*m, gloss_, metallic_);
}

// ---- colour panel --------------------------------------------------------------------------

void ColorStart::describe(TypeBuilder<ColorStart>& t) { t.field("colorPanel", &ColorStart::colorPanel); }

// Runs once per start, so a panel hidden later stays hidden as far as this component goes; an
// empty reference is skipped.
void ColorStart::on_start() {
    if (SceneObject* panel = colorPanel.get()) panel->set_shown(true);
}

}  // namespace rm::game
