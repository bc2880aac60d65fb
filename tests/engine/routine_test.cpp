// Timed routines and the time scale.
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace rm::test {
namespace {

// Coroutines on a test component append to its marks, and the tests read that log and
// routine_count() to see how far each routine got. The fixture builds a world with one such
// component. start_routine runs a routine up to its first co_await, and frames() then advances the
// world, which resumes routines whose wait is over.
class Timer : public Component {
public:
    std::vector<std::string> marks;
    static void describe(TypeBuilder<Timer>&) {}
    Routine wait_then_mark(float s) {
        marks.push_back("begin");
        co_await wait_seconds(s);
        marks.push_back("after " + std::to_string(static_cast<int>(world().time().frame)));
    }
    Routine frame_by_frame() {
        for (int i = 0; i < 3; ++i) {
            std::string mark = "f";
            mark += std::to_string(world().time().frame);
            marks.push_back(mark);
            co_await next_frame();
        }
    }
    Routine stops_itself() {
        marks.push_back("one");
        co_await next_frame();
        stop_routines();
        marks.push_back("two");  // the rest of this step runs; the routine ends at its next wait
        co_await next_frame();
        marks.push_back("never");
    }
};

class RoutineTest : public WorldFixture {
protected:
    // Borrowed from the scene's object, so it must not be used once that object is destroyed.
    Timer* timer = nullptr;
    RoutineTest() {
        // Registered before the load, because the scene refers to the component by this name.
        types.add<Timer>("Timer");
        scene("A", R"({"objects": [{"name": "t", "components": [{"type": "Timer"}]}]})");
        make_world();
        load("A");
        timer = at("t").get_component<Timer>();
    }
};

TEST_F(RoutineTest, FirstPartRunsAtOnceAndTheWaitCountsGameTime) {
    timer->start_routine(timer->wait_then_mark(0.5f));
    EXPECT_EQ(timer->marks, (std::vector<std::string>{"begin"}));
    // 29 frames of 1/60 s make about 0.483 s, short of the 0.5 s wait; the 30th reaches it, hence
    // "after 30".
    frames(29, 1.0f / 60);
    EXPECT_EQ(timer->marks.size(), 1u);
    frames(1, 1.0f / 60);
    ASSERT_EQ(timer->marks.size(), 2u);
    EXPECT_EQ(timer->marks[1], "after 30");
    EXPECT_EQ(timer->routine_count(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesWaitsButNotFrameWaitsOrFrameTime) {
    world->set_time_scale(0);
    timer->start_routine(timer->wait_then_mark(0.1f));
    timer->start_routine(timer->frame_by_frame());
    frames(100);
    EXPECT_EQ(world->time().frame_s, 0.0f);
    EXPECT_EQ(world->time().game_s, 0.0);
    // The frame routine ran on; the seconds wait did not end.
    EXPECT_EQ(std::count(timer->marks.begin(), timer->marks.end(), "begin"), 1);
    // One "begin" and three frame marks; an "after" would make five.
    EXPECT_EQ(timer->marks.size(), 4u);
    world->set_time_scale(1);
    // At 60 frames a second 0.1 s is six frames; the seventh leaves room for rounding.
    frames(7);
    EXPECT_EQ(timer->marks.back().rfind("after", 0), 0u);
}

TEST_F(RoutineTest, ZeroSecondWaitLastsAFrame) {
    timer->start_routine(timer->wait_then_mark(0));
    EXPECT_EQ(timer->marks.size(), 1u);
    frames(1);
    EXPECT_EQ(timer->marks.size(), 2u);
}

TEST_F(RoutineTest, RoutinesEndWithTheirObjectAndWhenHidden) {
    timer->start_routine(timer->wait_then_mark(1));
    at("t").set_shown(false);
    // No frame runs in between, so hiding must end the routine at once.
    EXPECT_EQ(timer->routine_count(), 0u) << "hiding an object stops its routines";
    at("t").set_shown(true);
    timer->start_routine(timer->wait_then_mark(1));
    world->destroy(at("t"));
    frames(120);  // would resume on a destroyed component if it were not ended with it
    // The marks went with the component, so reaching this line without a crash is the check.
    SUCCEED();
}

TEST_F(RoutineTest, ARoutineCanStopItsOwnerRoutinesSafely) {
    timer->start_routine(timer->stops_itself());
    frames(3);
    EXPECT_EQ(timer->marks, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(timer->routine_count(), 0u);
}

}  // namespace
}  // namespace rm::test
