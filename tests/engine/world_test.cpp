// The frame loop and the object lifecycle: creation before start, start before the first frame
// step, destroys at the end of the frame, scene loads after the frame is drawn, persistence.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/scene/loader.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Writes every lifecycle step it gets into a shared journal, as "name:step".
std::vector<std::string>* g_journal = nullptr;

class Recorder : public Component {
public:
    // Prefix of this component's journal entries, set per component in the scene text, so an
    // expected step such as "c:start" names the recorder and not the object that carries it.
    std::string id;
    ActionList on_hit;
    // Makes both fields readable from scene text and both operations callable by name. "ping"
    // takes no argument and "say" takes a string, so an action list can be tried with either kind.
    static void describe(TypeBuilder<Recorder>& t) {
        t.field("id", &Recorder::id);
        t.field("on_hit", &Recorder::on_hit);
        t.op("ping", &Recorder::ping);
        t.op("say", &Recorder::say);
    }
    // Writes nothing when no journal is set. A recorder that outlives the test class's own part of
    // the fixture can still get lifecycle calls, and by then the vector no longer exists.
    void note(const std::string& what) {
        if (g_journal) g_journal->push_back(id + ":" + what);
    }
    void on_create() override { note("create"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void on_start() override { note("start"); }
    void on_frame() override { note("frame"); }
    void on_destroy() override { note("destroy"); }
    void on_app_pause(bool p) override { note(p ? "pause" : "resume"); }
    void ping() { note("ping"); }
    void say(const std::string& s) { note("say " + s); }
};

// No frame step of its own: it must never be in the frame list.
class Quiet : public Component {
public:
    static void describe(TypeBuilder<Quiet>&) {}
};

// Every test defines its scenes, then calls make_world(), then load(). The journal collects steps
// between two calls of take(), so each expectation lists only what happened since the one before.
class WorldTest : public WorldFixture {
protected:
    std::vector<std::string> journal;
    // Registers both component types before any test can load a scene that names them, then points
    // the global at this fixture's own vector.
    WorldTest() {
        types.add<Recorder>("Recorder");
        types.add<Quiet>("Quiet");
        g_journal = &journal;
    }
    // The destructor body runs before the journal member is destroyed, and the base fixture is
    // torn down after both. Resetting the pointer here keeps later steps from being written into a
    // dead vector.
    ~WorldTest() override { g_journal = nullptr; }
    // Hands over the entries gathered so far and leaves the journal empty. Called without using
    // the result, it throws away steps a test does not care about.
    std::vector<std::string> take() { return std::exchange(journal, {}); }
};

using Steps = std::vector<std::string>;

TEST_F(WorldTest, CreationRunsAtLoadStartBeforeFirstFrameStep) {
    scene("A", R"({"objects": [
        {"name": "one", "components": [{"type": "Recorder", "id": "1"}]},
        {"name": "two", "components": [{"type": "Recorder", "id": "2"}]}]})");
    make_world();
    load("A");
    // Creation steps in file order during the load; no start yet.
    EXPECT_EQ(take(), (Steps{"1:create", "1:enable", "2:create", "2:enable"}));
    // The first frame goes through all starts before any frame step: both "start" entries come
    // first, not start and frame of "1" followed by those of "2".
    frames(1);
    EXPECT_EQ(take(), (Steps{"1:start", "2:start", "1:frame", "2:frame"}));
    frames(1);
    EXPECT_EQ(take(), (Steps{"1:frame", "2:frame"}));
}

// Creation happens inside set_shown(true), while start still waits for the next frame. Hiding
// sends one disable at once, and showing again enables without repeating creation or start.
TEST_F(WorldTest, HiddenObjectsWaitForCreationAndHidingStopsFrameSteps) {
    scene("A", R"({"objects": [
        {"name": "panel", "shown": false, "children": [
            {"name": "child", "components": [{"type": "Recorder", "id": "c"}]}]}]})");
    make_world();
    load("A");
    // Two frames, to show that creation is held back for as long as the parent is hidden and not
    // just put off by one frame.
    frames(2);
    EXPECT_TRUE(take().empty()) << "a hidden parent keeps its children from being created";
    at("panel").set_shown(true);
    EXPECT_EQ(take(), (Steps{"c:create", "c:enable"}));
    frames(1);
    EXPECT_EQ(take(), (Steps{"c:start", "c:frame"}));
    at("panel").set_shown(false);
    // The single disable comes from the hiding itself; the two frames after it add no entry.
    frames(2);
    EXPECT_EQ(take(), (Steps{"c:disable"}));
    at("panel").set_shown(true);
    frames(1);
    EXPECT_EQ(take(), (Steps{"c:enable", "c:frame"})) << "creation and start run once only";
}

