/*
 * Backs the buttons of a pause panel. describe() publishes the fields and operations under string
 * names, and on_start() finds the sound object, writes the captions and sets the switch colours.
 * The two sound operations change bgSes and then call light_sound_buttons(), which reads the
 * object back, so the lit button follows the object's state rather than the last button pressed.
 */
#include "game/menus/pause.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"
#include "game/shell/language.h"

namespace rm::game {

void Pause::describe(TypeBuilder<Pause>& t) {
    t.field("pauseKapat", &Pause::pauseKapat);
    // May be left out of a scene, since on_start() replaces it whatever it holds.
    t.field("bgSes", &Pause::bgSes).optional();
    t.field("dilDeger", &Pause::dilDeger);
    t.field("kontrolsess", &Pause::kontrolsess);
    t.field("tekrarr", &Pause::tekrarr);
    t.field("menugit", &Pause::menugit);
    t.field("resume", &Pause::resume);
    t.field("soundOnButton", &Pause::soundOnButton).optional();
    t.field("soundOffButton", &Pause::soundOffButton).optional();
    t.op("devamEt", &Pause::devamEt);
    t.op("tekrarla", &Pause::tekrarla);
    t.op("AnaMenu", &Pause::AnaMenu);
    t.op("bgSesAc", &Pause::bgSesAc);
    t.op("bgSesKapat", &Pause::bgSesKapat);
}

void Pause::on_start() {
    // Whatever the scene configured, the switch acts on the scene's tagged sound object.
    bgSes = ObjectRef(world().find_by_tag("Audio"));
    // Read only here, so a language stored later does not relabel a panel that is already running.
    dilDeger = read_language_value(world().store());
    apply_texts(dilDeger, {
        {kontrolsess.get(), "Musiksteuerung", "sound control", "Ses Kontrol"},
        {tekrarr.get(), "Nochmal spielen", "Restart", "Tekrar Oyna"},
        {menugit.get(), "Hauptmenü", "Main Menu", "Ana Menü"},
        {resume.get(), "Weitermachen", "Resume", "Devam Et"},
    });
    light_sound_buttons();
}

void Pause::light_sound_buttons() {
    constexpr Color kInForce{0.184f, 0.639f, 0.353f, 1};
    constexpr Color kOther{0.353f, 0.373f, 0.420f, 1};
    // With no object tagged "Audio" the sound counts as off, and the OFF button is the one lit.
    const SceneObject* s = bgSes.get();
    const bool on = s && s->shown_self();
    if (Image* b = soundOnButton.get()) b->color = on ? kInForce : kOther;
    if (Image* b = soundOffButton.get()) b->color = on ? kOther : kInForce;
}

void Pause::devamEt() {
    if (SceneObject* panel = pauseKapat.get()) panel->set_shown(false);
}

// Goes by the active scene's build index, so the same button restarts whichever scene it sits in.
void Pause::tekrarla() { world().load_scene(world().active_scene().build_index); }

void Pause::AnaMenu() { world().load_scene("Scene selection"); }

// Not stored: the next load builds the sound object as the scene has it.
void Pause::bgSesAc() {
    if (SceneObject* s = bgSes.get()) s->set_shown(true);
    light_sound_buttons();
}

void Pause::bgSesKapat() {
    if (SceneObject* s = bgSes.get()) s->set_shown(false);
    light_sound_buttons();
}

}  // namespace rm::game
