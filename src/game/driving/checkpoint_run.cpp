#include "game/driving/checkpoint_run.h"

#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"
#include "game/shell/language.h"

namespace rm::game {

std::string countdown_number(float seconds) {
    const double x = seconds;
    double r = std::round(x);  // halves away from zero ...
    if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);  // ... except at a half
    const long long whole = static_cast<long long>(r);  // -0.0 becomes 0
    return std::to_string(whole);
}

// ---- sayac ---------------------------------------------------------------------------------

void sayac::describe(TypeBuilder<sayac>& t) {
    t.field("timeLeft", &sayac::timeLeft);
    t.field("text", &sayac::text);
    t.field("bitti", &sayac::bitti);
    t.field("bamban", &sayac::bamban);
    t.op("ekleLan", &sayac::ekleLan);
    t.op("Restartla", &sayac::Restartla);
    t.op("MenuGit", &sayac::MenuGit);
}

void sayac::on_start() {
    if (SceneObject* panel = bitti.get()) panel->set_shown(false);
    timeLeft = kStartSeconds;
}

void sayac::on_frame() {
    timeLeft -= world().time().frame_s;
    // Written before the test, so the frame of the time-up shows "  0".
    if (Label* l = text.get()) l->set_text("  " + countdown_number(timeLeft));
    // Exactly zero is still in time; only a step below it ends the run. While the game stays
    // frozen the frame time is 0 and this does not repeat; a resumed clock runs out again.
    if (timeLeft < 0) timeUp();
}

void sayac::timeUp() {
    timeLeft = 0;
    world().set_time_scale(0);
    if (SceneObject* panel = bitti.get()) panel->set_shown(true);
    AudioSourcesAllDisabled();
    if (SoundSource* src = bamban.get()) {
        if (SoundSource* alarm = src->object().get_component<SoundSource>()) {
            alarm->set_enabled(true);
            alarm->play();
        }
    }
}

void sayac::AudioSourcesAllDisabled() {
    // Every sounding object of every loaded scene, the music that lives across loads included.
    for (SoundSource* s : world().find_all<SoundSource>()) s->set_enabled(false);
}

void sayac::ekleLan() {
    timeLeft = kCheckpointSeconds;
    if (Label* l = text.get()) l->set_text("Time Left:" + countdown_number(kCheckpointSeconds));
}

void sayac::on_trigger_enter(const Contact& c) {
    if (c.other_tag != "Player") return;
    timeLeft = kOwnVolumeSeconds;
    world().log().info("sayac: " + (text.get() ? text->object().path() : std::string("(no label)")));
}

void sayac::Restartla() {
    world().load_scene(world().active_scene().build_index);
    world().log().info("Restart");
}

void sayac::MenuGit() {
    world().load_scene("Scene selection");
    world().log().info("Menu");
}

// ---- CheckPoint ----------------------------------------------------------------------------

void CheckPoint::describe(TypeBuilder<CheckPoint>& t) { t.field("sayac", &CheckPoint::sayac).optional(); }

void CheckPoint::on_start() { sayac = ObjectRef(world().find_by_tag("sayac")); }

void CheckPoint::on_trigger_enter(const Contact& c) {
    if (c.other_tag != "Player") return;
    SceneObject* counter = sayac.get();
    if (!counter) return;  // a scene without a countdown: checkpoints do nothing
    if (auto* countdown = counter->get_component<game::sayac>()) countdown->ekleLan();
}

// ---- fin -----------------------------------------------------------------------------------

void fin::describe(TypeBuilder<fin>& t) { t.field("finiss", &fin::finiss); }

void fin::on_start() {
    if (SceneObject* panel = finiss.get()) panel->set_shown(false);
}

void fin::on_trigger_enter(const Contact& c) {
    if (c.other_tag != "Player") return;
    // The countdown and the time scale are left alone: a finished run keeps counting down.
    if (SceneObject* panel = finiss.get()) panel->set_shown(true);
    world().log().info("geldi");
}

// ---- checkPointDil -------------------------------------------------------------------------

void checkPointDil::describe(TypeBuilder<checkPointDil>& t) {
    t.field("dilDeger", &checkPointDil::dilDeger);
    t.field("kazandin", &checkPointDil::kazandin);
    t.field("odul", &checkPointDil::odul);
    t.field("tekrar1", &checkPointDil::tekrar1);
    t.field("tekrar2", &checkPointDil::tekrar2);
    t.field("menu1", &checkPointDil::menu1);
    t.field("menu2", &checkPointDil::menu2);
    t.field("olamaz", &checkPointDil::olamaz);
}

void checkPointDil::on_start() {
    dilDeger = read_language_value(world().store());
    apply_texts(dilDeger, {
        {kazandin.get(), "Sie gewinnen", "You Win", "Kazandın"},
        {tekrar1.get(), "Nochmal spielen", "Restrart", "Tekrar Oyna"},
        {tekrar2.get(), "Nochmal spielen", "Restrart", "Tekrar Oyna"},
        {menu1.get(), "Zuhause", "Main Menu", "Ana Menü"},
        {menu2.get(), "Zuhause", "Main Menu", "Ana Menü"},
        {olamaz.get(), "Kann Nicht", "Can't be done!", "Olamaz Süren Bitti!"},
    });
}

}  // namespace rm::game
