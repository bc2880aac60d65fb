// The drift lot's score: what a chain of drifts earns, when it is banked and when it is lost, and
// a session in a small lot: its clock, its end on the panel, its points shown, and the best
// session kept as the lot's ghost (a worse one leaves it).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/ui/widgets.h"
#include "game/driving/drift_score.h"
#include "game/driving/ghost.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

using game::DriftChain;
using game::DriftRules;
using game::DriftSample;
using End = DriftChain::End;

// A stretch of driving, in steps of 0.1 s.
struct Phase {
    float seconds;
    float angle_deg;
    float speed_kmh;
    bool hit = false;
    bool upside_down = false;
    float bonus = 0;  // a gate's points, handed over at the phase's start
};

struct ChainCase {
    const char* what;
    std::vector<Phase> phases;
    End end;           // how the last phase ends the chain (none: still running, or never begun)
    long value;        // the ended chain's worth, or the running one's
};

TEST(DriftChain, EarnsByAngleSpeedAndTimeIsBankedCleanlyOrLost) {
    const Phase straight{1.5f, 0, 60};
    // 30° at 60 km/h: 0.1 × 30 × 60 = 180 points a second before the multiplier.
    const std::vector<ChainCase> cases = {
        {"a drift, then straight: banked, ×2 after 2 s of drifting", {{3, 30, 60}, straight}, End::banked, 1080},
        {"a short drift: ×1", {{1, 30, 60}, straight}, End::banked, 180},
        {"a hit loses it", {{1, 30, 60}, {0.1f, 30, 60, true}}, End::crashed, 180},
        {"a spin-out loses it", {{1, 30, 60}, {0.1f, 130, 40}}, End::spun_out, 180},
        {"so does landing on the roof", {{1, 30, 60}, {0.1f, 30, 60, false, true}}, End::spun_out, 180},
        {"straightening up briefly keeps the chain", {{1.5f, 30, 60}, {0.5f, 0, 60}, {1, 30, 60}, straight}, End::banked, 900},
        {"wider than 60° scores as 60°", {{1, 80, 60}, straight}, End::banked, 360},
        {"the multiplier stops at ×5", {{13, 30, 60}, straight}, End::banked, 11700},
        {"too straight never drifts", {{3, 10, 80}, straight}, End::none, 0},
        {"too slow never drifts", {{3, 40, 20}, straight}, End::none, 0},
        {"a slow car's spin is no spin-out", {{1, 30, 60}, {0.1f, 150, 5}, {1.5f, 150, 5}}, End::banked, 180},
        {"a gate during a chain adds its points", {{1, 30, 60}, {0.5f, 30, 60, false, false, 100}}, End::none, 370},
        {"a gate outside a chain adds nothing", {{1, 0, 60, false, false, 100}, {1, 30, 60}, straight}, End::banked, 180},
        {"a hit before a drift ends nothing", {{0.1f, 0, 60, true}, {1, 30, 60}}, End::none, 180},
        {"the slide along the wall after a crash is no new chain", {{1, 30, 60}, {0.1f, 30, 60, true}, {0.8f, 30, 60}},
         End::crashed, 180},
    };
    for (const ChainCase& c : cases) {
        DriftChain chain{DriftRules{}};
        End last = End::none;
        for (const Phase& p : c.phases) {
            chain.add_bonus(p.bonus);
            const int steps = static_cast<int>(std::lround(p.seconds / 0.1f));
            for (int i = 0; i < steps; ++i) {
                const End e = chain.step(DriftSample{0.1f, p.angle_deg, p.speed_kmh, p.hit, p.upside_down});
                if (e != End::none) last = e;
            }
        }
        EXPECT_EQ(last, c.end) << c.what;
        const long worth = c.end == End::none ? chain.value() : chain.ended_value();
        EXPECT_NEAR(static_cast<double>(worth), static_cast<double>(c.value), 2.0) << c.what;
        if (c.end != End::none) {
            EXPECT_FALSE(chain.active()) << c.what;
        }
    }
}

TEST(DriftChain, TheEndOfTheSessionBanksARunningChain) {
    DriftChain chain{DriftRules{}};
    EXPECT_EQ(chain.finish(), End::none);
    for (int i = 0; i < 10; ++i) chain.step(DriftSample{0.1f, 30, 60});
    ASSERT_TRUE(chain.drifting());
    EXPECT_EQ(chain.finish(), End::banked);
    EXPECT_NEAR(static_cast<double>(chain.ended_value()), 180.0, 2.0);
    EXPECT_FALSE(chain.active());
}

