// The frame-rate governor's decisions, fed made-up frame times: when it lowers and raises the
// resolution, by how much, and that it stays inside the quality level's range.
#include "engine/render/frame_governor.h"

#include <gtest/gtest.h>

#include "engine/render/quality.h"

namespace rm {
namespace {

constexpr float kPhoneMs = 1000.0f / 30.0f;

FrameGovernor governor(float floor, float top) {
    FrameGovernor g(kPhoneMs);
    g.set_range(floor, top);
    return g;
}

void feed(FrameGovernor& g, float ms, int frames) {
    for (int i = 0; i < frames; ++i) g.add_frame(ms);
}

TEST(FrameGovernor, SlowFramesLowerTheScaleStepByStepDownToTheFloor) {
    FrameGovernor g = governor(0.7f, 1.0f);
    EXPECT_FLOAT_EQ(g.scale(), 1.0f);
    feed(g, 50, 2);
    EXPECT_FLOAT_EQ(g.scale(), 1.0f) << "two slow frames are not yet a trend";
    feed(g, 50, 1);
    EXPECT_FLOAT_EQ(g.scale(), 1.0f - 1.0f / 16);
    feed(g, 50, 3);
    EXPECT_FLOAT_EQ(g.scale(), 1.0f - 2.0f / 16) << "the next step waits for 3 frames at the new scale";
    feed(g, 50, 300);
    EXPECT_FLOAT_EQ(g.scale(), 0.7f) << "never below the level's floor";
}

TEST(FrameGovernor, HeadroomRaisesTheScaleAfterSixtyFastFramesUpToTheTop) {
    FrameGovernor g = governor(0.5f, 0.75f);
    feed(g, 80, 3 * 4);
    ASSERT_FLOAT_EQ(g.scale(), 0.5f);
    feed(g, 20, 59);
    EXPECT_FLOAT_EQ(g.scale(), 0.5f);
    feed(g, 20, 1);
    EXPECT_FLOAT_EQ(g.scale(), 0.5f + 1.0f / 16);
    feed(g, 20, 60 * 10);
    EXPECT_FLOAT_EQ(g.scale(), 0.75f) << "never above the level's own scale";
}

TEST(FrameGovernor, AtItsFloorItDrawsLessFarWhereAllowedAndGivesTheDistanceBackFirst) {
    // A desktop's governor keeps the level's distance however slow the frames.
    FrameGovernor desk = governor(0.5f, 1.0f);
    feed(desk, 80, 3 * 100);
    EXPECT_FLOAT_EQ(desk.scale(), 0.5f);
    EXPECT_FLOAT_EQ(desk.reach(), 1.0f);

    FrameGovernor g = governor(0.5f, 1.0f);
    g.set_reach_floor(0.6f);
    feed(g, 80, 3 * 8);
    EXPECT_FLOAT_EQ(g.scale(), 0.5f) << "the pixels go first";
    EXPECT_FLOAT_EQ(g.reach(), 1.0f);
    feed(g, 80, 3);
    EXPECT_NEAR(g.reach(), 0.9f, 1e-5f);
    feed(g, 80, 3 * 100);
    EXPECT_FLOAT_EQ(g.reach(), 0.6f) << "never nearer than the floor";

    // Headroom gives the distance back before any pixels (the first step waits until the slow
    // frames have left the mean).
    feed(g, 20, 60 * 3 + FrameGovernor::kWindow);
    EXPECT_NEAR(g.reach(), 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ(g.scale(), 0.5f);
    feed(g, 20, 60);
    EXPECT_FLOAT_EQ(g.reach(), 1.0f);
    feed(g, 20, 60);
    EXPECT_FLOAT_EQ(g.scale(), 0.5f + 1.0f / 16);

    // A new level starts at its own distance.
    feed(g, 80, 3 * 100);
    ASSERT_LT(g.reach(), 1.0f);
    g.set_range(0.4f, 1.0f);
    EXPECT_FLOAT_EQ(g.reach(), 1.0f);
}

TEST(FrameGovernor, FramesNearTheTargetOrASingleSpikeChangeNothing) {
    struct Case {
        const char* what;
        std::vector<float> frames;
    };
    const Case cases[] = {
        {"on target", std::vector<float>(200, kPhoneMs)},
        {"just inside the band", std::vector<float>(200, 1.09f * kPhoneMs)},
        {"one long frame among good ones", {30, 30, 30, 30, 30, 30, 30, 55, 30, 30, 30, 30}},
        // Fast frames broken by one in the band start counting afresh.
        {"fast, then near target, then fast", [] {
             std::vector<float> f(50, 20.0f);
             f.insert(f.end(), 8, kPhoneMs);
             f.insert(f.end(), 50, 20.0f);
             return f;
         }()},
    };
    for (const Case& c : cases) {
        FrameGovernor g = governor(0.5f, 1.0f);
        feed(g, 80, 3);  // one step down, so that a raise would show too
        ASSERT_FLOAT_EQ(g.scale(), 1.0f - 1.0f / 16);
        for (float ms : c.frames) g.add_frame(ms);
        EXPECT_FLOAT_EQ(g.scale(), 1.0f - 1.0f / 16) << c.what;
    }
}

TEST(FrameGovernor, AStallOrARestartIsForgottenAndTheScaleKept) {
    for (bool by_restart : {false, true}) {
        FrameGovernor g = governor(0.5f, 1.0f);
        feed(g, 60, 3);
        const float lowered = g.scale();
        if (by_restart) {
            g.add_frame(900);  // a scene load, reported as such
            g.restart();
        } else {
            g.add_frame(4000);  // the page was away for four seconds
        }
        feed(g, 30, 10);
        EXPECT_FLOAT_EQ(g.scale(), lowered) << by_restart;
        EXPECT_NEAR(g.mean_ms(), 30, 1e-4) << by_restart;
    }
    // A steady 3 frames a second is no stall: it is what the governor is for.
    FrameGovernor g = governor(0.7f, 1.0f);
    feed(g, 333, 3);
    EXPECT_LT(g.scale(), 1.0f);
}

TEST(FrameGovernor, FollowsTheQualityLevelsRangeAndStartsANewLevelAtItsTop) {
    Quality q;
    FrameGovernor g(kPhoneMs);
    for (int level = 0; level < Quality::kLevels; ++level) {
        g.follow(q.definition(level));
        EXPECT_FLOAT_EQ(g.top(), q.definition(level).resolution_scale) << level;
        EXPECT_FLOAT_EQ(g.floor(), q.definition(level).scale_floor) << level;
        EXPECT_LT(g.floor(), g.top()) << level;
        EXPECT_FLOAT_EQ(g.scale(), g.top()) << level;
    }
    g.follow(q.definition(5));
    feed(g, 100, 30);
    EXPECT_FLOAT_EQ(g.scale(), 0.7f);
    g.follow(q.definition(5));
    EXPECT_FLOAT_EQ(g.scale(), 0.7f) << "the same level again keeps what the governor found";
    g.follow(q.definition(2));
    EXPECT_FLOAT_EQ(g.scale(), 0.75f);
    EXPECT_FLOAT_EQ(g.floor(), 0.5f);
}

TEST(Quality, OnAPhonesScreenEachLevelDrawsNoMoreThanItsOwnAndTheOrderOfTheLevelsHolds) {
    Quality q;
    for (int i = 0; i < Quality::kLevels; ++i) {
        const QualityLevel& own = q.definition(i);
        const QualityLevel& phone = q.phone_definition(i);
        EXPECT_EQ(phone.name, own.name);
        EXPECT_EQ(phone.msaa_samples, 0) << own.name;
        EXPECT_FLOAT_EQ(phone.resolution_scale, own.resolution_scale) << "a phone that can draws the level's top";
        EXPECT_LE(phone.scale_floor, own.scale_floor) << own.name;
        EXPECT_LE(phone.draw_distance_m, own.draw_distance_m) << own.name;
        EXPECT_LE(phone.particle_budget, own.particle_budget) << own.name;
        EXPECT_LE(phone.bloom_levels, own.bloom_levels) << own.name;
        EXPECT_LE(phone.ibl_cube_px, own.ibl_cube_px) << own.name;
        // What makes a level worth more stays: its float target with bloom and the sky's cube,
        // its shadows and the lights of each mesh.
        EXPECT_EQ(phone.hdr, own.hdr) << own.name;
        EXPECT_EQ(phone.hdr, phone.bloom_levels > 0 && phone.ibl_cube_px > 0) << own.name;
        EXPECT_LE(phone.shadow_map_px, own.shadow_map_px) << own.name;
        EXPECT_EQ(phone.shadow_map_px > 0, own.shadow_map_px > 0) << own.name;
        EXPECT_EQ(phone.lights_per_object, own.lights_per_object) << own.name;
        if (i == 0) continue;
        const QualityLevel& lower = q.phone_definition(i - 1);
        EXPECT_GE(phone.resolution_scale, lower.resolution_scale) << own.name;
        EXPECT_GT(phone.draw_distance_m, lower.draw_distance_m) << own.name;
        EXPECT_GT(phone.particle_budget, lower.particle_budget) << own.name;
        EXPECT_GE(phone.bloom_levels, lower.bloom_levels) << own.name;
        EXPECT_GE(phone.lights_per_frame, lower.lights_per_frame) << own.name;
        EXPECT_GE(phone.shadow_map_px, lower.shadow_map_px) << own.name;
    }
    EXPECT_GE(q.phone_definition(5).draw_distance_m, 1.5f * q.phone_definition(2).draw_distance_m)
        << "Ultra sees clearly further than Medium on a phone too";
}

TEST(Quality, APhonesScreenSwitchesTheDefinitionInUseNotTheLevel) {
    Quality q;
    q.set_level(5);
    const unsigned before = q.changes();
    EXPECT_EQ(q.current().msaa_samples, 4);
    q.set_phone(true);
    EXPECT_TRUE(q.phone());
    EXPECT_EQ(q.level(), 5);
    EXPECT_EQ(q.current().draw_distance_m, q.phone_definition(5).draw_distance_m);
    EXPECT_EQ(q.current().msaa_samples, 0);
    EXPECT_GT(q.changes(), before) << "a renderer and the page notice the new definition";
    q.set_level(0);
    EXPECT_EQ(q.current().draw_distance_m, q.phone_definition(0).draw_distance_m);
    q.set_phone(false);
    q.set_level(5);
    EXPECT_EQ(q.current().msaa_samples, 4) << "a desktop keeps every level as it is";

    // The governor may go as low as the phone's floor.
    FrameGovernor g(kPhoneMs);
    q.set_phone(true);
    g.follow(q.current());
    feed(g, 100, 60);
    EXPECT_FLOAT_EQ(g.scale(), q.phone_definition(5).scale_floor);
    EXPECT_LT(g.scale(), q.definition(5).scale_floor);
}

TEST(FrameGovernor, ShadowMapsFollowTheScreensSizeNeverPastTheLevels) {
    struct Case {
        int level_px, w, h, px;
    };
    const Case cases[] = {
        {4096, 1280, 720, 4096},  // a desktop's window keeps every level's own size
        {4096, 960, 540, 4096},
        {1024, 720, 405, 1024},
        {4096, 915, 412, 2048},   // a phone held sideways, at one pixel per CSS pixel
        {2048, 686, 309, 2048},
        {2048, 366, 165, 1024},
        {4096, 100, 60, 512},
        {1024, 100, 60, 512},
        {256, 100, 60, 256},
        {0, 915, 412, 0},         // no shadows
    };
    for (const Case& c : cases) EXPECT_EQ(shadow_map_for_screen(c.level_px, c.w, c.h), c.px) << c.level_px << " " << c.w;
}

}  // namespace
}  // namespace rm
