#include "game/extras/touch_scheme.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"

namespace rm::game {

namespace {

bool wheel_chosen(const SettingsStore& store) { return store.get_int(kTouchSteeringKey) == 1; }

void show(const ObjectRef& ref, bool on) {
    if (SceneObject* o = ref.get(); o && o->shown_self() != on) o->set_shown(on);
}

}  // namespace

void TouchSchemeOption::describe(TypeBuilder<TouchSchemeOption>& t) {
    t.field("text", &TouchSchemeOption::text);
    t.op("Toggle", &TouchSchemeOption::Toggle);
}

void TouchSchemeOption::on_start() {
    SettingsStore& store = world().store();
    if (!store.has(kTouchSteeringKey)) store.set_int(kTouchSteeringKey, 0);
    relabel();
}

void TouchSchemeOption::on_frame() {
    if (read_language_value(world().store()) != shown_language_) relabel();
}

void TouchSchemeOption::Toggle() {
    SettingsStore& store = world().store();
    store.set_int(kTouchSteeringKey, wheel_chosen(store) ? 0 : 1);
    relabel();
}

void TouchSchemeOption::relabel() {
    Label* l = text.get();
    if (!l) return;
    const SettingsStore& store = world().store();
    float lang = read_language_value(store);
    shown_language_ = lang;
    if (language_of(lang) == Language::none) lang = 2;  // the scene's own texts are English
    l->set_text(std::string(wheel_chosen(store) ? text_in(lang, "Touch: Lenkrad", "Touch: Wheel", "Dokunma: Direksiyon")
                                                : text_in(lang, "Touch: Tasten", "Touch: Buttons", "Dokunma: Düğmeler")));
}

void TouchScheme::describe(TypeBuilder<TouchScheme>& t) {
    t.field("leftButton", &TouchScheme::leftButton);
    t.field("rightButton", &TouchScheme::rightButton);
    t.field("wheel", &TouchScheme::wheel);
}

void TouchScheme::on_frame() {
    const bool w = wheel_chosen(world().store());
    show(leftButton, !w);
    show(rightButton, !w);
    show(wheel, w);
}

}  // namespace rm::game
