// The street lamps' pools: the light each lamp gives the ground under it, as a point light would,
// added up where pools overlap, nothing beyond a lamp's reach, and a map that follows the lamps.
#include "engine/render/lamp_pools.h"

#include <gtest/gtest.h>

namespace rm {
namespace {

TEST(LampPools, EachLampLightsTheGroundUnderItAsAPointLightWould) {
    const std::vector<PoolLamp> lamps = {{Vec3(0, 6, 0), Vec3(1, 0.5f, 0.25f), 18, 0}, {Vec3(20, 6, 0), Vec3(1), 18, 0}};
    LampPools pools;
    bake_lamp_pools(lamps, pools);
    ASSERT_GT(pools.width, 0);
    // Right under the first lamp: its falloff at 6 m, the light straight down.
    const float under = pool_light(18, 6, 0);
    EXPECT_NEAR(under, 2.5f * (1 - 1.0f / 9) * (1 - 1.0f / 9) / (1 + 4.0f / 9), 1e-4) << "a point light's, sent down by its shade";
    const Vec3 e = pools.at(0.1f, 0.1f);
    EXPECT_NEAR(e.r, under, 0.02f);
    EXPECT_NEAR(e.g, under * 0.5f, 0.01f) << "in the lamp's colour";
    // Halfway, both add up; further out it fades, and beyond the reach there is none.
    EXPECT_NEAR(pools.at(10, 0).r, 2 * pool_light(18, 6, 10), 0.02f);
    EXPECT_GT(pools.at(5, 0).r, pools.at(0, 10).r);
    EXPECT_EQ(pools.at(0, 17.5f).r, 0.0f);
    EXPECT_EQ(pools.at(-100, 0).r, 0.0f) << "off the map";
    EXPECT_EQ(pool_light(18, 6, 17.5f), 0.0f);
    EXPECT_EQ(pool_light(18, 0, 2), 0.0f) << "a lamp on the ground lights nothing under it";

    // The map covers the lamps wherever they stand, and stays within its size for a big town.
    const std::vector<PoolLamp> town = {{Vec3(-900, 6, -900), Vec3(1), 18, 0}, {Vec3(900, 6, 900), Vec3(1), 18, 0}};
    bake_lamp_pools(town, pools);
    EXPECT_LE(pools.width, kMaxPoolPx);
    EXPECT_LE(pools.height, kMaxPoolPx);
    EXPECT_GT(pools.at(900, 900).r, 0.3f);
    EXPECT_GT(pools.at(-900, -900).r, 0.3f);
}

TEST(LampPools, TheKeyChangesWithAnyLamp) {
    std::vector<PoolLamp> lamps = {{Vec3(0, 6, 0), Vec3(1), 18, 0}, {Vec3(20, 6, 0), Vec3(1), 18, 0}};
    const auto key = lamp_pools_key(lamps);
    EXPECT_EQ(lamp_pools_key(lamps), key);
    lamps[1].position.z += 0.5f;
    EXPECT_NE(lamp_pools_key(lamps), key);
    lamps[1].position.z -= 0.5f;
    lamps[0].linear.g = 0.5f;
    EXPECT_NE(lamp_pools_key(lamps), key);
    lamps.pop_back();
    EXPECT_NE(lamp_pools_key(lamps), key);
}

}  // namespace
}  // namespace rm
