/*
 * Answers contacts with two independent kinds of volume: one hides its object at the start and
 * shows it while touched, the other writes its points to a label and passes the same number to the
 * score. Each reference is tested first, so an unset one skips just its own step.
 */
#include "game/driving/drift.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"
#include "game/driving/drift_score.h"
#include "game/shell/number_format.h"

namespace rm::game {

void driftTrigget::describe(TypeBuilder<driftTrigget>& t) { t.field("dusus", &driftTrigget::dusus); }

void driftTrigget::on_start() {
    if (SceneObject* o = dusus.get()) o->set_shown(false);
}

void driftTrigget::on_trigger_stay(const Contact&) {
    // Any body will do, whatever its tag; the zone never hides it again.
    if (SceneObject* o = dusus.get()) o->set_shown(true);
}

void pointText::describe(TypeBuilder<pointText>& t) {
    t.field("levol", &pointText::levol);
    t.field("cSayi", &pointText::cSayi);
    t.field("score", &pointText::score).optional();
}

void pointText::on_trigger_enter(const Contact& c) {
    if (c.other_tag != "Player") return;
    if (Label* l = levol.get()) l->set_text(format_general(cSayi));
    world().log().info("araba geldi");
    // Comes after the label, so the points are displayed even without a score.
    if (DriftScore* s = score.get()) s->gate_bonus(cSayi);
}

}  // namespace rm::game
