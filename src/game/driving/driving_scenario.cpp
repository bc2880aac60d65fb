/*
 * Gives a scenario runner commands that place an object, compare a value in the world with an
 * expected one, or run frames until something holds. Handlers check their word count before
 * reading arguments, and the count includes the command's own words. They return true on success,
 * or false with the reason in the error string. They keep nothing between calls, and the waiting
 * forms share one loop with a time limit.
 */
#include "game/driving/driving_scenario.h"

#include <cmath>
#include <functional>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scenario/scenario.h"
#include "engine/ui/widgets.h"
#include "game/driving/checkpoint_run.h"
#include "game/driving/damage.h"

namespace rm::game {

namespace {

// Returns false so that a handler can set the error and fail in one return statement.
bool usage(std::string& error, const char* text) {
    error = std::string("usage: ") + text;
    return false;
}

// Runs frames until DONE holds, for at most MAX_S seconds of frames.
bool run_until(ScenarioRunner& r, const std::string& max_text, const std::function<bool()>& done,
               const std::string& what, std::string& error) {
    // The limit arrives as text so that the messages can quote it as written; zero and negative
    // limits are refused.
    float max_s = 0;
    if (!ScenarioRunner::parse_float(max_text, max_s) || max_s <= 0) {
        error = "bad number of seconds '" + max_text + "'";
        return false;
    }
    // Part of a frame counts as a whole one: 1.1 s at 0.25 s a frame allows 5 frames.
    const int limit = static_cast<int>(std::ceil(max_s / r.dt()));
    for (int i = 0; i < limit; ++i) {
        // Tested before each frame, so a condition that already holds costs no frames.
        if (done()) return true;
        r.run_frames(1);
    }
    // The loop tests only before a frame, so what the last one brought about is seen here.
    if (done()) return true;
    error = what + " did not happen within " + max_text + " s";
    return false;
}

}  // namespace

void add_driving_checks(ScenarioRunner& runner) {
    runner.add_command("place", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        float v[4];
        // The path is word 1 and the numbers are words 2 to 5, so the count must be right before
        // they are read.
        if (w.size() != 6) return usage(error, "place PATH X Y Z HEADING");
        for (int i = 0; i < 4; ++i)
            if (!ScenarioRunner::parse_float(w[2 + i], v[i])) {
                error = "bad number '" + w[2 + i] + "'";
                return false;
            }
        SceneObject* o = r.object_at(w[1], error);
        if (!o) return false;
        o->set_position({v[0], v[1], v[2]});
        // Turned about the vertical axis: 0 leaves the object facing +Z and 90 turns it to +X. Any
        // earlier tilt is replaced.
        o->set_rotation(glm::angleAxis(glm::radians(v[3]), Vec3(0, 1, 0)));
        // A car put somewhere stands there: it keeps no speed from where it was.
        if (auto* body = o->get_component<RigidBody>()) {
            body->set_velocity(Vec3(0));
            body->set_angular_velocity(Vec3(0));
        }
        return true;
    });
    runner.add_command("expect fill", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() != 4) return usage(error, "expect fill PATH V");
        SceneObject* o = r.object_at(w[2], error);
        if (!o) return false;
        auto* image = o->get_component<Image>();
        // An object without an Image fails with its own message, apart from a wrong path or a
        // wrong amount.
        if (!image) {
            error = "'" + w[2] + "' is not an image";
            return false;
        }
        return ScenarioRunner::float_matches(w[3], image->fill_amount, error);
    });
    runner.add_command("expect near", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        float v[4];
        if (w.size() != 7) return usage(error, "expect near PATH X Y Z METRES");
        for (int i = 0; i < 4; ++i)
            if (!ScenarioRunner::parse_float(w[3 + i], v[i])) {
                error = "bad number '" + w[3 + i] + "'";
                return false;
            }
        SceneObject* o = r.object_at(w[2], error);
        if (!o) return false;
        const Vec3 p = o->position();
        // The distance includes height, and the limit itself passes: an object at (3, 4, 0) is
        // near (0, 0, 0) for 5 metres.
        if (glm::length(p - Vec3(v[0], v[1], v[2])) <= v[3]) return true;
        error = "'" + w[2] + "' is at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
        return false;
    });
    runner.add_command("expect health", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() != 3) return usage(error, "expect health V");
        auto* damage = r.world().find_first<Damage>(true);
        if (!damage) {
            error = "no crash-damage component in the scene";
            return false;
        }
        return ScenarioRunner::float_matches(w[2], damage->cani, error);
    });
    runner.add_command("expect countdown", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() != 3) return usage(error, "expect countdown V");
        auto* countdown = r.world().find_first<sayac>();
        // A scene without a countdown fails the check, whatever value was expected.
        if (!countdown) {
            error = "no countdown in the scene";
            return false;
        }
        return ScenarioRunner::float_matches(w[2], countdown->timeLeft, error);
    });
    runner.add_command("until", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        // The form is chosen by the second word together with the count; a known word with the
        // wrong count falls through to the usage text at the end.
        if (w.size() == 4 && (w[1] == "shown" || w[1] == "hidden")) {
            const bool want = w[1] == "shown";
            const std::string path = w[2];
            return run_until(
                r, w[3],
                [&] {
                    // An object that is gone (a coin picked up) counts as hidden.
                    SceneObject* o = r.world().find_path(path);
                    // Looked up anew on each test, as the object may appear or go while frames
                    // run. A missing one therefore ends a wait for "hidden" at once and keeps a
                    // wait for "shown" going.
                    return o ? o->shown() == want : !want;
                },
                "'" + path + "' " + w[1], error);
        }
        if (w.size() == 4 && w[1] == "timescale") {
            float v = 0;
            if (!ScenarioRunner::parse_float(w[2], v)) {
                error = "bad number '" + w[2] + "'";
                return false;
            }
            // Compared exactly, with no tolerance, so a scale that only comes close to V does not
            // end the wait.
            return run_until(r, w[3], [&] { return r.world().time_scale() == v; }, "time scale " + w[2], error);
        }
        if (w.size() == 5 && w[1] == "text") {
            const std::string path = w[2], want = w[3];
            return run_until(
                r, w[4],
                [&] {
                    // A missing object or one without a label is no error here, just not yet a
                    // match; the label's whole text must equal TEXT.
                    SceneObject* o = r.world().find_path(path);
                    auto* l = o ? o->get_component<Label>() : nullptr;
                    return l && l->text == want;
                },
                "text \"" + want + "\" at '" + path + "'", error);
        }
        if (w.size() == 4 && w[1] == "countdown" && w[2] == "rises") {
            // The countdown only ever runs down by itself: a rise is a checkpoint passed.
            auto* countdown = r.world().find_first<sayac>();
            if (!countdown) {
                error = "no countdown in the scene";
                return false;
            }
            // Each test compares with the one before, not with the start: 30, 28, 29 counts as a
            // rise although 29 is below 30. The first test compares the value with itself, so at
            // least one frame has to run.
            float last = countdown->timeLeft;
            return run_until(
                r, w[3],
                [&] {
                    const bool rose = countdown->timeLeft > last;
                    last = countdown->timeLeft;
                    return rose;
                },
                "a rise of the countdown", error);
        }
        // Reached when no form matched, so it lists them all.
        return usage(error, "until shown|hidden PATH MAX_S | until timescale V MAX_S | until text PATH \"TEXT\" MAX_S | "
                            "until countdown rises MAX_S");
    });
}

}  // namespace rm::game
