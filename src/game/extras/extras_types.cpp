/*
 * Makes this folder's components known to the type registry and gives scenario scripts commands to
 * set up and check them. Each command gets its line split into words, where the command's own name
 * counts too, so in "expect steer V" the value is w[2]. A handler returns true when its step
 * succeeds; otherwise it returns false with the reason in error. Commands such as "tip", "launch",
 * "tilt" and "vibrator" change the world, while those starting with "expect" compare its present
 * state with the script.
 */
#include "game/extras/extras_types.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/audio/sound_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/scenario/scenario.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/extras/camera_views.h"
#include "game/extras/car_rescue.h"
#include "game/extras/control_hints.h"
#include "game/extras/controls.h"
#include "game/extras/driving_aids.h"
#include "game/extras/run_record.h"
#include "game/extras/touch_scheme.h"
#include "game/extras/vibration.h"
#include "game/extras/speed_units.h"
#include "platform/vehicle/player_car.h"
#include "platform/vehicle/vehicle_controller.h"

namespace rm::game {

// Ties each component class to the text the registry knows it by. A new component of this kind
// needs its own line here, and renaming a text breaks whatever refers to the type by it.
void register_extras_types(TypeRegistry& types) {
    types.add<CameraViews>("CameraViews");
    types.add<SpeedUnitOption>("SpeedUnitOption");
    types.add<SpeedUnitDisplay>("SpeedUnitDisplay");
    types.add<CarRescue>("CarRescue");
    types.add<HintLabel>("HintLabel");
    types.add<RunRecord>("RunRecord");
    types.add<DrivingAidsOption>("DrivingAidsOption");
    types.add<DrivingAidsLink>("DrivingAidsLink");
    types.add<TouchSchemeOption>("TouchSchemeOption");
    types.add<TouchScheme>("TouchScheme");
    types.add<TiltSensitivityOption>("TiltSensitivityOption");
    types.add<VibrationOption>("VibrationOption");
    types.add<ControlBindingsLink>("ControlBindingsLink");
    types.add<ControlsOption>("ControlsOption");
}

namespace {

// These words are also what "expect camera" compares its argument with, so changing one changes
// the script language. The "?" after the switch is reached only by a value outside the
// enumerators.
const char* view_name(CameraView v) {
    switch (v) {
    case CameraView::chase: return "chase";
    case CameraView::hood: return "hood";
    case CameraView::top: return "top";
    }
    return "?";
}

// Where the camera stands for view V, seen from CAR; empty when it is right.
std::string misplaced(CameraView v, const SceneObject& cam, const SceneObject& car) {
    const Vec3 d = cam.position() - car.position();
    // Distance along the car's nose, negative behind it. On level ground a camera 6 m back and 2 m
    // up gives along = -6 and above = 2, which fits chase; top looks at the height alone.
    const float along = glm::dot(d, car.forward());
    const float above = d.y;
    bool ok = false;
    switch (v) {
    case CameraView::chase: ok = along < -2.0f && along > -10.0f && above > 0.5f && above < 5.0f; break;
    case CameraView::hood: ok = glm::length(d) < 2.0f && above > 0.5f; break;
    case CameraView::top: ok = above > 15.0f; break;
    }
    if (ok) return {};
    return "the camera stands " + std::to_string(along) + " m ahead of the car and " + std::to_string(above) +
           " m above it";
}

// Returns false in every case, so a handler can set the message and fail in a single return
// statement.
bool bad_number(const std::string& word, std::string& error) {
    error = "bad number '" + word + "'";
    return false;
}

void add_rescue_commands(ScenarioRunner& runner) {
    runner.add_command("tip", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() != 3 || (w[2] != "side" && w[2] != "roof")) {
            error = "usage: tip PATH side|roof";
            return false;
        }
        SceneObject* o = r.object_at(w[1], error);
        if (!o) return false;
        const float roll = glm::radians(w[2] == "side" ? 90.0f : 180.0f);
        // Raises the object by 1.2 m before the roll, which gives the turned body room above the
        // spot it stood on.
        o->set_position(o->position() + Vec3(0, 1.2f, 0));
        // Multiplying on the right rolls it about its own Z axis, whatever way it faces; on the
        // left it would turn about the world's.
        o->set_rotation(o->rotation() * glm::angleAxis(roll, Vec3(0, 0, 1)));
        // Clears the motion it had, which would otherwise carry on in the new pose. An object
        // without a rigid body is still tipped, whereas "launch" needs one.
        if (auto* body = o->get_component<RigidBody>()) {
            body->set_velocity(Vec3(0));
            body->set_angular_velocity(Vec3(0));
        }
        return true;
    });
    // Sends a car off along its nose at SPEED metres a second, as if it had been driven up to it.
    runner.add_command("launch", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        float speed = 0;
        if (w.size() != 3) {
            error = "usage: launch PATH SPEED";
            return false;
        }
        if (!ScenarioRunner::parse_float(w[2], speed)) return bad_number(w[2], error);
        SceneObject* o = r.object_at(w[1], error);
        if (!o) return false;
        auto* body = o->get_component<RigidBody>();
        if (!body) {
            error = "'" + w[1] + "' has no rigid body";
            return false;
        }
        // Replaces the whole velocity, so earlier sideways or vertical motion is gone. A speed of
        // 10 equals 36 km/h.
        body->set_velocity(o->forward() * speed);
        return true;
    });
    // The car stands on its wheels on one of the scene's road pieces (the children of "Roads"),
    // facing along it (on a round tile, along the nearest road into it).
    runner.add_command("expect on", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() != 4 || w[2] != "road") {
            error = "usage: expect on road PATH";
            return false;
        }
        SceneObject* o = r.object_at(w[3], error);
        // Looks for "Roads" only once the car is found, so error keeps the message of the lookup
        // that failed and one null check covers both.
        SceneObject* roads = o ? r.object_at("Roads", error) : nullptr;
        if (!roads) return false;
        const Vec3 at = o->position();
        SceneObject* road = nearest_road(roads, at);
        if (!road) {
            error = "the scene has no road pieces";
            return false;
        }
        const RoadFootprint f = road_footprint(*road);
        const Vec3 on = closest_on_road(f, at, 0, 0);
        // Measured in the ground plane only; the height of the car above the road piece plays no
        // part.
        const float off_road = std::hypot(on.x - at.x, on.z - at.z);
        const Vec3 heading(o->forward().x, 0, o->forward().z);
        // A car standing on its nose has almost no horizontal heading, and normalizing that would
        // divide by about zero. +Z then stands in as the direction to ask with, and aligned is set
        // to 0 below so that the check fails.
        const Vec3 facing = rescue_heading(piece_to_face(roads, *road, at),
                                           glm::length(heading) > 1e-3f ? glm::normalize(heading) : Vec3(0, 0, 1));
        const float aligned = glm::length(heading) > 1e-3f ? glm::dot(glm::normalize(heading), facing) : 0;
        // An up.y of 0.95 allows a lean of about 18 degrees, 0.985 a deviation of about 10 degrees
        // from the road's direction, and the offset must stay under 1 cm.
        if (o->up().y > 0.95f && off_road < 0.01f && aligned > 0.985f) return true;
        error = "'" + w[3] + "' at (" + std::to_string(at.x) + ", " + std::to_string(at.z) + ") leans to " +
                std::to_string(o->up().y) + " (up), " + std::to_string(off_road) + " m off the road '" + road->name() +
                "', " + std::to_string(glm::degrees(std::acos(std::clamp(aligned, -1.0f, 1.0f)))) + " degrees off along it";
        return false;
    });
    runner.add_command("expect upright", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        float heading = 0;
        if (w.size() != 4) {
            error = "usage: expect upright PATH HEADING";
            return false;
        }
        if (!ScenarioRunner::parse_float(w[3], heading)) return bad_number(w[3], error);
        SceneObject* o = r.object_at(w[2], error);
        if (!o) return false;
        const Vec3 f = o->forward();
        // Heading 0 is along +Z and 90 along +X, in the range -180 to 180.
        float found = glm::degrees(std::atan2(f.x, f.z));
        float off = std::fmod(std::abs(found - heading), 360.0f);
        // Takes the shorter way round the circle. Found -175 against an expected 180 differs by
        // 355, which becomes 5 and passes the limit of 10.
        off = std::min(off, 360.0f - off);
        if (o->up().y > 0.95f && off < 10.0f) return true;
        error = "'" + w[2] + "' leans to " + std::to_string(o->up().y) + " (up) heading " + std::to_string(found);
        return false;
    });
}