TEST_F(WorldTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    scene("A", R"({"objects": [{"name": "x", "tag": "T", "components": [{"type": "Recorder", "id": "x"}]}]})");
    make_world();
    load("A");
    frames(1);
    take();
    SceneObject& x = at("x");
    // The id is copied while the object exists. The reference must not be used once the frame has
    // removed it, but a handle can still be asked about.
    const ObjectId id = x.id();
    world->destroy(x);
    EXPECT_EQ(world->find_by_tag("T"), nullptr) << "finds skip an object from the moment it is destroyed";
    EXPECT_FALSE(world->alive(id));
    // Destroying disables at once and leaves on_destroy for the end of the frame. The frame that
    // follows holds only "x:destroy", so a destroyed object gets no further frame step.
    EXPECT_EQ(take(), (Steps{"x:disable"}));
    frames(1);
    EXPECT_EQ(take(), (Steps{"x:destroy"}));
    EXPECT_EQ(world->get(id), nullptr);
    // The slot is reused with a new generation: the old handle stays dead.
    SceneObject& y = world->create_object("y");
    world->attach(y);
    EXPECT_EQ(world->get(id), nullptr);
}

// The World's lists of tagged objects find what a walk of the scene finds, whatever happened to
// the objects since they were loaded.
TEST_F(WorldTest, TaggedObjectsAreFoundAsTheSceneHasThem) {
    scene("A", R"({"objects": [{"name": "a", "tag": "T"}, {"name": "box", "children": [{"name": "b", "tag": "T"},
        {"name": "c", "tag": "U"}]}, {"name": "d"}]})");
    scene("B", R"({"objects": [{"name": "e", "tag": "T"}]})");
    make_world();
    load("A");
    // Asks for a tag in three ways, the collected list, the walk and the count, and checks that
    // they agree before returning the names.
    const auto names = [&](const char* tag) {
        std::vector<SceneObject*> found;
        world->collect_with_tag(tag, found);
        auto walked = world->find_all_by_tag(tag);
        // Both lists are sorted by address, so the comparison does not depend on the order in
        // which each lookup finds the objects.
        std::sort(found.begin(), found.end());
        std::sort(walked.begin(), walked.end());
        EXPECT_EQ(found, walked) << tag;
        EXPECT_EQ(world->count_shown_with_tag(tag), walked.size()) << tag;
        std::vector<std::string> out;
        for (SceneObject* o : found) out.push_back(o->name());
        // Address order can differ from run to run, so the names are sorted again before they are
        // compared with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names("T"), (Names{"a", "b"}));
    at("box").set_shown(false);
    EXPECT_EQ(names("T"), (Names{"a"})) << "under a hidden parent";
    at("box").set_shown(true);
    // Three kinds of change: from no tag to one, from one tag to another, and from a tag to none.
    // Afterwards "U" must be empty as well.
    at("d").set_tag("T");
    at("box/c").set_tag("T");
    at("a").set_tag("");
    EXPECT_EQ(names("T"), (Names{"b", "c", "d"}));
    EXPECT_EQ(names("U"), Names{});
    SceneObject& loose = world->create_object("f");
    loose.set_tag("T");
    EXPECT_EQ(names("T"), (Names{"b", "c", "d"})) << "not part of the scene yet";
    // Hanging the object under one that is in the scene makes it part of the scene too, with no
    // call to attach().
    loose.set_parent(&at("d"));
    EXPECT_EQ(names("T"), (Names{"b", "c", "d", "f"}));
    // Takes the children b and c along with their parent, which leaves only d and its child f.
    world->destroy(at("box"));
    EXPECT_EQ(names("T"), (Names{"d", "f"})) << "from the moment it is destroyed";
    frames(1);
    EXPECT_EQ(names("T"), (Names{"d", "f"}));
    world->load_scene("B");
    frames(1);
    EXPECT_EQ(names("T"), (Names{"e"})) << "the old scene's objects are gone";
}

