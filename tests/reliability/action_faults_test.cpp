// Actions that a scene binds badly, as the fuzzer found them: a button that clicks itself (or two
// that click each other) ran out of stack; a whole number too big for an int, given to an operation
// that takes one, was an undefined conversion. Both now end with a defined result.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/ui/widgets.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

class Counter : public Component {
public:
    std::vector<int> got;
    static void describe(TypeBuilder<Counter>& t) { t.op("count", &Counter::count); }
    void count(int n) { got.push_back(n); }
};

class ActionFaultTest : public WorldFixture {
protected:
    ActionFaultTest() { types.add<Counter>("Counter"); }
};

TEST_F(ActionFaultTest, ButtonsThatSetEachOtherOffStopWithALogLine) {
    scene("Loops", R"({"objects": [
        {"name": "Self", "components": [{"type": "RectLayout"}, {"type": "Button", "on_click": [
            {"target": "Self", "component": "Button", "op": "click"}]}]},
        {"name": "Ping", "components": [{"type": "RectLayout"}, {"type": "Button", "on_click": [
            {"target": "Pong", "component": "Button", "op": "click"},
            {"target": "Tally", "component": "Counter", "op": "count", "arg": 1}]}]},
        {"name": "Pong", "components": [{"type": "RectLayout"}, {"type": "Button", "on_click": [
            {"target": "Ping", "component": "Button", "op": "click"}]}]},
        {"name": "Tally", "components": [{"type": "Counter"}]}]})");
    make_world();
    load("Loops");
    frames(1);
    at("Self").get_component<Button>()->click();
    EXPECT_TRUE(logged("actions set each other off in a loop"));
    at("Ping").get_component<Button>()->click();
    // Each of the nested clicks goes on with the rest of its list as it unwinds: a bounded number.
    EXPECT_EQ(at("Tally").get_component<Counter>()->got.size(), static_cast<std::size_t>(ActionList::kMaxDepth));
    frames(1);  // and the game goes on
}

TEST_F(ActionFaultTest, AWholeNumberOperationGetsNumbersHeldToTheIntRange) {
    scene("Numbers", R"({"objects": [
        {"name": "Tally", "components": [{"type": "Counter"}]},
        {"name": "Go", "components": [{"type": "RectLayout"}, {"type": "Button", "on_click": [
            {"target": "Tally", "component": "Counter", "op": "count", "arg": 7e12},
            {"target": "Tally", "component": "Counter", "op": "count", "arg": -1e30},
            {"target": "Tally", "component": "Counter", "op": "count", "arg": 1e39},
            {"target": "Tally", "component": "Counter", "op": "count", "arg": -2.9},
            {"target": "Tally", "component": "Counter", "op": "count", "arg": 2147483520}]}]},
        {"name": "Knob", "components": [{"type": "RectLayout"}, {"type": "Slider", "min_value": -1e38, "max_value": 1e38,
            "on_value_changed": [{"target": "Tally", "component": "Counter", "op": "count"}]}]}]})");
    make_world();
    load("Numbers");
    frames(1);
    at("Go").get_component<Button>()->click();
    at("Knob").get_component<Slider>()->set_value(3e37f);
    const std::vector<int> want = {INT_MAX, INT_MIN, INT_MAX, -2, 2147483520, INT_MAX};
    EXPECT_EQ(at("Tally").get_component<Counter>()->got, want);
}

}  // namespace
}  // namespace rm::test