// Serves both the comparison and the message of "expect run medal". "none" is a real result that a
// script can expect, unlike the "?" for values outside the enumerators.
const char* medal_name(Medal m) {
    switch (m) {
    case Medal::gold: return "gold";
    case Medal::silver: return "silver";
    case Medal::bronze: return "bronze";
    case Medal::none: return "none";
    }
    return "?";
}

void add_run_commands(ScenarioRunner& runner) {
    runner.add_command("expect arrow", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() != 4 || w[2] != "toward") {
            error = "usage: expect arrow toward PATH";
            return false;
        }
        auto* run = r.world().find_first<RunRecord>();
        SceneObject* target = r.object_at(w[3], error);
        if (!target) return false;
        // Without a RunRecord the arrow is null as well, so the check below also covers run before
        // it is used further down.
        SceneObject* arrow = run ? run->arrow.get() : nullptr;
        if (!arrow || !arrow->shown()) {
            error = "no arrow is shown";
            return false;
        }
        // Compares the objects themselves. The direction alone wouldn't do, as another gate may
        // lie on the same line.
        if (run->next_gate() != target) {
            error = "the arrow points at '" + (run->next_gate() ? run->next_gate()->path() : std::string("nothing")) + "'";
            return false;
        }
        Vec3 d = target->position() - arrow->position();
        // Only the direction on the ground counts, so a gate higher or lower than the arrow
        // doesn't spoil the match. The 0.99 below allows about 8 degrees, and a target straight
        // above or below fails because no direction is left.
        d.y = 0;
        if (glm::length(d) > 1e-3f && glm::dot(glm::normalize(d), arrow->forward()) > 0.99f) return true;
        error = "the arrow does not face '" + w[3] + "'";
        return false;
    });
    runner.add_command("expect run", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        auto* run = r.world().find_first<RunRecord>();
        // Both forms of this command need a run that has ended, so this is tested ahead of the
        // words that select one.
        if (!run || !run->finished()) {
            error = "no finished run in the scene";
            return false;
        }
        if (w.size() == 4 && w[2] == "medal") {
            if (w[3] == medal_name(run->medal_won())) return true;
            error = std::string("the medal is ") + medal_name(run->medal_won());
            return false;
        }
        if (w.size() == 3 && w[2] == "best") {
            const float best = r.world().store().get_float("BestTime" + r.world().active_scene().name);
            // Exact equality is meant here: the step passes when the scene's stored best is this
            // very run's time, not merely one close to it.
            if (best == run->run_s()) return true;
            error = "the best time is " + std::to_string(best) + " s, the run took " + std::to_string(run->run_s()) + " s";
            return false;
        }
        error = "usage: expect run medal gold|silver|bronze|none | expect run best";
        return false;
    });
}

