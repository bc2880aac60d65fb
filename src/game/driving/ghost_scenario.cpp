// Scenario commands for the ghost: note this run's tape, then find the ghost of the next run where
// the noted run's car was at the same time on the run's clock.
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scenario/scenario.h"
#include "engine/ui/widgets.h"
#include "game/driving/driving_scenario.h"
#include "game/driving/ghost.h"

namespace rm::game {

namespace {

std::string where(const Vec3& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// The kept ghost holds the noted tape, sample for sample.
bool same_tape(const DriveRecording& kept, const DriveRecording& noted, std::string& error) {
    if (kept.samples().size() != noted.samples().size()) {
        error = "the kept ghost has " + std::to_string(kept.samples().size()) + " samples, the noted run " +
                std::to_string(noted.samples().size());
        return false;
    }
    for (std::size_t i = 0; i < kept.samples().size(); ++i) {
        const CarSample &a = kept.samples()[i], &b = noted.samples()[i];
        if (a.t_s != b.t_s || a.pose.position != b.pose.position || a.pose.rotation != b.pose.rotation) {
            error = "sample " + std::to_string(i) + " of the kept ghost is at " + where(a.pose.position) + " at " +
                    std::to_string(a.t_s) + " s, the noted run's at " + where(b.pose.position);
            return false;
        }
    }
    return true;
}

}  // namespace

void add_ghost_checks(ScenarioRunner& runner) {
    auto noted = std::make_shared<DriveRecording>();
    // ghost note: keeps this run's tape so far for a later "expect ghost follows".
    runner.add_command("ghost", [noted](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        if (line.words.size() != 2 || line.words[1] != "note") {
            error = "usage: ghost note";
            return false;
        }
        const auto* g = r.world().find_first<GhostRun>();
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
        if (w.size() != 3 || (w[2] != "none" && w[2] != "follows" && w[2] != "ahead" && w[2] != "behind")) {
            error = "usage: expect ghost none|follows|ahead|behind";
            return false;
        }
        const auto* g = r.world().find_first<GhostRun>();
        if (w[2] == "ahead" || w[2] == "behind") {
            const Label* l = g ? g->gapText.get() : nullptr;
            // The ghost is ahead when the player is behind it: a plus sign.
            const std::string sign = w[2] == "ahead" ? "+" : "\u2212";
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
        if (!car || !g->best()) {
            error = "no ghost drives";
            return false;
        }
        if (noted->empty()) {
            error = "no run was noted";
            return false;
        }
        if (!same_tape(*g->best(), *noted, error)) return false;
        const CarPose want = noted->at(g->ghost_t_s());
        if (glm::length(car->position() - want.position) < 1e-3f && std::abs(glm::dot(car->rotation(), want.rotation)) > 0.99999f)
            return true;
        error = "the ghost is at " + where(car->position()) + " at " + std::to_string(g->ghost_t_s()) +
                " s; the noted run's car was at " + where(want.position);
        return false;
    });
}

}  // namespace rm::game
