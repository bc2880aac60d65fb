/*
 * Passes one string between the settings store, the input field and up to two 3D texts, under the
 * key "Plate_Text". The start only reads the store; typing writes it and leaves PlateTextValue as
 * the start set it. The light switch meets the plate component only through its list of lights.
 */
#include "game/customisation/plate.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"

namespace rm::game {

// ---- plate ---------------------------------------------------------------------------------

void Plaka::describe(TypeBuilder<Plaka>& t) {
    t.field("PlateText", &Plaka::PlateText);
    t.field("PlateTextFront", &Plaka::PlateTextFront).optional();
    t.field("PlateTextValue", &Plaka::PlateTextValue);
    t.field("lights", &Plaka::lights);
    t.field("PlateTextText", &Plaka::PlateTextText);
    t.op("PlakaName", &Plaka::PlakaName);
}

void Plaka::on_start() {
    PlateTextValue = world().store().get_text("Plate_Text");
    world().log().info("yazdi :" + PlateTextValue);
    if (Text3D* plate = PlateText.get()) plate->text = PlateTextValue;
    if (Text3D* front = PlateTextFront.get()) front->text = PlateTextValue;
}

void Plaka::PlakaName(const std::string& /*text*/) {
    Text3D* plate = PlateText.get();
    TextInput* field = PlateTextText.get();
    // Without the rear text or the field nothing changes, not even the store; a missing front text
    // is simply skipped.
    if (!plate || !field) return;
    plate->text = field->text();
    if (Text3D* front = PlateTextFront.get()) front->text = plate->text;
    world().store().set_text("Plate_Text", plate->text);
}

// ---- lights --------------------------------------------------------------------------------

void onIsik::describe(TypeBuilder<onIsik>& t) {
    t.op("Ac", &onIsik::Ac);
    t.op("Kapa", &onIsik::Kapa);
}

void onIsik::switch_lights(bool on) {
    Plaka* found = world().find_first<Plaka>();
    // Assigned before the check, so that a press that finds no plate also replaces the earlier
    // reference.
    plaka = Ref<Plaka>(found);
    if (!found) {
        world().log().warning("onIsik: no plate component in the scene; no lights to switch");
        return;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        // The size is tested before the element is read: with one light listed, element 0 switches
        // and element 1 is logged and skipped.
        SceneObject* light = i < found->lights.size() ? found->lights[i].get() : nullptr;
        if (!light) {
            world().log().warning("onIsik: the plate component on '" + found->object().path() + "' has no light " +
                                  std::to_string(i) + "; skipped");
            continue;
        }
        light->set_shown(on);
    }
}

}  // namespace rm::game