void add_steer_command(ScenarioRunner& runner) {
    runner.add_command("expect steer", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() != 3) {
            error = "usage: expect steer V";
            return false;
        }
        auto* car = r.world().find_first<platform::VehicleController>();
        if (!car) {
            error = "no player's car in the scene";
            return false;
        }
        // The expected value is a share of full lock, not an angle: with a maximum of 30 degrees,
        // a wheel turned by 15 gives 0.5.
        const float full = glm::radians(car->maxSteerAngle_deg);
        return ScenarioRunner::float_matches(w[2], car->physics().steer_angle_rad() / full, error);
    });
}

// The reverse of the function of the same name in controls.cpp: it reads a script's word into a
// device. An unknown word leaves device as it was and returns false.
bool device_word(const std::string& word, BindDevice& device) {
    if (word == "keyboard") device = BindDevice::keyboard;
    else if (word == "gamepad") device = BindDevice::gamepad;
    else return false;
    return true;
}

void add_controls_commands(ScenarioRunner& runner) {
    // expect binding keyboard|gamepad ACTION KEY: the key the input drives ACTION with now.
    runner.add_command("expect binding", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        BindDevice device{};
        // The count is tested first, since the later conditions read w[2] and w[3] and rely on the
        // short circuit.
        if (w.size() != 5 || !device_word(w[2], device) || !Bindings::is_action(w[3])) {
            error = "usage: expect binding keyboard|gamepad ACTION KEY";
            return false;
        }
        const std::string_view found = r.world().input().bindings().key(w[3], device);
        // KEY is the key's internal name, such as "left_shift", not the text on the panel's
        // button. It is checked against the input's live bindings, not against the store.
        if (found == w[4]) return true;
        error = "'" + w[3] + "' is on '" + std::string(found) + "'";
        return false;
    });
    // expect car faster|slower KMH: the player's car's speed.
    runner.add_command("expect car", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        float kmh = 0;
        if (w.size() != 4 || (w[2] != "faster" && w[2] != "slower") || !ScenarioRunner::parse_float(w[3], kmh)) {
            error = "usage: expect car faster|slower KMH";
            return false;
        }
        auto* car = r.world().find_first<platform::VehicleController>();
        if (!car) {
            error = "no player's car in the scene";
            return false;
        }
        // Driving backwards counts as well, so -20 is treated as 20. Both comparisons are strict:
        // a car at exactly KMH is neither faster nor slower.
        const float found = std::abs(car->speed_kmh());
        if (w[2] == "faster" ? found > kmh : found < kmh) return true;
        error = "the car goes " + std::to_string(found) + " km/h";
        return false;
    });
    // expect horn on|off (the action held) | playing|silent (heard).
    runner.add_command("expect horn", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() != 3 || (w[2] != "on" && w[2] != "off" && w[2] != "playing" && w[2] != "silent")) {
            error = "usage: expect horn on|off|playing|silent";
            return false;
        }
        auto* car = r.world().find_first<platform::VehicleController>();
        if (!car) {
            error = "no player's car in the scene";
            return false;
        }
        const SoundSource* s = car->horn_sound();
        // A car without a horn sound counts as silent, so "silent" passes for it and the message
        // adds that the sound is absent.
        const bool playing = s && s->playing();
        // The last part handles two words at once: for "silent" the left side is false, so it
        // passes when nothing plays. Held and heard are separate questions, one asked of the
        // action and the other of the sound source.
        const bool ok = w[2] == "on" ? car->horn_on() : w[2] == "off" ? !car->horn_on() : (w[2] == "playing") == playing;
        if (ok) return true;
        error = std::string("the horn is ") + (car->horn_on() ? "on" : "off") + (s ? "" : ", without a sound") +
                (playing ? ", playing" : ", silent");
        return false;
    });
}

}  // namespace

