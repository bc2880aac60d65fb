#pragma once
// The drift lot's volumes: a drift zone (driftTrigget) reveals an object as soon as any body
// lingers in it; a point pop-up (pointText) writes its fixed number of points into a label when
// the player's car drives in, and hands them to the lot's score (drift_score.h), where they count
// while the car drifts through.
#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
}

namespace rm::game {

class driftTrigget : public Component {
public:
    ObjectRef dusus;  // revealed while a body is inside, and left shown
    static void describe(TypeBuilder<driftTrigget>& t);
    void on_start() override;
    void on_trigger_stay(const Contact& c) override;
};

class DriftScore;

class pointText : public Component {
public:
    Ref<Label> levol;  // the label that shows the points
    float cSayi = 0;   // the points this volume shows
    Ref<DriftScore> score;  // optional: where the points count during a drift
    static void describe(TypeBuilder<pointText>& t);
    void on_trigger_enter(const Contact& c) override;
};

}  // namespace rm::game
