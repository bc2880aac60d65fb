// Scenario commands for the drift lot's score: run until a chain drifts, is banked or lost, or the
// session is over, and check the points a player would read.
#include <cmath>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scenario/scenario.h"
#include "engine/ui/widgets.h"
#include "game/driving/drift_score.h"
#include "game/driving/driving_scenario.h"

namespace rm::game {

namespace {

// One instance is shared by both commands: their lambdas hold it through a shared_ptr, so it
// outlives add_drift_checks. It reads 0 until a script runs "drift note".
struct Noted {
    long total = 0;
};

bool number(const std::string& text, long& out, std::string& error) {
    float f = 0;
    if (!ScenarioRunner::parse_float(text, f)) {
        error = "bad number '" + text + "'";
        return false;
    }
    // Rounds to the nearest whole number, halves away from zero: "2.5" gives 3. The text passes
    // through a float, so whole numbers beyond 16777216 may lose their last digits.
    out = std::lround(f);
    return true;
}

bool drift_until(ScenarioRunner& r, DriftScore& d, const std::string& what, const std::string& max_text, std::string& error) {
    float max_s = 0;
    if (!ScenarioRunner::parse_float(max_text, max_s) || max_s <= 0) {
        error = "bad number of seconds '" + max_text + "'";
        return false;
    }
    // Taken before any frame runs, so only a chain banked or lost during this wait counts: with 2
    // banked at the start, "banked" needs a third.
    const int banked = d.banked_count(), lost = d.lost_count();
    auto done = [&] {
        // Drifting and over are states, not counts: if one already holds, the wait succeeds
        // without running a frame.
        if (what == "drifting") return d.chain().drifting();
        if (what == "banked") return d.banked_count() > banked;
        if (what == "lost") return d.lost_count() > lost;
        return d.over();
    };
    // Rounded up so that a part of a frame still gets a whole one: 1 s at a step of 0.3 s gives 4
    // frames.
    const int limit = static_cast<int>(std::ceil(max_s / r.dt()));
    for (int i = 0; i < limit && !done(); ++i) r.run_frames(1);
    // Asked again because the loop also ends at the limit, and the last frame may have been the
    // one that did it.
    if (done()) return true;
    error = "the drift was not " + what + " within " + max_text + " s (chain " + std::to_string(d.chain().value()) +
            ", total " + std::to_string(d.total()) + ")";
    return false;
}

// What the player reads: the last banked chain in the pop-up while it is up, the total and the best on the board
// (after their words), the running chain's points while it runs.
bool board_reads(const DriftScore& d, std::string& error) {
    // Compares only the end of the text, since words precede the number. The callers' tail begins
    // with a space, so a label ending in " 150" doesn't pass for 50. A missing label fails.
    auto ends_with = [](const Label* l, const std::string& tail) {
        return l && l->text.size() >= tail.size() && l->text.compare(l->text.size() - tail.size(), tail.size(), tail) == 0;
    };
    const Label* pop = d.popUpText.get();
    // The pop-up must match whole, such as "+120" for a chain of 120; while it is down its text is
    // not looked at.
    if (d.popping_up() && (!pop || pop->text != "+" + std::to_string(d.last_banked()))) {
        error = "the pop-up reads '" + (pop ? pop->text : std::string("(no label)")) + "', the last chain banked " +
                std::to_string(d.last_banked());
        return false;
    }
    if (!ends_with(d.totalText.get(), " " + std::to_string(d.total())) || !ends_with(d.bestText.get(), " " + std::to_string(d.best()))) {
        error = "the board reads '" + (d.totalText ? d.totalText->text : "") + "' and '" + (d.bestText ? d.bestText->text : "") +
                "', the total is " + std::to_string(d.total()) + " and the best " + std::to_string(d.best());
        return false;
    }
    const Label* chain = d.chainText.get();
    const bool shown = chain && chain->object().shown();
    // The label must be visible exactly while a chain is active, so a label left up after the
    // chain fails too. Its text is searched rather than compared at the end, which lets words
    // follow the number; a hidden label's text is ignored.
    if (shown != d.chain().active() ||
        (shown && chain->text.find(" " + std::to_string(std::lround(d.chain().points()))) == std::string::npos)) {
        error = "the chain's label reads '" + (chain ? chain->text : std::string("(no label)")) + "'" + (shown ? "" : ", hidden") +
                ", the chain has " + std::to_string(std::lround(d.chain().points())) + " points";
        return false;
    }
    return true;
}

}  // namespace

void add_drift_checks(ScenarioRunner& runner) {
    auto noted = std::make_shared<Noted>();
    runner.add_command("drift", [noted](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        auto* d = r.world().find_first<DriftScore>();
        if (!d) {
            error = "no drift score in the scene";
            return false;
        }
        if (w.size() == 2 && w[1] == "note") {
            // Only the total is kept, and a later note replaces it.
            noted->total = d->total();
            return true;
        }
        if (w.size() == 4 && w[1] == "until" && (w[2] == "drifting" || w[2] == "banked" || w[2] == "lost" || w[2] == "over"))
            return drift_until(r, *d, w[2], w[3], error);
        error = "usage: drift note | drift until drifting|banked|lost|over MAX_S";
        return false;
    });
    runner.add_command("expect drift", [noted](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        const auto* d = r.world().find_first<DriftScore>();
        if (!d) {
            error = "no drift score in the scene";
            return false;
        }
        // The command's own name takes the first two words here, so the quantity is the third; in
        // "drift" the argument starts at the second.
        const std::string what = w.size() >= 3 ? w[2] : "";
        if (w.size() == 3 && what == "board") return board_reads(*d, error);
        long found = 0;
        if (what == "total") found = d->total();
        else if (what == "best") found = d->best();
        else if (what == "chain") found = d->chain().value();
        else if (what == "banked") found = d->banked_count();
        else if (what == "lost") found = d->lost_count();
        // An unrecognised quantity leaves found at 0, so this flag keeps it out of every
        // comparison and sends it to the usage error.
        const bool known = what == "total" || what == "best" || what == "chain" || what == "banked" || what == "lost";
        long want = 0;
        if (known && w.size() == 5 && w[3] == "above") {
            if (!number(w[4], want, error)) return false;
            // Strictly greater: a total of 100 fails "above 100".
            if (found > want) return true;
            error = "the drift's " + what + " is " + std::to_string(found);
            return false;
        }
        // The two noted forms have as many words as the plain value form below, so they must be
        // tried first, or "noted" would be parsed as a number and rejected. Whatever quantity is
        // named, it is compared with the noted total: "best noted" asks whether the best equals
        // that total.
        if (known && w.size() == 4 && w[3] == "noted") {
            if (found == noted->total) return true;
            error = "the drift's " + what + " is " + std::to_string(found) + ", " + std::to_string(noted->total) + " was noted";
            return false;
        }
        if (known && w.size() == 4 && w[3] == "above-noted") {
            if (found > noted->total) return true;
            error = "the drift's " + what + " is " + std::to_string(found) + ", not above the noted " + std::to_string(noted->total);
            return false;
        }
        if (known && w.size() == 4) {
            if (!number(w[3], want, error)) return false;
            if (found == want) return true;
            error = "the drift's " + what + " is " + std::to_string(found);
            return false;
        }
        error = "usage: expect drift board | expect drift total|best|chain|banked|lost V | ... above V | ... noted | ... above-noted";
        return false;
    });
}

}  // namespace rm::game