// A phone's sensors and vibration, played: "tilt X Y" reports gravity at X, Y in the screen's
// plane (in g: 0 1 is the phone held upright), "tilt none" a device without the sensor;
// "vibrator" gives the device a vibrator that writes each buzz to the log ("VIBRATE: 25 ms"),
// "expect buzzes N" counts them since.
void add_phone_commands(ScenarioRunner& runner) {
    // Shared by two commands and the vibrate callback, which all run after this function has
    // returned. A captured reference to a local counter would dangle by then.
    auto buzzes = std::make_shared<int>(0);
    runner.add_command("tilt", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        TiltReading& t = r.world().input().tilt;
        if (w.size() == 2 && w[1] == "none") {
            // Resets the whole reading to its defaults, so no earlier direction remains from a
            // previous "tilt X Y".
            t = {};
            return true;
        }
        float x = 0, y = 0;
        if (w.size() != 3 || !ScenarioRunner::parse_float(w[1], x) || !ScenarioRunner::parse_float(w[2], y)) {
            error = "usage: tilt X Y | tilt none";
            return false;
        }
        t.known = true;
        t.down = {x, y};
        return true;
    });
    runner.add_command("vibrator", [buzzes](ScenarioRunner& r, const ScenarioLine&, std::string&) {
        World& w = r.world();
        *buzzes = 0;
        // The count grows only through this callback, so buzzes before a "vibrator" line aren't
        // counted, and a second such line starts again from 0.
        w.input().vibrate = [buzzes, &log = w.log()](int ms) {
            ++*buzzes;
            log.info("VIBRATE: " + std::to_string(ms) + " ms");
        };
        return true;
    });
    runner.add_command("expect buzzes", [buzzes](ScenarioRunner&, const ScenarioLine& line, std::string& error) {
        if (line.words.size() != 3) {
            error = "usage: expect buzzes N";
            return false;
        }
        // Compared as text, so N has to be written plainly: "3" matches three buzzes, "03"
        // doesn't.
        if (std::to_string(*buzzes) == line.words[2]) return true;
        error = "the device vibrated " + std::to_string(*buzzes) + " times";
        return false;
    });
}

// The one entry point for a runner that needs these commands; the helper groups above take effect
// only through their calls here.
void add_extras_scenario_commands(ScenarioRunner& runner) {
    add_steer_command(runner);
    add_phone_commands(runner);
    add_controls_commands(runner);
    add_rescue_commands(runner);
    add_run_commands(runner);
    runner.add_command("expect camera", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() != 3) {
            error = "usage: expect camera chase|hood|top";
            return false;
        }
        auto* views = r.world().find_first<CameraViews>();
        if (!views) {
            error = "no camera views in the scene";
            return false;
        }
        // Settles the view's name first, because misplaced picks its limits by the current view. A
        // camera in the right place for the wrong view thus fails here with the view's name.
        if (w[2] != view_name(views->view())) {
            error = std::string("the view is ") + view_name(views->view());
            return false;
        }
        const SceneObject* car = platform::find_player_car(r.world());
        if (!car) {
            error = "no player's car in the scene";
            return false;
        }
        // misplaced returns an empty text for a good position, so the same text is both the
        // verdict and the message.
        error = misplaced(views->view(), views->object(), *car);
        return error.empty();
    });
}

}  // namespace rm::game
