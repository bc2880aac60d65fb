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
        g.follow(q.definition(level), level);
        EXPECT_FLOAT_EQ(g.top(), q.definition(level).resolution_scale) << level;
        EXPECT_FLOAT_EQ(g.floor(), resolution_floor(level)) << level;
        EXPECT_LT(g.floor(), g.top()) << level;
        EXPECT_FLOAT_EQ(g.scale(), g.top()) << level;
    }
    g.follow(q.definition(5), 5);
    feed(g, 100, 30);
    EXPECT_FLOAT_EQ(g.scale(), 0.7f);
    g.follow(q.definition(5), 5);
    EXPECT_FLOAT_EQ(g.scale(), 0.7f) << "the same level again keeps what the governor found";
    g.follow(q.definition(2), 2);
    EXPECT_FLOAT_EQ(g.scale(), 0.75f);
    EXPECT_FLOAT_EQ(g.floor(), 0.5f);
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
