#include "game/customisation/customm.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "game/garage/camera_rotate.h"
#include "game/shell/language.h"

namespace rm::game {

namespace {

constexpr int kGarageIndex = 1;
// The orbit the garage runs with while no slider section is open.
constexpr float kOrbitSpeed = 0.5f;
constexpr float kOrbitSensitivity = 0.5f;

void set_shown(const ObjectRef& ref, bool shown) {
    if (SceneObject* o = ref.get()) o->set_shown(shown);
}

void set_shown(const Ref<Button>& button, bool shown) {
    if (Button* b = button.get()) b->object().set_shown(shown);
}

}  // namespace

void Customm::describe(TypeBuilder<Customm>& t) {
    t.field("jant", &Customm::jant);
    t.field("spoiler", &Customm::spoiler);
    t.field("Renk", &Customm::Renk);
    t.field("camlar", &Customm::camlar);
    t.field("duman", &Customm::duman);
    t.field("plaka", &Customm::plaka);
    t.field("kapat", &Customm::kapat);
    t.field("JantC", &Customm::JantC);
    t.field("spoilerC", &Customm::spoilerC);
    t.field("RenkC", &Customm::RenkC);
    t.field("dumanC", &Customm::dumanC);
    t.field("plakaC", &Customm::plakaC);
    t.field("camlarC", &Customm::camlarC);
    t.field("jantt", &Customm::jantt);
    t.field("spoilerr", &Customm::spoilerr);
    t.field("renkk", &Customm::renkk);

    t.op("Jant", &Customm::Jant);
    t.op("Spoiler", &Customm::Spoiler);
    t.op("renk", &Customm::renk);
    t.op("Duman", &Customm::Duman);
    t.op("Plaka", &Customm::Plaka);
    t.op("Camlar", &Customm::Camlar);
    t.op("Kapat", &Customm::Kapat);
}

void Customm::on_start() {
    dilDeger = read_language_value(world().store());

    SceneObject* orbit = world().find_by_tag("CameraRotate");
    CameraRotate = ObjectRef(orbit);
    if (!orbit) {
        // Every driving scene meets this: the panel rides along with the car, the orbit does not.
        world().log().info("Customm: no object tagged 'CameraRotate' in this scene; the camera orbit is left alone");
        orbit_missing_logged_ = true;
    }

    show_only(nullptr);
    set_shown(kapat, false);

    apply_texts(dilDeger, {
                              {jantt.get(), "Felge", "Wheel", "Jant"},
                              {spoilerr.get(), "Spoiler", "Spoiler", "Spoiler"},
                              {renkk.get(), "Farbe", "Color", "Renk"},
                          });
}

void Customm::on_frame() {
    if (world().active_scene().build_index == kGarageIndex) return;
    // Repeated every frame, so nothing that shows a part of the panel outside the garage lasts.
    show_only(nullptr);
    set_shown(kapat, false);
    set_shown(jant, false);
    set_shown(spoiler, false);
    set_shown(Renk, false);
    set_shown(camlar, false);
    set_shown(duman, false);
    set_shown(plaka, false);
}

void Customm::show_only(const ObjectRef* section) {
    for (const ObjectRef* panel : {&JantC, &spoilerC, &RenkC, &dumanC, &camlarC, &plakaC})
        set_shown(*panel, panel == section);
}

void Customm::set_orbit(float speed, float sensitivity) {
    SceneObject* orbit = CameraRotate.get();
    auto* rotate = orbit ? orbit->get_component<rm::game::CameraRotate>() : nullptr;
    if (!rotate) {
        if (!orbit_missing_logged_)
            world().log().warning("Customm: the camera orbit is gone (no 'CameraRotate' object with its component); left alone");
        orbit_missing_logged_ = true;
        return;
    }
    rotate->speed = speed;
    rotate->sensitivity = sensitivity;
}

void Customm::Jant() {
    show_only(&JantC);
    set_shown(kapat, true);
}

void Customm::Spoiler() {
    show_only(&spoilerC);
    set_shown(kapat, true);
}

void Customm::renk() {
    show_only(&RenkC);
    set_shown(kapat, true);
    set_orbit(0, 0);
    holds_orbit_ = true;
}

void Customm::Duman() {
    show_only(&dumanC);
    set_shown(kapat, true);
    set_orbit(0, 0);
    holds_orbit_ = true;
}

void Customm::Plaka() {
    show_only(&plakaC);
    set_shown(kapat, true);
}

void Customm::Camlar() {
    show_only(&camlarC);
    set_shown(kapat, true);
    set_orbit(0, 0);
    holds_orbit_ = true;
}

void Customm::Kapat() {
    show_only(nullptr);
    set_shown(kapat, false);
    set_orbit(kOrbitSpeed, kOrbitSensitivity);
    holds_orbit_ = false;
}

// Browsing the garage replaces the shown car, and this panel with it, while a section may still
// hold the orbit stopped; the next car's panel starts closed, with no Close to press. So a panel
// that goes away holding the orbit hands it back as its Close would. Leaving the garage takes the
// orbit along, which the handle notices.
void Customm::on_destroy() {
    if (!holds_orbit_) return;
    holds_orbit_ = false;
    SceneObject* orbit = CameraRotate.get();
    if (auto* rotate = orbit ? orbit->get_component<rm::game::CameraRotate>() : nullptr) {
        rotate->speed = kOrbitSpeed;
        rotate->sensitivity = kOrbitSensitivity;
    }
}

}  // namespace rm::game