TEST_F(WorldTest, SceneLoadHappensAfterTheFrameAndKeepsPersistentObjects) {
    scene("A", R"({"objects": [
        {"name": "keep", "components": [{"type": "Recorder", "id": "keep"}]},
        {"name": "old", "components": [{"type": "Recorder", "id": "old"}]}]})");
    scene("B", R"({"objects": [{"name": "new", "components": [{"type": "Recorder", "id": "new"}]}]})");
    make_world();
    load("A");
    world->mark_persistent(at("keep"));
    // With time stopped, frame steps still run and the load still goes through, as the journal
    // below shows.
    world->set_time_scale(0);
    frames(1);
    take();
    world->load_scene("B");
    EXPECT_EQ(world->active_scene().name, "A") << "a load asked for waits for the end of the frame";
    frames(1);
    // The old scene finishes its frame, the new one is created, and only then are the old objects
    // disabled and destroyed. The persistent object gets its frame step and nothing else: no
    // disable and no second creation.
    EXPECT_EQ(take(), (Steps{"keep:frame", "old:frame", "new:create", "new:enable", "old:disable", "old:destroy"}));
    EXPECT_EQ(world->active_scene().name, "B");
    EXPECT_EQ(world->active_scene().build_index, 1);
    EXPECT_NE(world->find_path("keep"), nullptr);
    EXPECT_EQ(world->find_path("old"), nullptr);
    EXPECT_EQ(world->time_scale(), 0.0f) << "a load does not touch the time scale";
}

// The flag belongs to the registered type, so no world is needed. Recorder overrides on_frame and
// Quiet does not.
TEST_F(WorldTest, OnlyComponentsWithAFrameStepAreInTheFrameList) {
    EXPECT_TRUE(types.find("Recorder")->has_frame_step);
    EXPECT_FALSE(types.find("Quiet")->has_frame_step);
    EXPECT_FALSE(types.find("Label")->has_frame_step);
}

TEST_F(WorldTest, PauseReachesActiveComponentsOnly) {
    scene("A", R"({"objects": [
        {"name": "on", "components": [{"type": "Recorder", "id": "on"}]},
        {"name": "off", "components": [{"type": "Recorder", "id": "off", "enabled": false}]}]})");
    make_world();
    load("A");
    frames(1);
    take();
    world->app_pause(true);
    world->app_pause(false);
    EXPECT_EQ(take(), (Steps{"on:pause", "on:resume"}));
}

TEST_F(WorldTest, ActionsCallOperationsWithFixedOrEventArguments) {
    scene("A", R"({"objects": [
        {"name": "r", "components": [{"type": "Recorder", "id": "r", "on_hit": [
            {"target": "r", "component": "Recorder", "op": "ping"},
            {"target": "r", "component": "Recorder", "op": "say", "arg": "hi"},
            {"target": "r", "component": "Recorder", "op": "say"}]}]}]})");
    make_world();
    load("A");
    take();
    auto* r = at("r").get_component<Recorder>();
    // Each action treats the event argument differently: ping takes none, the first say keeps its
    // fixed "hi", and the second has no fixed argument and so receives "event".
    r->on_hit.invoke(*world, ActionArg::of(std::string("event")));
    EXPECT_EQ(take(), (Steps{"r:ping", "r:say hi", "r:say event"}));
}

TEST_F(WorldTest, TemplatesInstantiateWithTheirOwnPaths) {
    templ("coin", R"({"name": "Coin", "tag": "coin", "components": [{"type": "Recorder", "id": "coin",
        "on_hit": [{"target": "Spin", "component": "Recorder", "op": "ping"}]}],
        "children": [{"name": "Spin", "components": [{"type": "Recorder", "id": "spin"}]}]})");
    scene("A", R"({"objects": [{"name": "placed", "template": "coin", "position": [1, 2, 3]}]})");
    make_world();
    load("A");
    EXPECT_EQ(at("placed").local_position(), Vec3(1, 2, 3));
    // An identity rotation, with w first. The count of two below shows that the new instance is in
    // the scene without a call to attach().
    SceneObject* made = world->instantiate(TemplateRef{"coin"}, {5, 0, 0}, Quat(1, 0, 0, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->position(), Vec3(5, 0, 0));
    EXPECT_EQ(world->count_shown_with_tag("coin"), 2u);
    take();
    // Two objects named Spin exist by now, one in each coin. Only one ping is expected, from the
    // Spin under the coin that was invoked.
    made->get_component<Recorder>()->on_hit.invoke(*world);
    EXPECT_EQ(take(), (Steps{"spin:ping"})) << "a template's paths resolve inside its own instance";
}

