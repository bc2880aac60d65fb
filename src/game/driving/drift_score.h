#pragma once
// The drift lot's score. A drift is the car going sideways (at least minAngleDeg between where its
// nose points and where it goes) at minSpeedKmh or more; while it drifts it earns points every
// second by how far sideways (up to maxAngleDeg) and how fast it goes. Drifts that follow each
// other with less than chainGapS of straight driving between them make one chain, and every full
// multiplierEveryS of drifting in a chain raises its multiplier by one, up to maxMultiplier. A
// point gate driven through during a chain adds its points to the chain.
//
// A chain ends cleanly when the car has driven straight (or slowly) for chainGapS: its points
// times its multiplier are banked into the session's total and pop up ("+1240"). A hit of at
// least hitLosesMps, or a spin-out (further round than spinOutDeg, or on its roof), loses the
// chain's points instead; the slide that goes on along the wall or out of the spin begins no new
// chain for afterLossS.
//
// A drift run is a session of sessionS seconds of game time, counted from the moment the car
// first moves; when it is over a chain still running is banked, the game freezes and the session
// panel shows the total and the best. The best session of the lot is kept as the lot's ghost
// (GhostRun, ghost.h): its total is the ghost's result, so no store key holds it.
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
}

namespace rm::game {

class GhostRun;

struct DriftRules {
    float minAngleDeg = 12;      // degrees sideways from which the car drifts...
    float minSpeedKmh = 25;      // ...at this speed or more
    float maxAngleDeg = 60;      // a wider angle scores as this one
    float spinOutDeg = 110;      // further round than this, the car has spun out
    float chainGapS = 1.2f;      // straight driving that ends a chain
    float multiplierEveryS = 2;  // seconds of drifting for each step of the multiplier
    int maxMultiplier = 5;
    float pointsRate = 0.1f;     // points per second, per degree sideways and km/h
    float hitLosesMps = 1.0f;    // a hit this hard (m/s taken out of the car) loses the chain
    float afterLossS = 1.0f;     // after a lost chain, the car settles this long before the next
};

// What the car did in one frame, as the chain sees it.
struct DriftSample {
    float dt_s = 0;
    float angle_deg = 0;   // between the car's nose and its way over the ground, 0..180
    float speed_kmh = 0;   // over the ground
    bool hit = false;      // struck something at least hitLosesMps hard
    bool upside_down = false;
};

// One chain of drifts, from its first slide to its end.
class DriftChain {
public:
    enum class End { none, banked, crashed, spun_out };

    explicit DriftChain(const DriftRules& rules) : rules_(rules) {}
    // One frame; says how the chain ended, if it did.
    End step(const DriftSample& s);
    // Ends a running chain cleanly (the session is over).
    End finish();
    // Points of a gate driven through; they count only during a chain.
    void add_bonus(float points);

    bool active() const { return active_; }
    bool drifting() const { return active_ && drifting_; }
    float points() const { return points_; }   // before the multiplier
    int multiplier() const;
    long value() const;                        // points × multiplier, whole
    // What the chain that just ended was worth (banked or lost).
    long ended_value() const { return ended_value_; }
    static bool sliding(const DriftRules& r, const DriftSample& s);

private:
    End end(End how);
    End lose(End how);

    DriftRules rules_;
    bool active_ = false;
    bool drifting_ = false;
    float points_ = 0;
    float drift_s_ = 0;  // seconds of drifting in this chain
    float gap_s_ = 0;    // seconds since it last drifted
    float settle_s_ = 0; // seconds left before a chain may begin after a lost one
    long ended_value_ = 0;
};

class DriftScore : public Component, public DriftRules {
public:
    float sessionS = 120;         // length of a drift run
    float popUpS = 2.5f;          // how long a banked or lost chain's text stays up
    Ref<GhostRun> ghost;          // optional: the kept best session (its total is the best)
    Ref<Label> timeText;          // optional: the session's time left, "1:42"
    Ref<Label> totalText;         // optional: "Total 5320"
    Ref<Label> bestText;          // optional: "Best 8120"
    Ref<Label> chainText;         // optional: the running chain, "Drift 540  ×2", shown while it runs
    Ref<Label> lostText;          // optional: "Crashed! 540 lost", shown for popUpS
    Ref<Label> popUpText;         // optional: the banked points, "+1080", for popUpS (the gates' label)
    ObjectRef panel;              // optional: shown when the session is over
    Ref<Label> panelTitle, panelScore, panelBest, restartText, menuText;  // optional
    static void describe(TypeBuilder<DriftScore>& t);

    void on_start() override;
    void on_frame() override;

    // A point gate driven through: its points join a running chain.
    void gate_bonus(float points);

    // The session's clock (0 until the car first moves) and whether the session is over.
    float run_s() const { return run_s_; }
    bool over() const { return over_; }
    long total() const { return total_; }
    // The best session: the kept one's total, or this one's when it is better.
    long best() const;
    bool new_best() const { return over_ && total_ > 0 && total_ > kept_best(); }
    const DriftChain& chain() const { return chain_; }
    long last_banked() const { return last_banked_; }
    // The last banked chain's points are up in the pop-up label.
    bool popping_up() const { return pop_up_until_s_ >= 0; }
    int banked_count() const { return banked_; }
    int lost_count() const { return lost_; }

private:
    DriftSample read_car(float dt_s);
    void ended(DriftChain::End how);
    void end_session();
    void show_texts();
    long kept_best() const;

    // What the board and the chain's label say, as last written.
    struct Board {
        int seconds_left;
        long total, best;
        long chain;  // the running chain's points, -1 with none
        int multiplier;
        bool operator==(const Board&) const = default;
    };
    std::optional<Board> shown_;
    DriftChain chain_{DriftRules{}};
    float language_ = 0;
    float run_s_ = 0;
    bool started_ = false;
    bool over_ = false;
    long total_ = 0;
    long last_banked_ = 0;
    int banked_ = 0, lost_ = 0;
    double pop_up_until_s_ = -1, lost_until_s_ = -1;
    std::string pop_up_;        // what this wrote into the pop-up label
    unsigned hit_seen_ = 0;
    bool have_last_ = false;
    Vec3 last_position_{0};
};

}  // namespace rm::game
