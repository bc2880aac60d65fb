#pragma once
// The checkpoint run's extras: an arrow over the car pointing to the nearest gate still ahead, the
// run's time, the best time of the scene and a medal on the finish panel.
//
// The route is the children of ROUTE in driving order, the finish last. A gate counts as passed
// when the car crosses its line between the posts; every gate before it on the route is behind
// the car then too. The arrow points at the first gate after the last one passed: the nearest
// along the route.
//
// The run's clock is game time from the start of the scene (a frozen game does not count) until
// the finish panel first shows. The best time is the float under "BestTime" + the scene's name,
// written on the first finish and whenever a run beats it. A run at or under goldS earns gold,
// under silverS silver, under bronzeS bronze, else no medal.
#include <string>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

enum class Medal { none, bronze, silver, gold };
Medal medal_for(float run_s, float gold_s, float silver_s, float bronze_s);
// "M:SS.s", e.g. 83.46 → "1:23.5".
std::string run_time_text(float seconds);

class RunRecord : public Component {
public:
    ObjectRef route;
    ObjectRef arrow;            // optional: placed over the car, turned to the next gate
    ObjectRef finishPanel;      // its first showing ends the run
    Ref<Label> runTimeText;     // optional, on the finish panel
    Ref<Label> bestTimeText;    // optional
    Ref<Image> medal;           // optional: shown in the medal's colour
    Ref<Label> medalText;       // optional
    float goldS = 60, silverS = 75, bronzeS = 90;
    float arrowHeight = 3.0f;   // m above the car
    static void describe(TypeBuilder<RunRecord>& t);

    float run_s() const { return run_s_; }
    bool finished() const { return finished_; }
    // The gate the arrow points at, or nullptr (before the car exists, after the finish).
    SceneObject* next_gate() const;
    Medal medal_won() const { return medal_won_; }
    // The route index of the last gate passed, -1 before the first.
    int passed() const { return passed_; }

    void on_start() override;
    void on_frame() override;

private:
    void note_crossings(const SceneObject& car);
    void place_arrow(const SceneObject* car);
    void finish();

    float run_s_ = 0;
    bool finished_ = false;
    Medal medal_won_ = Medal::none;
    int passed_ = -1;  // index of the last gate passed on the route
    bool have_last_ = false;
    Vec3 last_car_{0};
};

}  // namespace rm::game
