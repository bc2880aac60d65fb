/*
 * Turns a stored number into which parts of a car are shown. A button only records its number in
 * the member and the store; the parts themselves change in a later frame step in the garage, or at
 * the next start, which reads the store again.
 */
#include "game/customisation/variants.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"

namespace rm::game {

namespace {

// Must match the garage scene's build index: in a scene with another index both frame steps return
// before they touch a part.
constexpr int kGarageIndex = 1;

// A reference that resolves to nothing is skipped, so a car may lack some of the parts.
void set_shown(const ObjectRef& ref, bool shown) {
    if (SceneObject* o = ref.get()) o->set_shown(shown);
}

}  // namespace

// ---- rims ----------------------------------------------------------------------------------

void JantDeistir::describe(TypeBuilder<JantDeistir>& t) {
    t.field("jant0", &JantDeistir::jant0);
    t.field("jant1", &JantDeistir::jant1);
    t.field("jant2", &JantDeistir::jant2);
    t.field("jant3", &JantDeistir::jant3);
    t.field("jant4", &JantDeistir::jant4);
    t.field("jant5", &JantDeistir::jant5);
    t.op("Butn0", &JantDeistir::Butn0);
    t.op("Butn1", &JantDeistir::Butn1);
    t.op("Butn2", &JantDeistir::Butn2);
    t.op("Butn3", &JantDeistir::Butn3);
    t.op("Butn4", &JantDeistir::Butn4);
    t.op("Butn5", &JantDeistir::Butn5);
}

void JantDeistir::on_start() {
    jant = world().store().get_float("jant");
    apply(jant);
}

void JantDeistir::on_frame() {
    if (world().active_scene().build_index != kGarageIndex) return;
    apply(jant);
    // The member wins over the store here: a "jant" value written by other code during the garage
    // is overwritten in the next frame.
    world().store().set_float("jant", jant);
}

void JantDeistir::choose(int variant) {
    // Small whole numbers are exact in a float, so the equality test in apply holds: button 3
    // stores 3.0, which matches only i = 3.
    jant = static_cast<float>(variant);
    world().store().set_float("jant", jant);
}

void JantDeistir::apply(float value) {
    // The position in this array is the variant number, so the order matters. An object listed
    // twice follows the later list: in jant1 and jant4 with value 1, it is shown at i = 1 and
    // hidden again at i = 4.
    const std::vector<ObjectRef>* lists[] = {&jant0, &jant1, &jant2, &jant3, &jant4, &jant5};
    for (int i = 0; i < 6; ++i) {
        // Exact equality: 2.5 or 6 is no variant, and every rim set goes.
        const bool shown = value == static_cast<float>(i);
        for (const ObjectRef& part : *lists[i]) set_shown(part, shown);
    }
}

// ---- spoilers ------------------------------------------------------------------------------

void SpoilerDeis::describe(TypeBuilder<SpoilerDeis>& t) {
    t.field("spoiler0", &SpoilerDeis::spoiler0);
    t.field("spoiler1", &SpoilerDeis::spoiler1);
    t.field("spoiler2", &SpoilerDeis::spoiler2);
    t.field("spoiler3", &SpoilerDeis::spoiler3);
    t.field("spoiler4", &SpoilerDeis::spoiler4);
    t.field("spoiler5", &SpoilerDeis::spoiler5);
    t.field("spoiler6", &SpoilerDeis::spoiler6);
    t.field("spoiler7", &SpoilerDeis::spoiler7);
    t.op("Butn0", &SpoilerDeis::Butn0);
    t.op("Butn1", &SpoilerDeis::Butn1);
    t.op("Butn2", &SpoilerDeis::Butn2);
    t.op("Butn3", &SpoilerDeis::Butn3);
    t.op("Butn4", &SpoilerDeis::Butn4);
    t.op("Butn5", &SpoilerDeis::Butn5);
    t.op("Butn6", &SpoilerDeis::Butn6);
    t.op("Butn7", &SpoilerDeis::Butn7);
}

void SpoilerDeis::on_start() {
    spoiler = world().store().get_float("Spoiler");
    apply(spoiler);
}

void SpoilerDeis::on_frame() {
    if (world().active_scene().build_index != kGarageIndex) return;
    apply(spoiler);
}

void SpoilerDeis::choose(int variant) {
    spoiler = static_cast<float>(variant);
    world().store().set_float("Spoiler", spoiler);
}

void SpoilerDeis::apply(float value) {
    const ObjectRef* models[] = {&spoiler0, &spoiler1, &spoiler2, &spoiler3,
                                 &spoiler4, &spoiler5, &spoiler6, &spoiler7};
    // Starts at -1 to keep an unknown value apart from 0, which is a real choice and hides all
    // eight.
    int chosen = -1;  // 0: none of them
    for (int k = 0; k < 8; ++k)
        if (value == static_cast<float>(k)) chosen = k;
    // A value that names no spoiler leaves the car as it is.
    if (chosen < 0) return;
    // With chosen = 3 only models[3] is shown; with chosen = 0 the first test fails for every i,
    // so spoiler0 is hidden too.
    for (int i = 0; i < 8; ++i) set_shown(*models[i], chosen != 0 && i == chosen);
}

}  // namespace rm::game
