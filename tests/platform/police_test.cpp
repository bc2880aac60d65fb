// Police: a police car finds the player's car, closes in, rams it, backs off and rams it again;
// with a patrol lane it keeps to the lane until the player comes near; its siren and its engine
// follow the car-sound setting.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/sound_generator.h"
#include "platform/police/police_car.h"
#include "platform/vehicle_fixture.h"

namespace rm::test {
namespace {

using platform::PoliceCar;

// Counts the collisions its object has with objects tagged "police".
class PoliceBumps : public Component {
public:
    // Grows by one for each entry into contact, not for each frame of touching, so a police car
    // that stays pressed against the player adds nothing more.
    int count = 0;
    void on_collision_enter(const Contact& c) override { count += c.other_tag == "police"; }
};

class PoliceTest : public DrivingFixture {
protected:
    // The player's car at the origin, a police car 64 m off facing away; POLICE_SET configures
    // its PoliceCar from the scene.
    void arena(const std::string& police_set, const std::string& extra = "") {
        templ("police", car_template("police", "{ \"type\": \"PoliceCar\" }"));
        templ("test_car", car_template("Player", "{ \"type\": \"VehicleController\" }"));
        // EXTRA goes straight after the police car's closing brace, so it must bring its own
        // leading comma. An empty POLICE_SET leaves the "set" key out altogether, and the
        // template's own values stand.
        scene("arena", std::string("{ \"objects\": [") + kGround +
                           ", { \"name\": \"Car\", \"template\": \"test_car\", \"position\": [0, 0, 0] }"
                           ", { \"name\": \"Police\", \"template\": \"police\", \"position\": [40, 0, -50], \"rotation\": [0, 180, 0]" +
                           (police_set.empty() ? "" : ", \"set\": { \".\": { \"PoliceCar\": { " + police_set + " } } }") + " }" + extra + "] }");
        make_world();
        load("arena");
        frames(1, kDt);
    }
    PoliceCar& police() { return *at("Police").get_component<PoliceCar>(); }
    // Measured between the two objects' positions, not between their bodies, so it stays above
    // zero even while they touch.
    float distance() { return glm::length(at("Police").position() - car().position()); }
};

TEST_F(PoliceTest, PoliceCarClosesInAndRamsThePlayerAgainAndAgain) {
    arena("");
    auto& bumps = car().add_component<PoliceBumps>();
    const float start = distance();
    // Stays at -1 until the first contact. A hit in the loop's very first frame gives 0, which is
    // why the check below accepts 0.
    float first_hit_s = -1;
    for (int i = 0; i < 40 * 50; ++i) {
        frames(1, kDt);
        if (first_hit_s < 0 && bumps.count > 0) first_hit_s = static_cast<float>(i) * kDt;
    }
    EXPECT_GT(start, 60);
    ASSERT_GE(first_hit_s, 0) << "it reached the player's car";
    EXPECT_LT(first_hit_s, 15);
    EXPECT_GE(bumps.count, 3) << "it backs off and comes again: separate contacts";
    // The police car's own tally against the player's: a contact that either side missed or
    // counted twice would set them apart.
    EXPECT_EQ(police().hits(), bumps.count) << "each contact seen from both sides";
    EXPECT_LT(distance(), 25) << "and stays on the player";
}

TEST_F(PoliceTest, PatrollingCarKeepsToItsLaneUntilThePlayerComesNear) {
    // Point A is where the police car already stands, facing along the first leg to B. The player
    // starts 64 m away, between the 40 m that begins a chase and the 80 m that ends one, so the
    // frame run by arena() does not set one off.
    arena("\"patrolPath\": \"Lane\", \"detectRange_m\": 40, \"loseRange_m\": 80",
          ", { \"name\": \"Lane\", \"components\": [ { \"type\": \"TrafficPath\" } ], \"children\": ["
          " { \"name\": \"A\", \"position\": [40, 0, -50] }, { \"name\": \"B\", \"position\": [40, 0, -250] },"
          " { \"name\": \"C\", \"position\": [100, 0, -250] }, { \"name\": \"D\", \"position\": [100, 0, -50] } ] }");
    car().set_position(Vec3(-300, 0, 300));
    drive_s(8);
    EXPECT_EQ(police().mode(), PoliceCar::Mode::patrol);
    EXPECT_LT(at("Police").position().z, -80) << "driving its lane";
    // A to B runs along x = 40, so this holds the car to within 3 m of its lane's line.
    EXPECT_NEAR(at("Police").position().x, 40, 3);
    EXPECT_FALSE(at("Police").get_component<SoundSource>()->playing()) << "no siren on patrol";

    // 20 m to the side, well inside the 40 m detection range.
    car().set_position(at("Police").position() + Vec3(-20, 0, 0));
    drive_s(0.5f);
    EXPECT_EQ(police().mode(), PoliceCar::Mode::chase);

    car().set_position(Vec3(-300, 0, 300));
    drive_s(0.5f);
    EXPECT_EQ(police().mode(), PoliceCar::Mode::patrol) << "lost it";
}

TEST_F(PoliceTest, TheGamesPoliceCarHuntsDown) {
    game_templates("police_car");
    templ("test_car", car_template("Player", "{ \"type\": \"VehicleController\" }"));
    scene("arena", std::string("{ \"objects\": [") + kGround +
                       ", { \"name\": \"Car\", \"template\": \"test_car\" }"
                       ", { \"name\": \"Police\", \"template\": \"police_car\", \"position\": [-30, 0, 60] } ] }");
    make_world();
    load("arena");
    auto& bumps = car().add_component<PoliceBumps>();
    for (int i = 0; i < 20 * 50 && bumps.count == 0; ++i) frames(1, kDt);
    EXPECT_EQ(at("Police").tag(), "police");
    // The loop stops at the first contact, so 0 here means the car never arrived within 1000
    // frames, and 2 that a single ram was counted twice.
    EXPECT_EQ(bumps.count, 1) << "one ram is one contact";
}

TEST_F(PoliceTest, SirenFollowsTheCarSoundSettingAtCreation) {
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        // Has to come before arena(), as the police car takes the setting when it is made.
        car_sound(on);
        arena("");
        drive_s(0.5f);
        const SoundSource& siren = *at("Police").get_component<SoundSource>();
        // With the sound off the siren's source still exists, at volume 0 and not playing, unlike
        // the engine's, which is not made at all.
        EXPECT_EQ(siren.volume, static_cast<float>(on));
        EXPECT_EQ(siren.playing(), on == 1);
        fresh_start();
    }
}

TEST_F(PoliceTest, ThePoliceEngineFollowsTheSameSettingAsItsSiren) {
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        car_sound(on);
        arena("");
        drive_s(0.5f);
        // The car can carry two SoundSources, siren and engine, so the engine is picked out by its
        // clip name rather than by get_component.
        const SoundSource* engine = nullptr;
        for (const auto& c : at("Police").components())
            if (auto* s = dynamic_cast<const SoundSource*>(c.get()); s && s->clip == "engine") engine = s;
        if (on == 0) {
            EXPECT_EQ(engine, nullptr) << "made without car sound: no engine to hear";
        } else {
            ASSERT_NE(engine, nullptr);
            EXPECT_TRUE(engine->playing());
            EXPECT_TRUE(engine->spatial);
            EXPECT_NE(engine->generator, nullptr);
        }
        fresh_start();
    }
}

}  // namespace
}  // namespace rm::test
