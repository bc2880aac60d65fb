// Marks on the ground: a trail laid along points is one seamless ribbon of quads, stretched while
// it runs straight; the quads of all trails share one ring that takes its oldest again, so memory
// stays bounded however long the car slides.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/render/frame_view.h"
#include "engine/render/ground_marks.h"
#include "engine/render/quality.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

Vec3 corner(const MarkField& f, int quad, int k) {
    const float* v = f.vertices().data() + quad * kMarkQuadFloats + k * kMarkVertexFloats;
    return {v[0], v[1], v[2]};
}

MarkLook flat_look() {
    MarkLook l;
    l.lift_m = 0;
    l.width_m = 0.2f;
    return l;
}

// Points every STEP metres round a circle of RADIUS about the origin, from angle 0.
Vec3 on_circle(float radius, float metres) { return {radius * std::sin(metres / radius), 0, radius * std::cos(metres / radius) }; }

TEST(GroundMarks, AStraightTrailIsAFewLongQuadsAndACurveManyShortOnes) {
    const MarkLook look = flat_look();
    MarkField f;
    for (int i = 0; i <= 60; ++i) f.lay(0, Vec3(0, 0, i * 0.5f), Vec3(0, 1, 0), 1, 0, look);
    // 30 m in quads of at most 6 m.
    EXPECT_EQ(f.count(), 5);
    EXPECT_NEAR(corner(f, 0, 0).z, 0, 1e-4f) << "the ribbon starts at the first point";
    EXPECT_NEAR(corner(f, 4, 2).z, 30, 1e-4f) << "and reaches the last one";
    EXPECT_NEAR(glm::distance(corner(f, 0, 0), corner(f, 0, 1)), look.width_m, 1e-4f);

    MarkField c;
    for (int i = 0; i <= 60; ++i) c.lay(0, on_circle(8, i * 0.5f), Vec3(0, 1, 0), 1, 0, look);
    EXPECT_GT(c.count(), 20) << "a tight curve is followed closely";
    for (int q = 0; q + 1 < c.count(); ++q) {
        // Each quad begins where the one before ends: no seams, no gaps.
        EXPECT_LT(glm::distance(corner(c, q, 2), corner(c, q + 1, 0)), 1e-4f) << q;
        EXPECT_LT(glm::distance(corner(c, q, 3), corner(c, q + 1, 1)), 1e-4f) << q;
    }
    // Every corner stays within half a width of the circle the wheel ran along.
    for (int q = 0; q < c.count(); ++q)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(glm::length(corner(c, q, k)), 8, 0.11f) << q;
}

TEST(GroundMarks, TheRingTakesItsOldestQuadsAgainAndTheTrailGoesOnWithoutSeams) {
    MarkLook look = flat_look();
    look.max_marks = 16;
    MarkField f;
    for (int i = 0; i <= 400; ++i) f.lay(0, on_circle(6, i * 0.5f), Vec3(0, 1, 0), 1, i * 0.01f, look);
    EXPECT_EQ(f.count(), 16);
    EXPECT_EQ(f.vertices().size(), 16u * kMarkQuadFloats) << "memory stays that of the ring";
    EXPECT_GT(f.laid(), 100u);
    // The newest quad ends where the wheel is now, and the one laid just before leads into it.
    const int newest = static_cast<int>((f.laid() - 1) % 16), before = (newest + 15) % 16;
    EXPECT_LT(glm::distance((corner(f, newest, 2) + corner(f, newest, 3)) * 0.5f, on_circle(6, 200)), 1e-3f);
    EXPECT_LT(glm::distance(corner(f, before, 2), corner(f, newest, 0)), 1e-4f);
    EXPECT_EQ(f.newest_serial(), (f.laid() - 1) % kMarkSerialWrap);
    // A ring of another size starts empty.
    look.max_marks = 8;
    f.lay(1, Vec3(50, 0, 0), Vec3(0, 1, 0), 1, 5, look);
    EXPECT_EQ(f.count(), 0);
    EXPECT_EQ(f.capacity(), 8);
}