const char* kLot = R"({"objects": [
    {"name": "Spawn", "tag": "Player"},
    {"name": "CarLoader", "components": [{"type": "LoadItem", "itemPosition": "Spawn", "items": ["lot_car"]}]},
    {"name": "Hud", "children": [
        {"name": "Time", "components": [{"type": "Label"}]},
        {"name": "Total", "components": [{"type": "Label"}]},
        {"name": "Best", "components": [{"type": "Label"}]},
        {"name": "Chain", "components": [{"type": "Label"}]},
        {"name": "PopUp", "components": [{"type": "Label"}]}]},
    {"name": "Panel", "children": [{"name": "Score", "components": [{"type": "Label"}]},
                                   {"name": "Best", "components": [{"type": "Label"}]}]},
    {"name": "Score", "components": [{"type": "DriftScore", "sessionS": 4, "ghost": "Ghost", "timeText": "Hud/Time",
        "totalText": "Hud/Total", "bestText": "Hud/Best", "chainText": "Hud/Chain", "popUpText": "Hud/PopUp",
        "panel": "Panel", "panelScore": "Panel/Score", "panelBest": "Panel/Best"}]},
    {"name": "Ghost", "components": [{"type": "GhostRun", "drift": "Score", "cars": "CarLoader"}]}]})";

class DriftSessionTest : public WorldFixture {
protected:
    void SetUp() override {
        templ("lot_car", R"({"name": "lot_car", "children": [{"name": "Body"}]})");
        scene("Lot", kLot);
        make_world();
        store->set_float("dilDeger", 2);
    }
    game::DriftScore& score() { return *world->find_first<game::DriftScore>(); }
    std::string text(const char* path) { return world->find_path(path)->get_component<Label>()->text; }
    // A session: the car (the spawn point, which carries the tag) slides along +x with its nose
    // DRIFT_DEG off its way at 54 km/h for DRIFT_S, then drives straight on.
    void session(float drift_s, float drift_deg = 30) {
        load("Lot");
        frames(2);
        SceneObject& car = at("Spawn");
        Vec3 at_now(0);
        for (int f = 0; score().run_s() < 4.0f && f < 600; ++f) {
            const bool sliding = f < drift_s * 60;
            at_now += Vec3(15.0f / 60.0f, 0, 0);
            car.set_position(at_now);
            car.set_rotation(glm::angleAxis(glm::radians(90.0f - (sliding ? drift_deg : 0.0f)), Vec3(0, 1, 0)));
            frames(1);
            if (f == 30) {
                EXPECT_EQ(world->find_path("Hud/Chain")->shown(), drift_s > 0.5f);
                EXPECT_EQ(text("Hud/Time"), "0:04");
            }
        }
        frames(2);
    }
    std::optional<game::DriveRecording> kept() { return game::load_ghost(game::ghost_file(data_dir.path(), "Lot"), "Lot", log); }
};

TEST_F(DriftSessionTest, ASessionEndsOnItsPanelAndTheBestIsKeptAsTheGhost) {
    session(1.5f);
    // 30° at 54 km/h for 1.5 s: 162 points a second.
    ASSERT_TRUE(score().over());
    EXPECT_EQ(score().banked_count(), 1);
    const long first = score().total();
    EXPECT_NEAR(static_cast<double>(first), 243.0, 5.0);
    EXPECT_EQ(text("Hud/PopUp"), "+" + std::to_string(first));
    EXPECT_EQ(text("Hud/Total"), "Total " + std::to_string(first));
    EXPECT_FALSE(world->find_path("Hud/Chain")->shown());
    EXPECT_TRUE(world->find_path("Panel")->shown());
    EXPECT_EQ(world->time_scale(), 0);
    EXPECT_EQ(text("Panel/Score"), "Score " + std::to_string(first));
    EXPECT_EQ(text("Panel/Best"), "New best!");
    auto ghost = kept();
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->result, static_cast<float>(first));

    // The next session races it; a worse one leaves it, and says the best on its panel.
    world->set_time_scale(1);
    session(1);
    EXPECT_NE(world->find_first<game::GhostRun>()->ghost_car(), nullptr);
    EXPECT_LT(score().total(), first);
    EXPECT_EQ(score().best(), first);
    EXPECT_EQ(text("Panel/Best"), "Best " + std::to_string(first));
    EXPECT_EQ(kept()->result, static_cast<float>(first));

    // A session without a drift is no best, even with no ghost kept.
    std::filesystem::remove(game::ghost_file(data_dir.path(), "Lot"));
    world->set_time_scale(1);
    session(0);
    EXPECT_EQ(score().total(), 0);
    EXPECT_FALSE(kept());
}

}  // namespace
}  // namespace rm::test
