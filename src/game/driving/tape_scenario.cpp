// Scenario commands for the ghost and the replay: note a drive's tape, then find the ghost of the
// next run, or the replay's car, where the noted drive's car was at the same time.
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scenario/scenario.h"
#include "engine/ui/widgets.h"
#include "game/driving/driving_scenario.h"
#include "engine/store/settings_store.h"
#include "game/driving/ghost.h"
#include "game/driving/replay.h"

namespace rm::game {

namespace {

// The failed checks below put their positions into the error text through this, so a scenario
// author can see how far off a car was.
std::string where(const Vec3& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// The kept ghost holds the noted tape, sample for sample.
bool same_tape(const DriveRecording& kept, const DriveRecording& noted, std::string& error) {
    // Sizes are compared first because the loop indexes both tapes with the same i: with 120
    // samples against 118, i = 118 would run past the shorter one.
    if (kept.samples().size() != noted.samples().size()) {
        error = "the kept ghost has " + std::to_string(kept.samples().size()) + " samples, the noted run " +
                std::to_string(noted.samples().size());
        return false;
    }
    // Stops at the first sample that differs, so the error names the moment where the two tapes
    // part.
    for (std::size_t i = 0; i < kept.samples().size(); ++i) {
        const CarSample &a = kept.samples()[i], &b = noted.samples()[i];
        // Exact comparison on purpose: the kept ghost has to be the noted tape itself, so even a
        // rounding difference in a time, position or rotation fails.
        if (a.t_s != b.t_s || a.pose.position != b.pose.position || a.pose.rotation != b.pose.rotation) {
            error = "sample " + std::to_string(i) + " of the kept ghost is at " + where(a.pose.position) + " at " +
                    std::to_string(a.t_s) + " s, the noted run's at " + where(b.pose.position);
            return false;
        }
    }
    return true;
}

// Shared by the replay's and the ghost's "follows" checks. The caller looks up the wanted pose;
// t_s only goes into the error text.
bool at_pose(const SceneObject& car, const CarPose& want, float t_s, std::string& error) {
    // q and -q are the same rotation, hence the absolute value of the dot product. That value is
    // the cosine of half the angle between the two, so 0.99999 lets through about half a degree.
    if (glm::length(car.position() - want.position) < 1e-4f && std::abs(glm::dot(car.rotation(), want.rotation)) > 0.99999f)
        return true;
    error = "the car is at " + where(car.position()) + " at " + std::to_string(t_s) + " s; the noted drive's car was at " +
            where(want.position);
    return false;
}

void add_replay_checks(ScenarioRunner& runner) {
    // Until "replay note" has run the tape is empty and the key count 0; "follows" takes the empty
    // tape as the sign that nothing was noted.
    struct Noted {
        DriveRecording tape;
        std::size_t store_keys = 0;
    };
    // Both lambdas hold this pointer by value, so they share one Noted, and it lives on after this
    // function has returned.
    auto noted = std::make_shared<Noted>();
    // replay note: keeps the drive's tape so far, and writes the store out, so that whatever
    // changes it from now on leaves it dirty.
    runner.add_command("replay", [noted](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        if (line.words.size() != 2 || line.words[1] != "note") {
            error = "usage: replay note";
            return false;
        }
        const auto* replay = r.world().find_first<Replay>(true);
        // An empty tape is refused here, which leaves an earlier note as it was.
        if (!replay || replay->tape().empty()) {
            error = "no drive is being taped";
            return false;
        }
        noted->tape = replay->tape();
        r.world().store().flush();
        noted->store_keys = r.world().store().size();
        return true;
    });
    // expect replay none | follows | paused | playing | speed V | store untouched
    runner.add_command("expect replay", [noted](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        const auto* replay = r.world().find_first<Replay>(true);
        if (!replay) {
            error = "no replay in the scene";
            return false;
        }
        // A line without a third word gives an empty string, so the tests below need no bounds
        // check of their own for w[2].
        const std::string what = w.size() >= 3 ? w[2] : "";
        if (w.size() == 3 && what == "none") {
            // Both must be gone: a replay that has stopped but left its car in the scene still
            // fails.
            if (!replay->watching() && !replay->replay_car()) return true;
            error = "a replay runs";
            return false;
        }
        // Tested before the check for a running replay, so a scenario can also ask this after the
        // replay has been closed.
        if (w.size() == 4 && what == "store" && w[3] == "untouched") {
            const SettingsStore& st = r.world().store();
            // The dirty flag shows a change since the note's flush. The key count also shows an
            // added key if something has flushed the store again in between.
            if (!st.dirty() && st.size() == noted->store_keys) return true;
            error = "the store was written: " + std::to_string(st.size()) + " keys, " + (st.dirty() ? "dirty" : "clean");
            return false;
        }
        // The forms below all need a running replay. A misspelt one therefore reports "no replay
        // runs" when there is none, and the usage text only while one runs.
        if (!replay->watching()) {
            error = "no replay runs";
            return false;
        }
        if (w.size() == 3 && (what == "paused" || what == "playing")) {
            // One comparison serves both words: for "playing" the right side is false, so paused()
            // has to be false too.
            if (replay->paused() == (what == "paused")) return true;
            error = std::string("the replay is ") + (replay->paused() ? "paused" : "playing");
            return false;
        }
        if (w.size() == 3 && what == "orbit") {
            const SceneObject* cam = replay->camera.get();
            const SceneObject* car = replay->replay_car();
            if (!cam || !car || replay->view() != Replay::View::orbit) {
                error = "the replay's camera is not in orbit";
                return false;
            }
            // The orbit is measured around a point one unit above the car's position, not around
            // the position itself.
            const Vec3 look = car->position() + Vec3(0, 1, 0);
            const float d = glm::length(cam->position() - look);
            const float facing = glm::dot(cam->forward(), glm::normalize(look - cam->position()));
            // With the car at the origin and the camera at (0, 1, -8), d is 8; looking straight at
            // the point gives a facing of 1. The limits allow 0.01 in distance and about 2.5
            // degrees in aim.
            if (std::abs(d - 8.0f) < 0.01f && facing > 0.999f) return true;
            error = "the camera is " + std::to_string(d) + " m from the car, facing it by " + std::to_string(facing);
            return false;
        }
        if (w.size() == 4 && what == "speed") return ScenarioRunner::float_matches(w[3], replay->speed(), error);
        if (w.size() == 4 && what == "at") return ScenarioRunner::float_matches(w[3], replay->replay_t_s(), error);
        if (w.size() == 3 && what == "follows") {
            const SceneObject* car = replay->replay_car();
            if (!car) {
                error = "no replay car";
                return false;
            }
            if (noted->tape.empty()) {
                error = "no drive was noted";
                return false;
            }
            // The tape is read at the replay's own clock, so the check doesn't depend on the
            // playing speed or on how long the scenario has waited.
            return at_pose(*car, noted->tape.at(replay->replay_t_s()), replay->replay_t_s(), error);
        }
        error = "usage: expect replay none|follows|orbit|paused|playing|speed V|at T|store untouched";
        return false;
    });
}

}  // namespace

// Registers the ghost commands and then the replay ones, so one call gives a runner both sets.
// Each set keeps its own tape: "ghost note" does not serve "expect replay follows".
void add_ghost_checks(ScenarioRunner& runner) {
    auto noted = std::make_shared<DriveRecording>();
    // ghost note: keeps this run's tape so far for a later "expect ghost follows".
    runner.add_command("ghost", [noted](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        if (line.words.size() != 2 || line.words[1] != "note") {
            error = "usage: ghost note";
            return false;
        }
        const auto* g = r.world().find_first<GhostRun>();
        // GhostRun may be absent from the scene, so it is tested before its tape is touched.
        if (!g || g->tape().empty()) {
            error = "no run is being taped";
            return false;
        }
        *noted = g->tape();
        return true;
    });
    // expect ghost none | follows | ahead | behind
    runner.add_command("expect ghost", [noted](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        // Unknown words are turned away here, so the code after the special cases can treat what
        // is left as "follows".
        if (w.size() != 3 || (w[2] != "none" && w[2] != "follows" && w[2] != "ahead" && w[2] != "behind" && w[2] != "beside-replay")) {
            error = "usage: expect ghost none|follows|ahead|behind|beside-replay";
            return false;
        }
        const auto* g = r.world().find_first<GhostRun>();
        if (w[2] == "beside-replay") {
            // A drive that went as the kept run did: on the replay the ghost keeps level with it.
            const auto* replay = r.world().find_first<Replay>(true);
            // A missing replay or GhostRun becomes a null car here, and the one test below covers
            // both.
            const SceneObject* car = replay ? replay->replay_car() : nullptr;
            const SceneObject* ghost = g ? g->ghost_car() : nullptr;
            if (!car || !ghost) {
                error = car ? "no ghost drives" : "no replay runs";
                return false;
            }
            // Much looser than at_pose, since two separate recordings are compared: cars 0.2 apart
            // pass, 0.3 apart fail.
            if (glm::length(car->position() - ghost->position()) < 0.25f) return true;
            error = "the ghost is at " + where(ghost->position()) + ", the replay's car at " + where(car->position());
            return false;
        }
        if (w[2] == "ahead" || w[2] == "behind") {
            const Label* l = g ? g->gapText.get() : nullptr;
            // The ghost is ahead when the player is behind it: a plus sign.
            const std::string sign = w[2] == "ahead" ? "+" : "\u2212";
            // rfind with start 0 can only match at the front, so this is a "starts with" test:
            // "+0.42" is ahead. The minus is the character U+2212; a plain hyphen would not count
            // as behind.
            if (l && l->object().shown() && l->text.rfind(sign, 0) == 0) return true;
            error = "the gap reads '" + (l ? l->text : std::string("(no label)")) + "'";
            return false;
        }
        const SceneObject* car = g ? g->ghost_car() : nullptr;
        if (w[2] == "none") {
            if (!car) return true;
            error = "a ghost drives at " + where(car->position());
            return false;
        }
        // A car that isn't null means g isn't null either, so g->best() can be called here without
        // another test.
        if (!car || !g->best()) {
            error = "no ghost drives";
            return false;
        }
        if (noted->empty()) {
            error = "no run was noted";
            return false;
        }
        // The pose check at the end reads the noted tape, which only says something about this
        // ghost once its own tape is known to be the same.
        if (!same_tape(*g->best(), *noted, error)) return false;
        // While a replay runs, the ghost races on the replay's clock.
        if (const auto* replay = r.world().find_first<Replay>(true);
            replay && replay->watching() && replay->ghost.get() == g && g->ghost_t_s() != g->run_time_at(replay->replay_t_s())) {
            // Gives the replay's time twice, on the drive's clock and converted to the run's
            // clock; the second is the one the ghost's time must equal exactly.
            error = "the ghost is at " + std::to_string(g->ghost_t_s()) + " s, the replay at " + std::to_string(replay->replay_t_s()) +
                    " s of the drive, " + std::to_string(g->run_time_at(replay->replay_t_s())) + " s of the run";
            return false;
        }
        // Uses the ghost's own time, which has already been matched to the replay's when this
        // ghost belongs to a running replay.
        return at_pose(*car, noted->at(g->ghost_t_s()), g->ghost_t_s(), error);
    });
    add_replay_checks(runner);
}

}  // namespace rm::game
