/*
 * Times a checkpoint run from scene start, notes which gates the car crosses, aims an arrow at the
 * next one and fills the finish panel with time, best time and medal. Each frame the clock
 * advances first, then crossings are noted from the car's last and current positions, then the
 * finish panel is checked, and the arrow is placed last. The index of the last passed gate links
 * the steps: crossings raise it and the arrow reads the gate after it. Once the panel shows, the
 * run is closed a single time: the clock stops, the stored best is updated and the arrow goes
 * away.
 */
#include "game/extras/run_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"
#include "platform/vehicle/player_car.h"

namespace rm::game {

namespace {

// A gate's line runs between its posts: 6.2 m either side of its middle, plus half a car.
constexpr float kGateHalfWidthM = 7.0f;
// A car that moved further than this in one frame was put somewhere: it crossed nothing.
constexpr float kJumpM = 20.0f;

constexpr Color kGold{0.95f, 0.77f, 0.2f, 1};
constexpr Color kSilver{0.78f, 0.8f, 0.84f, 1};
constexpr Color kBronze{0.72f, 0.45f, 0.2f, 1};

// The car's position in the gate's own frame.
Vec3 in_gate(const SceneObject& gate, const Vec3& p) { return glm::inverse(gate.rotation()) * (p - gate.position()); }

}  // namespace

// Tests run from the strictest limit down, so the limits must ascend from gold to bronze. A time
// equal to a limit still earns that medal: with 60, 75 and 90, a run of 75.0 is silver and 90.1 is
// none.
Medal medal_for(float run_s, float gold_s, float silver_s, float bronze_s) {
    if (run_s <= gold_s) return Medal::gold;
    if (run_s <= silver_s) return Medal::silver;
    if (run_s <= bronze_s) return Medal::bronze;
    return Medal::none;
}

std::string run_time_text(float seconds) {
    // Rounding to whole tenths before splitting lets the carry reach the minutes: 59.96 becomes
    // 600 tenths and reads "1:00.0", not "0:60.0". Negative times read as zero.
    const long tenths = std::lround(std::max(seconds, 0.0f) * 10.0f);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return buf;
}

void RunRecord::describe(TypeBuilder<RunRecord>& t) {
    t.field("route", &RunRecord::route);
    t.field("arrow", &RunRecord::arrow).optional();
    t.field("finishPanel", &RunRecord::finishPanel);
    t.field("runTimeText", &RunRecord::runTimeText).optional();
    t.field("bestTimeText", &RunRecord::bestTimeText).optional();
    t.field("medal", &RunRecord::medal).optional();
    t.field("medalText", &RunRecord::medalText).optional();
    t.field("goldS", &RunRecord::goldS);
    t.field("silverS", &RunRecord::silverS);
    t.field("bronzeS", &RunRecord::bronzeS);
    t.field("arrowHeight", &RunRecord::arrowHeight).optional();
}

void RunRecord::on_start() {
    if (Image* m = medal.get()) m->object().set_shown(false);
    if (SceneObject* a = arrow.get()) a->set_shown(false);
}

// With passed_ at -1 this yields the first child. Past the last child it yields nullptr, which
// makes place_arrow hide the arrow.
SceneObject* RunRecord::next_gate() const {
    const SceneObject* r = route.get();
    if (finished_ || !r || !platform::find_player_car(world())) return nullptr;
    const auto next = static_cast<std::size_t>(passed_ + 1);
    return next < r->children().size() ? r->children()[next] : nullptr;
}

void RunRecord::on_frame() {
    const SceneObject* car = platform::find_player_car(world());
    if (!finished_) {
        // Added before the panel check, so the frame in which the panel is first seen shown still
        // counts towards the run.
        run_s_ += world().time().frame_s;
        if (car) note_crossings(*car);
        if (const SceneObject* panel = finishPanel.get(); panel && panel->shown_self()) finish();
    }
    place_arrow(car);
}

void RunRecord::note_crossings(const SceneObject& car) {
    const Vec3 now = car.position();
    // A car that has not moved, or that was put elsewhere, is not tested. The first frame only
    // records a position.
    if (have_last_ && now != last_car_ && glm::length(now - last_car_) < kJumpM) {
        if (const SceneObject* r = route.get()) {
            const auto& gates = r->children();
            // The loop runs on after a hit, so the furthest gate crossed in this frame wins and
            // skipped gates count as passed.
            for (std::size_t i = static_cast<std::size_t>(passed_ + 1); i < gates.size(); ++i) {
                const Vec3 a = in_gate(*gates[i], last_car_), b = in_gate(*gates[i], now);
                // The gate's line lies at z = 0 in its own frame. A change of sign in either
                // direction is a crossing, and it also guarantees a nonzero divisor below.
                if ((a.z < 0) == (b.z < 0)) continue;
                // Share of the step at which the line is met. From (x 2, z -3) to (x 6, z 1), t is
                // 0.75 and x there is 5, inside the 7 m half width.
                const float t = a.z / (a.z - b.z);
                if (std::abs(a.x + (b.x - a.x) * t) < kGateHalfWidthM) passed_ = static_cast<int>(i);
            }
        }
    }
    // Stored after a jump too, so the next step is measured from the new place.
    last_car_ = now;
    have_last_ = true;
}

void RunRecord::place_arrow(const SceneObject* car) {
    SceneObject* a = arrow.get();
    if (!a) return;
    const SceneObject* gate = next_gate();
    if (!gate || !car) {
        if (a->shown_self()) a->set_shown(false);
        return;
    }
    if (!a->shown_self()) a->set_shown(true);
    const Vec3 from = car->position() + Vec3(0, arrowHeight, 0);
    const Vec3 d = gate->position() - car->position();
    a->set_position(from);
    // Turns about the vertical axis only, +z towards the gate: a gate straight along +x gives 90
    // degrees. Within about 1 cm horizontally there is no usable direction, so the old rotation
    // stays.
    if (d.x * d.x + d.z * d.z > 1e-4f) a->set_rotation(glm::angleAxis(std::atan2(d.x, d.z), Vec3(0, 1, 0)));
}

void RunRecord::finish() {
    finished_ = true;
    SettingsStore& store = world().store();
    const std::string key = "BestTime" + world().active_scene().name;
    if (!store.has(key) || run_s_ < store.get_float(key)) store.set_float(key, run_s_);
    // Read back after the possible write, so a new record shows as its own best time.
    const float best = store.get_float(key);
    medal_won_ = medal_for(run_s_, goldS, silverS, bronzeS);

    const float lang = read_language_value(store);
    auto say = [&](std::string_view de, std::string_view en, std::string_view tr) {
        return std::string(text_in(lang, de, en, tr));
    };
    if (Label* l = runTimeText.get()) l->set_text(say("Zeit ", "Time ", "Süre ") + run_time_text(run_s_));
    if (Label* l = bestTimeText.get()) l->set_text(say("Bestzeit ", "Best ", "En iyi ") + run_time_text(best));
    if (Image* m = medal.get()) {
        m->object().set_shown(medal_won_ != Medal::none);
        switch (medal_won_) {
        case Medal::gold: m->color = kGold; break;
        case Medal::silver: m->color = kSilver; break;
        case Medal::bronze: m->color = kBronze; break;
        case Medal::none: break;
        }
    }
    if (Label* l = medalText.get()) {
        switch (medal_won_) {
        case Medal::gold: l->set_text(say("Gold", "Gold", "Altın")); break;
        case Medal::silver: l->set_text(say("Silber", "Silver", "Gümüş")); break;
        case Medal::bronze: l->set_text(say("Bronze", "Bronze", "Bronz")); break;
        case Medal::none: break;
        }
    }
}

}  // namespace rm::game
