/*
 * Turns the car's motion into one sample a frame, feeds it to a chain that answers how it ended,
 * and moves that chain's worth into the session's total or into the news of a loss. The chain
 * keeps its last worth after resetting itself, which is how the score can still read it. Once the
 * session is over no more samples are taken, though the texts are still kept up to date. on_start
 * must come before the first frame, as it gives the chain this component's rules. Labels are
 * written from a snapshot compared with the previous one.
 */
#include "game/driving/drift_score.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"
#include "game/driving/ghost.h"
#include "game/shell/language.h"
#include "platform/vehicle/driven_car.h"
#include "platform/vehicle/player_car.h"

namespace rm::game {

namespace {

// Farther than this in one frame, the car was put somewhere (a reset), not driven.
constexpr float kJumpM = 15;
// Below this the car's way over the ground says nothing about where it slides.
constexpr float kStillKmh = 3;
// A spin is noticed only while the car still moves this fast.
constexpr float kSpinNoticedKmh = 10;

// "1:42" for the whole seconds left S.
std::string clock_text(int s) {
    // Seconds are padded to two digits: 62 gives "1:02", 120 gives "2:00".
    const std::string ss = std::to_string(s % 60);
    return std::to_string(s / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss;
}

}  // namespace

// Both lower limits are included and spinOutDeg is not: with the default rules 12 degrees at 25
// km/h slides, while exactly 110 degrees is left to step() as a spin.
bool DriftChain::sliding(const DriftRules& r, const DriftSample& s) {
    return s.speed_kmh >= r.minSpeedKmh && s.angle_deg >= r.minAngleDeg && s.angle_deg < r.spinOutDeg;
}

int DriftChain::multiplier() const {
    // The cast drops the part of a step not yet finished: with a step every 2 s, 3.9 s of drifting
    // gives ×2 and 8 s gives ×5. A step length of zero or less leaves the multiplier at 1 instead
    // of dividing by it.
    const int steps = rules_.multiplierEveryS > 0 ? static_cast<int>(drift_s_ / rules_.multiplierEveryS) : 0;
    return std::clamp(1 + steps, 1, std::max(1, rules_.maxMultiplier));
}

// The multiplier applies to the whole chain as it stands, so a step up also raises points earned
// earlier: 300.4 points at ×2 are worth 601.
long DriftChain::value() const { return std::lround(points_ * static_cast<float>(multiplier())); }

DriftChain::End DriftChain::end(End how) {
    // Taken before the reset, because value() reads the points and drift seconds cleared below.
    ended_value_ = value();
    active_ = drifting_ = false;
    points_ = drift_s_ = gap_s_ = 0;
    return how;
}

DriftChain::End DriftChain::lose(End how) {
    // end() leaves settle_s_ alone, so the wait set here outlasts the reset.
    settle_s_ = rules_.afterLossS;
    return end(how);
}

DriftChain::End DriftChain::step(const DriftSample& s) {
    const bool slide = sliding(rules_, s);
    if (!active_) {
        // The wait runs down only between chains, and the frame that brings it to zero may itself
        // begin the next one.
        settle_s_ = std::max(0.0f, settle_s_ - s.dt_s);
        if (!slide || s.hit || s.upside_down || settle_s_ > 0) return End::none;
        active_ = true;
    }
    // Losses are checked before any points are added, so the frame of a hit earns nothing. A car
    // that is both hit and upside down counts as crashed.
    if (s.hit) return lose(End::crashed);
    // Without the speed test, creeping backwards at 8 km/h, 180 degrees from the nose, would lose
    // the chain; as it is, that only counts towards the gap.
    if (s.upside_down || (s.angle_deg >= rules_.spinOutDeg && s.speed_kmh >= kSpinNoticedKmh)) return lose(End::spun_out);
    drifting_ = slide;
    if (!slide) {
        // During the gap the chain stays active and keeps its points and drift seconds, so a slide
        // in time carries on with the same multiplier.
        gap_s_ += s.dt_s;
        return gap_s_ >= rules_.chainGapS ? end(End::banked) : End::none;
    }
    gap_s_ = 0;
    drift_s_ += s.dt_s;
    // Scaled by the frame's length: 80 degrees counts as 60, and at 50 km/h with a rate of 0.1
    // that is 300 points a second, or 5 in a frame of 1/60 s.
    points_ += std::min(s.angle_deg, rules_.maxAngleDeg) * s.speed_kmh * rules_.pointsRate * s.dt_s;
    return End::none;
}

DriftChain::End DriftChain::finish() { return active_ ? end(End::banked) : End::none; }

void DriftChain::add_bonus(float points) {
    // The bonus goes in before the multiplier, so 100 points in a chain that ends at ×3 bring 300.
    if (active_ && points > 0) points_ += points;
}

void DriftScore::describe(TypeBuilder<DriftScore>& t) {
    t.field("sessionS", &DriftScore::sessionS).optional();
    t.field("popUpS", &DriftScore::popUpS).optional();
    // A pointer to an inherited member has the base's type; the cast makes it a member of
    // DriftScore, the type this builder describes.
    t.field("minAngleDeg", static_cast<float DriftScore::*>(&DriftRules::minAngleDeg)).optional();
    t.field("minSpeedKmh", static_cast<float DriftScore::*>(&DriftRules::minSpeedKmh)).optional();
    t.field("maxAngleDeg", static_cast<float DriftScore::*>(&DriftRules::maxAngleDeg)).optional();
    t.field("spinOutDeg", static_cast<float DriftScore::*>(&DriftRules::spinOutDeg)).optional();
    t.field("chainGapS", static_cast<float DriftScore::*>(&DriftRules::chainGapS)).optional();
    t.field("multiplierEveryS", static_cast<float DriftScore::*>(&DriftRules::multiplierEveryS)).optional();
    t.field("maxMultiplier", static_cast<int DriftScore::*>(&DriftRules::maxMultiplier)).optional();
    t.field("pointsRate", static_cast<float DriftScore::*>(&DriftRules::pointsRate)).optional();
    t.field("hitLosesMps", static_cast<float DriftScore::*>(&DriftRules::hitLosesMps)).optional();
    t.field("afterLossS", static_cast<float DriftScore::*>(&DriftRules::afterLossS)).optional();
    t.field("ghost", &DriftScore::ghost).optional();
    t.field("timeText", &DriftScore::timeText).optional();
    t.field("totalText", &DriftScore::totalText).optional();
    t.field("bestText", &DriftScore::bestText).optional();
    t.field("chainText", &DriftScore::chainText).optional();
    t.field("lostText", &DriftScore::lostText).optional();
    t.field("popUpText", &DriftScore::popUpText).optional();
    t.field("panel", &DriftScore::panel).optional();
    t.field("panelTitle", &DriftScore::panelTitle).optional();
    t.field("panelScore", &DriftScore::panelScore).optional();
    t.field("panelBest", &DriftScore::panelBest).optional();
    t.field("restartText", &DriftScore::restartText).optional();
    t.field("menuText", &DriftScore::menuText).optional();
}

void DriftScore::on_start() {
    // The chain holds its own copy of the rules, so later changes to these fields do not reach it.
    // hitLosesMps is the exception: read_car() reads it from this component.
    chain_ = DriftChain(static_cast<const DriftRules&>(*this));
    language_ = read_language_value(world().store());
    // The panel's buttons are the pause panel's own, in the same words.
    apply_texts(language_, {
        {panelTitle.get(), "Session vorbei", "Session over", "Seans bitti"},
        {restartText.get(), "Nochmal spielen", "Restart", "Tekrar Oyna"},
        {menuText.get(), "Hauptmenü", "Main Menu", "Ana Menü"},
    });
    if (SceneObject* p = panel.get()) p->set_shown(false);
    if (Label* l = chainText.get()) l->object().set_shown(false);
    if (Label* l = lostText.get()) l->object().set_shown(false);
    show_texts();
}

long DriftScore::kept_best() const {
    const GhostRun* g = ghost.get();
    // GhostRun saves a better session without replacing the best it loaded at its start, so this
    // remains the earlier total and new_best() still holds after the save.
    return g && g->best() ? std::lround(g->best()->result) : 0;
}

long DriftScore::best() const { return std::max(kept_best(), total_); }

void DriftScore::gate_bonus(float points) {
    if (!over_) chain_.add_bonus(points);
}

DriftSample DriftScore::read_car(float dt_s) {
    DriftSample s;
    s.dt_s = dt_s;
    const SceneObject* car = platform::find_player_car(world());
    // With no car the sample says "standing still", so a running chain is banked once its gap has
    // passed.
    if (!car) return s;
    const auto* driven = car->get_component<platform::DrivenCar>();
    const Vec3 at = car->position();
    Vec3 v(0);
    if (driven && driven->body()) {
        v = driven->body()->velocity();
    } else if (have_last_) {
        // A car without a body of its own: its way over the ground from frame to frame.
        v = (at - last_position_) / dt_s;
    }
    const bool jumped = have_last_ && glm::length(at - last_position_) > kJumpM;
    // Remembered before the early return below, so that the next frame measures from the new place
    // and one reset is not taken for two.
    last_position_ = at;
    have_last_ = true;
    if (jumped) {
        // Put back on the lot: whatever it was doing is over, and it counts as a spin.
        s.upside_down = true;
        return s;
    }
    // Height is left out of both directions, so falling or climbing adds neither speed nor angle.
    const Vec3 way(v.x, 0, v.z);
    const Vec3 nose(car->forward().x, 0, car->forward().z);
    s.speed_kmh = glm::length(way) * 3.6f;
    // A nose pointing straight up or down has almost no length on the ground and cannot be
    // normalized; the angle then stays 0.
    if (s.speed_kmh >= kStillKmh && glm::length(nose) > 1e-3f) {
        const float c = glm::dot(glm::normalize(way), glm::normalize(nose));
        // Rounding can push the cosine slightly past 1, where acos gives NaN. A cosine of 0.866
        // comes out as about 30 degrees.
        s.angle_deg = glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
    }
    if (driven) {
        const platform::CarPhysics::Hit& hit = driven->last_hit();
        // A hit is judged once, by its serial, even if it stays the last one for many frames; one
        // too weak to count is used up too.
        if (hit.serial != hit_seen_) {
            hit_seen_ = hit.serial;
            s.hit = hit.strength_mps >= hitLosesMps;
        }
        s.upside_down = driven->physics().built() && driven->physics().upside_down();
    }
    return s;
}

void DriftScore::on_frame() {
    const float dt = world().time().frame_s;
    // A frozen frame has no length: it must not reach read_car(), which may divide by it.
    if (!over_ && dt > 0) {
        const DriftSample s = read_car(dt);
        if (!started_ && s.speed_kmh >= kStillKmh) started_ = true;
        // Capped at sessionS, so a long last frame cannot run the clock past the end.
        if (started_) run_s_ = std::min(run_s_ + dt, sessionS);
        // The last frame is stepped before the session ends, so its slide still counts in the
        // chain that end_session() banks.
        ended(chain_.step(s));
        if (started_ && run_s_ >= sessionS) end_session();
    }
    const double now = world().time().game_s;
    if (Label* l = popUpText.get(); l && pop_up_until_s_ >= 0 && now >= pop_up_until_s_) {
        // Only its own text: a gate's number written since stays.
        if (l->text == pop_up_) l->set_text("");
        pop_up_until_s_ = -1;
    }
    if (Label* l = lostText.get(); l && lost_until_s_ >= 0 && now >= lost_until_s_) {
        l->object().set_shown(false);
        lost_until_s_ = -1;
    }
    show_texts();
}

void DriftScore::ended(DriftChain::End how) {
    if (how == DriftChain::End::none) return;
    const long v = chain_.ended_value();
    const double until = world().time().game_s + popUpS;
    if (how == DriftChain::End::banked) {
        // A chain worth less than half a point rounds to 0 and leaves no trace in the total, the
        // count or the pop-up. A lost chain is counted even at 0.
        if (v <= 0) return;
        total_ += v;
        last_banked_ = v;
        ++banked_;
        pop_up_ = "+" + std::to_string(v);
        if (Label* l = popUpText.get()) l->set_text(pop_up_);
        // Set even without a label, because popping_up() goes by this time alone.
        pop_up_until_s_ = until;
        world().log().info("DRIFT: banked " + std::to_string(v) + " points, " + std::to_string(total_) + " in all");
        return;
    }
    ++lost_;
    const bool crash = how == DriftChain::End::crashed;
    const std::string n = std::to_string(v);
    if (Label* l = lostText.get()) {
        std::string t(crash ? text_in(language_, "Unfall! ", "Crashed! ", "Kaza! ")
                            : text_in(language_, "Dreher! ", "Spun out! ", "Döndün! "));
        t += n;
        t += text_in(language_, " verloren", " lost", " puan gitti");
        l->set_text(std::move(t));
        l->object().set_shown(true);
    }
    lost_until_s_ = until;
    world().log().info(std::string("DRIFT: ") + (crash ? "crashed" : "spun out") + ", " + n + " points lost");
}

void DriftScore::end_session() {
    // Banked first, so that the total, the new-best test and the panel below include the running
    // chain.
    ended(chain_.finish());
    over_ = true;
    world().log().info("DRIFT: session over, " + std::to_string(total_) + " points" + (new_best() ? ", a new best" : ""));
    if (Label* l = panelScore.get())
        l->set_text(std::string(text_in(language_, "Punkte ", "Score ", "Puan ")) + std::to_string(total_));
    if (Label* l = panelBest.get())
        l->set_text(new_best() ? std::string(text_in(language_, "Neuer Bestwert!", "New best!", "Yeni rekor!"))
                               : std::string(text_in(language_, "Bestwert ", "Best ", "En iyi ")) + std::to_string(best()));
    if (SceneObject* p = panel.get()) {
        // Time stops only when there is a panel to show.
        world().set_time_scale(0);
        p->set_shown(true);
    }
}

// With 119.5 s left the clock shows 2:00. The small amount taken off before rounding up keeps
// float noise just above 60 from reading as 61.
void DriftScore::show_texts() {
    // Written only when what they say changes: most frames nothing does.
    // The seconds left, rounded up: the clock reads 0:00 only when the session is over.
    const Board now{static_cast<int>(std::ceil(std::max(0.0f, sessionS - run_s_) - 1e-4f)), total_, best(),
                    chain_.active() && !over_ ? std::lround(chain_.points()) : -1, chain_.multiplier()};
    // shown_ is empty on the first call, so that one writes every label there is.
    if (shown_ && *shown_ == now) return;
    if (Label* l = timeText.get()) l->set_text(clock_text(now.seconds_left));
    if (Label* l = totalText.get())
        l->set_text(std::string(text_in(language_, "Gesamt ", "Total ", "Toplam ")) + std::to_string(now.total));
    if (Label* l = bestText.get())
        l->set_text(std::string(text_in(language_, "Bestwert ", "Best ", "En iyi ")) + std::to_string(now.best));
    if (Label* l = chainText.get()) {
        // 0 is a chain that has just begun and is shown; only -1 hides the label.
        const bool running = now.chain >= 0;
        if (running) {
            // "Drift" is the word in all three languages.
            l->set_text("Drift " + std::to_string(now.chain) + (now.multiplier > 1 ? "  \u00d7" + std::to_string(now.multiplier) : ""));
            // The news of a lost chain gives way to the next one.
            if (Label* lost = lostText.get(); lost && lost_until_s_ >= 0) {
                lost->object().set_shown(false);
                lost_until_s_ = -1;
            }
        }
        if (l->object().shown_self() != running) l->object().set_shown(running);
    }
    shown_ = now;
}

}  // namespace rm::game
