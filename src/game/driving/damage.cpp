#include "game/driving/damage.h"

#include <cmath>
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/extras/vibration.h"
#include "game/menus/credits.h"

namespace rm::game {

namespace {
void show(const ObjectRef& r, bool on) {
    if (SceneObject* o = r.get()) o->set_shown(on);
}
}  // namespace

std::string elapsed_number(float seconds) {
    return std::to_string(static_cast<long long>(std::floor(static_cast<double>(seconds) + 0.5)));
}

void Damage::describe(TypeBuilder<Damage>& t) {
    t.field("Bar", &Damage::Bar);
    t.field("cani", &Damage::cani);
    t.field("credit", &Damage::credit);
    t.field("karaDuman", &Damage::karaDuman);
    t.field("patlama", &Damage::patlama);
    t.field("coinsTaken", &Damage::coinsTaken);
    t.field("tekerler", &Damage::tekerler);
    t.field("damageSon", &Damage::damageSon);
    t.field("zamanSimge", &Damage::zamanSimge);
    t.field("bgSy", &Damage::bgSy);
    t.field("puanVer10", &Damage::puanVer10);
    t.field("puanVer15", &Damage::puanVer15);
    t.field("puanVer20", &Damage::puanVer20);
    t.field("puanVer25", &Damage::puanVer25);
    t.field("startText", &Damage::startText);
    t.field("timeLeft", &Damage::timeLeft);
}

void Damage::on_start() {
    // A drive that ended frozen (a time-up, a wreck) must not leave the next one frozen.
    world().set_time_scale(1);
    for (const ObjectRef* r : {&puanVer10, &puanVer15, &puanVer20, &puanVer25, &damageSon, &karaDuman, &patlama})
        show(*r, false);
    cani = 1;
    if (world().active_scene().build_index == kTimedScene) return;
    if (Image* bar = Bar.get()) bar->object().set_shown(false);
    show(bgSy, false);
    if (Label* l = startText.get()) l->object().set_shown(false);
    show(zamanSimge, false);
    show(puanVer10, false);
}

void Damage::on_trigger_enter(const Contact& c) {
    if (c.other_tag != "police") return;
    cani -= kHitDamage;  // single precision: the tenth hit lands just below 0.5
    buzz(world(), cani <= 0 ? Buzz::wreck : Buzz::police_hit);
    // Enough digits to tell 0.49999997 from 0.5.
    char text[32];
    std::snprintf(text, sizeof text, "Damage: %.9g", static_cast<double>(cani));
    world().log().info(text);
}

void Damage::on_frame() {
    if (Image* bar = Bar.get()) bar->fill_amount = cani;  // the image keeps it within 0..1
    if (cani <= kSmokeAt) show(karaDuman, true);           // and it never clears again
    if (cani <= 0) {
        // Repeated every frame while wrecked; each pass starts one short routine.
        world().set_time_scale(0);
        show(patlama, true);
        show(tekerler, false);
        for (const ObjectRef& w : otherWheels) show(w, false);
        cani = 0;
        start_routine(wreck());
    }
    if (world().active_scene().build_index != kTimedScene) return;

    timeLeft += world().time().frame_s;  // stands still at the wreck: the frame time is 0
    if (Label* l = startText.get()) l->set_text(elapsed_number(timeLeft));
    const long long whole = static_cast<long long>(timeLeft);
    // Paid once in each of the seconds 100, 200, ...; the pop-up stays until 103, 203, ...
    if (timeLeft > 1 && whole % 100 == 0 && !coinsTaken) {
        coinsTaken = true;
        show(puanVer10, true);
        IncreaseCoins(kAward);
    }
    if (timeLeft > 3 && whole % 100 == 3) {
        show(puanVer10, false);
        coinsTaken = false;
    }
}

void Damage::IncreaseCoins(float coin) {
    coins += static_cast<int>(coin);
    SettingsStore& store = world().store();
    store.set_float("Coins", store.get_float("Coins") + coin);
}

Routine Damage::wreck() {
    // The total is in place before the panel first shows, since the panel's texts are written
    // when it comes up.
    if (credits* c = credit.get()) c->totalCoins = coins;
    co_await next_frame();
    show(damageSon, true);
}

}  // namespace rm::game