TEST_F(WorldTest, TransformsComposeAndKeepTheWorldPoseWhenReparented) {
    make_world();
    SceneObject& parent = world->create_object("p");
    SceneObject& child = world->create_object("c");
    world->attach(parent);
    world->attach(child);
    parent.set_local_position({10, 0, 0});
    parent.turn({0, 90, 0});
    child.set_position({10, 0, 5});
    // With true the world pose is kept and the local one worked out. The child is 5 along world +z
    // from its parent, and under a parent yawed by 90 degrees that direction is local -x, hence
    // -5.
    child.set_parent(&parent, true);
    EXPECT_NEAR(child.position().z, 5.0f, 1e-4f);
    EXPECT_NEAR(child.local_position().x, -5.0f, 1e-4f) << "90 degrees of yaw turn +z into +x";
    parent.move({0, 0, 1});  // along its own forward axis, which is world +x now
    EXPECT_NEAR(parent.position().x, 11.0f, 1e-4f);
    EXPECT_EQ(child.path(), "p/c");
}

// World poses are kept between reads: every way of moving an object, or any of its parents,
// must make the next read of a child's pose fresh.
TEST_F(WorldTest, KeptWorldPosesFollowEveryMoveOfTheObjectOrAParent) {
    make_world();
    SceneObject& root = world->create_object("root");
    SceneObject& mid = world->create_object("mid");
    SceneObject& leaf = world->create_object("leaf");
    SceneObject& other = world->create_object("other");
    for (SceneObject* o : {&root, &mid, &leaf, &other}) world->attach(*o);
    // With false the local pose is kept instead. All the objects are still at the origin, so
    // nothing moves here.
    mid.set_parent(&root, false);
    leaf.set_parent(&mid, false);
    leaf.set_local_position({0, 0, 1});
    const auto leaf_at = [&] { return leaf.position(); };
    const auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; };

    // This first read matters: it lets a pose be kept before anything moves, so the reads after
    // each move would show a stale one.
    EXPECT_TRUE(near(leaf_at(), {0, 0, 1}));
    root.set_local_position({5, 0, 0});
    EXPECT_TRUE(near(leaf_at(), {5, 0, 1})) << "the root moved";
    mid.set_local_scale({2, 2, 2});
    EXPECT_TRUE(near(leaf_at(), {5, 0, 2})) << "the middle object grew";
    // The leaf was 2 along +z from the root at x = 5. The quarter turn swings that offset onto +x,
    // so it lands at 5 + 2 = 7.
    root.turn({0, 90, 0});
    EXPECT_TRUE(near(leaf_at(), {7, 0, 0})) << "the root turned: +z becomes +x";
    EXPECT_TRUE(near(leaf.forward(), {1, 0, 0}));
    // Sets the world rotation, so under the turned root the middle object's local rotation becomes
    // a quarter turn back. The move to another parent below relies on that.
    mid.set_rotation(Quat(1, 0, 0, 0));
    EXPECT_TRUE(near(leaf_at(), {5, 0, 2})) << "the middle object faces the world's axes again";
    root.move({0, 1, 0}, Space::world);
    EXPECT_TRUE(near(leaf_at(), {5, 1, 2}));
    other.set_local_position({0, 10, 0});
    mid.set_parent(&other, false);
    // Its local pose is kept: a quarter turn back (it faced the world's axes under the turned
    // root) and twice the size, so the leaf one metre ahead of it sits two metres along -x.
    EXPECT_TRUE(near(leaf_at(), {-2, 10, 0})) << "the middle object moved to another parent";
    // The world position has to be worked back through a parent that is turned, doubled in size
    // and ten units up, and must still read back as asked.
    leaf.set_position({1, 1, 1});
    EXPECT_TRUE(near(leaf_at(), {1, 1, 1}));
}

}  // namespace
}  // namespace rm::test
