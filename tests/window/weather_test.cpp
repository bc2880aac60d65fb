// Conditions and particles: a condition sets the whole look and the scene's own values win; snow
// and rain fall around the camera within the quality level's particle budget; emitters keep to
// their rate, their bursts and their lifetimes, and stop with their objects.
#include <gtest/gtest.h>

#include "engine/render/environment.h"
#include "engine/render/particles.h"
#include "engine/render/quality.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

class WeatherTest : public WorldFixture {
protected:
    Environment& env() { return *world->find_first<Environment>(); }
    ParticleSystem& ps(const std::string& path) { return *at(path).get_component<ParticleSystem>(); }
};

TEST_F(WeatherTest, AConditionSetsTheLookAndTheScenesOwnValuesWin) {
    scene("s", R"({ "objects": [ { "name": "Env", "components": [
      { "type": "Environment", "condition": "night", "fog_end_m": 90, "sun_color": [1, 0, 0], "clouds": 3 } ] } ] })");
    make_world();
    load("s");
    EnvironmentLook night;
    ASSERT_TRUE(environment_preset("night", night));
    const EnvironmentLook& l = env().look();
    EXPECT_EQ(l.sky, night.sky);
    EXPECT_EQ(l.stars, 1);
    EXPECT_EQ(l.fog_end_m, 90);
    EXPECT_EQ(l.sun, (Color{1, 0, 0, 1}));
    EXPECT_EQ(l.clouds, 1) << "a share of the sky, at most all of it";

    // Switching the condition keeps what the scene set and takes the rest from the new one.
    env().set_condition("snow");
    EnvironmentLook snow;
    environment_preset("snow", snow);
    EXPECT_EQ(env().look().sky, snow.sky);
    EXPECT_EQ(env().look().snow_cover, 1);
    EXPECT_EQ(env().look().precipitation, "snow");
    EXPECT_EQ(env().look().fog_end_m, 90);

    env().set_condition("fog of war");
    EXPECT_TRUE(logged("RENDER: unknown condition 'fog of war' on 'Env'; day"));
    EXPECT_EQ(env().look().precipitation, "none");
}

TEST_F(WeatherTest, TheConditionsDifferWhereAPlayerSeesThem) {
    EnvironmentLook day, night, snow, rain;
    ASSERT_TRUE(environment_preset("day", day) && environment_preset("night", night) &&
                environment_preset("snow", snow) && environment_preset("rain", rain));
    auto bright = [](const Color& c) { return c.r + c.g + c.b; };
    EXPECT_LT(bright(night.sky) * 5, bright(day.sky));
    EXPECT_LT(night.sun_intensity, day.sun_intensity);
    EXPECT_GT(snow.snow_cover, 0.5f);
    EXPECT_GT(rain.wetness, 0.5f);
    EXPECT_LT(rain.fog_end_m, day.fog_end_m);
    EXPECT_EQ(day.precipitation, "none");
    EXPECT_EQ(snow.precipitation, "snow");
    EXPECT_EQ(rain.precipitation, "rain");
    // A clear day has broken cloud; rain and snow come from an overcast sky.
    EXPECT_GT(day.clouds, 0.1f);
    EXPECT_GT(rain.clouds, day.clouds + 0.3f);
    EXPECT_GT(snow.clouds, day.clouds + 0.3f);
}

TEST_F(WeatherTest, WeatherFallsAroundTheCameraWithinTheBudget) {
    scene("s", R"({ "objects": [
      { "name": "Cam", "position": [500, 20, -300], "components": [ { "type": "Camera" } ] },
      { "name": "Env", "components": [ { "type": "Environment", "condition": "rain" } ] } ] })");
    make_world();
    load("s");
    world->quality().set_level(5);
    frames(30);
    const auto& drops = env().weather().particles();
    const int ultra = world->quality().definition(5).particle_budget;
    ASSERT_FALSE(drops.empty());
    EXPECT_LE(static_cast<int>(drops.size()), ultra);
    const Vec3 half = env().weather_look().area_m * 0.5f;
    for (const Particle& p : drops) {
        const Vec3 d = glm::abs(p.position - Vec3(500, 20, -300));
        ASSERT_TRUE(d.x <= half.x + 0.01f && d.y <= half.y + 0.01f && d.z <= half.z + 0.01f);
    }
    // A lower quality level holds fewer, from the next frame on.
    world->quality().set_level(0);
    frames(1);
    EXPECT_LE(static_cast<int>(env().weather().size()), world->quality().definition(0).particle_budget);

    env().set_condition("day");
    frames(1);
    EXPECT_EQ(env().weather().size(), 0u);
}

TEST_F(WeatherTest, EmittersKeepTheirRateBurstsAndLifetimes) {
    scene("s", R"({ "objects": [
      { "name": "Smoke", "components": [ { "type": "ParticleSystem", "kind": "smoke", "rate_per_s": 30, "lifetime_s": 1 } ] },
      { "name": "Boom", "components": [ { "type": "ParticleSystem", "kind": "explosion", "play_on_start": false } ] } ] })");
    make_world();
    load("s");
    world->quality().set_level(5);
    frames(30);  // half a second at 30 a second
    EXPECT_NEAR(static_cast<int>(ps("Smoke").field().size()), 15, 1);
    frames(120);  // each lives 0.75..1.25 s: the count levels off at the rate times the lifetime
    EXPECT_NEAR(static_cast<int>(ps("Smoke").field().size()), 30, 6);
    for (const Particle& p : ps("Smoke").field().particles()) EXPECT_LE(p.age_s, p.lifetime_s);

    // A burst is as big as the kind says, and no bigger than the quality level allows.
    EXPECT_EQ(ps("Boom").field().size(), 0u);
    ps("Boom").play();
    EXPECT_EQ(static_cast<int>(ps("Boom").field().size()), ps("Boom").look().burst);
    ps("Boom").clear();
    world->quality().set_level(0);
    ps("Boom").play();
    EXPECT_EQ(static_cast<int>(ps("Boom").field().size()), world->quality().definition(0).particle_budget);
    frames(120);
    EXPECT_EQ(ps("Boom").field().size(), 0u) << "an explosion does not go on emitting";

    // Frozen game time freezes the particles; hiding the object clears them.
    world->quality().set_level(5);
    world->set_time_scale(0);
    const std::size_t before = ps("Smoke").field().size();
    const Vec3 where = ps("Smoke").field().particles().front().position;
    frames(10);
    EXPECT_EQ(ps("Smoke").field().size(), before);
    EXPECT_EQ(ps("Smoke").field().particles().front().position, where);
    world->set_time_scale(1);
    at("Smoke").set_shown(false);
    EXPECT_EQ(ps("Smoke").field().size(), 0u);
}

TEST(ParticleField, WrappingKeepsWeatherInItsBoxAsTheCameraMoves) {
    EmitterLook rain;
    ASSERT_TRUE(particle_preset("rain", rain));
    ParticleField f;
    f.prewarm(rain, Vec3(0), Vec3(0, -1, 0), 500);
    ASSERT_EQ(f.size(), 500u);
    // The camera jumps 100 m: every drop is moved into the box around it, none is lost.
    f.wrap_around(Vec3(100, 0, 0), rain);
    EXPECT_EQ(f.size(), 500u);
    for (const Particle& p : f.particles()) ASSERT_LE(std::abs(p.position.x - 100), rain.area_m.x * 0.5f + 1e-3f);
    EXPECT_FALSE(particle_preset("glitter", rain));
}

}  // namespace
}  // namespace rm::test