TEST(GroundMarks, ALiftOrAJumpEndsTheRibbonAndTrailsNeverJoin) {
    const MarkLook look = flat_look();
    MarkField f;
    const Vec3 up(0, 1, 0);
    f.lay(0, Vec3(0, 0, 0), up, 1, 0, look);
    EXPECT_EQ(f.count(), 0) << "one point only starts a trail";
    EXPECT_TRUE(f.open(0));
    f.lay(0, Vec3(0, 0, 2), up, 1, 0, look);
    EXPECT_EQ(f.count(), 1);
    f.lift(0);
    EXPECT_FALSE(f.open(0));
    f.lay(0, Vec3(0, 0, 2.5f), up, 1, 0, look);
    EXPECT_EQ(f.count(), 1) << "after a lift the next point starts anew";
    // Put back 20 m away: no mark across the jump.
    f.lay(0, Vec3(20, 0, 2.5f), up, 1, 0, look);
    EXPECT_EQ(f.count(), 1);
    f.lay(0, Vec3(20, 0, 4), up, 1, 0, look);
    ASSERT_EQ(f.count(), 2);
    EXPECT_NEAR(corner(f, 1, 0).x, 19.9f, 1e-4f);
    // Two wheels side by side, laid in turns, stay two ribbons.
    MarkField two;
    for (int i = 0; i <= 10; ++i) {
        two.lay(0, Vec3(-0.8f, 0, i * 0.5f), up, 1, 0, look);
        two.lay(1, Vec3(0.8f, 0, i * 0.5f), up, 1, 0, look);
    }
    ASSERT_EQ(two.count(), 2);
    for (int q = 0; q < 2; ++q) {
        const float x = corner(two, q, 0).x;
        for (int k = 1; k < 4; ++k) EXPECT_NEAR(corner(two, q, k).x, x + (k % 2) * look.width_m, 1e-4f);
    }
    // Lifted by LIFT_M along the ground's normal, with the strength given.
    MarkLook raised = look;
    raised.lift_m = 0.05f;
    MarkField r;
    r.lay(0, Vec3(0, 1, 0), up, 0.4f, 0, raised);
    r.lay(0, Vec3(0, 1, 1), up, 0.4f, 0, raised);
    ASSERT_EQ(r.count(), 1);
    EXPECT_NEAR(corner(r, 0, 0).y, 1.05f, 1e-5f);
    EXPECT_NEAR(r.vertices()[5], 0.4f, 1e-5f);
}

// The frame draws a scene's marks while any still shows: not once they all faded, not while their
// object is hidden (which takes them off the ground).
class GroundMarksFrameTest : public WorldFixture {};

TEST_F(GroundMarksFrameTest, MarksAreDrawnUntilTheyFadeOrTheirObjectIsHidden) {
    scene("lot", R"({ "objects": [
      { "name": "Cam", "position": [0, 3, -6], "components": [ { "type": "Camera" } ] },
      { "name": "Marks", "components": [ { "type": "GroundMarks", "lifetime_s": 1, "fade_s": 0.5, "max_marks": 64 } ] }
    ] })");
    make_world();
    load("lot");
    frames(1);
    auto* marks = world->find_first<GroundMarks>();
    ASSERT_NE(marks, nullptr);
    FrameView view;
    auto gather = [&] { build_frame_view(*world, 16.0f / 9.0f, world->quality().current(), view); };
    gather();
    EXPECT_TRUE(view.marks.empty()) << "nothing laid yet";
    for (int i = 0; i <= 8; ++i) marks->lay(0, Vec3(0, 0, i * 0.5f), Vec3(0, 1, 0), 1);
    gather();
    ASSERT_EQ(view.marks.size(), 1u);
    EXPECT_EQ(view.marks[0].field, &marks->field());
    EXPECT_EQ(view.marks[0].look.max_marks, 64);
    frames(60);  // a second: still fading
    gather();
    EXPECT_EQ(view.marks.size(), 1u);
    EXPECT_NEAR(view.marks[0].now_s - marks->field().newest_s(), 1.0f, 0.05f);
    frames(40);
    gather();
    EXPECT_TRUE(view.marks.empty()) << "faded away";
    marks->lay(0, Vec3(0, 0, 10), Vec3(0, 1, 0), 1);
    marks->lay(0, Vec3(0, 0, 11), Vec3(0, 1, 0), 1);
    gather();
    EXPECT_EQ(view.marks.size(), 1u);
    marks->object().set_shown(false);
    frames(1);
    EXPECT_EQ(marks->field().count(), 0);
    gather();
    EXPECT_TRUE(view.marks.empty());
}

}  // namespace
}  // namespace rm::test
