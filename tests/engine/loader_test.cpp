// Bad scene data is a load error that names the file, the object path and the field, never a
// crash; the current scene stays.
#include <gtest/gtest.h>

#include "engine/scene/loader.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// The loading tests register scenes and templates as JSON text, build a world from them, and check
// either the objects that come out or the wording of the error. The fixture adds this component
// type and a scene named Good before a world exists; error_of then loads Good, tries a faulty
// scene on top of it and returns the message. The component has one field of each kind the tests
// need: a required and an optional reference, a list, a number and a template name. Content is
// registered before make_world, so tests with several rounds replace the catalogue and drop the
// world in between.
class Target : public Component {
public:
    ObjectRef must;
    ObjectRef may;
    std::vector<ObjectRef> slots;
    int count = 0;
    TemplateRef spawn;
    static void describe(TypeBuilder<Target>& t) {
        t.field("must", &Target::must);
        // Marked optional, so a scene may leave it out, as Good does. The reference above has no
        // such mark and fails with "missing required reference" when absent or null.
        t.field("may", &Target::may).optional();
        t.field("slots", &Target::slots);
        t.field("count", &Target::count);
        t.field("spawn", &Target::spawn).optional();
    }
};

class LoaderTest : public WorldFixture {
protected:
    LoaderTest() {
        types.add<Target>("Target");
        // error_of looks for an object named t after the failed load, so a scene that takes the
        // place of this Good needs one too.
        scene("Good", R"({"objects": [{"name": "a"}, {"name": "t", "components": [
            {"type": "Target", "must": "a", "slots": [null, "a"]}]}]})");
    }
    // Loads a scene from TEXT after Good and returns the error; Good must still be the scene.
    std::string error_of(const std::string& text) {
        // Bad comes second in the catalogue, after Good, and callers look for scenes/1.json in its
        // error. A scene registered between the two would upset that.
        scene("Bad", text);
        make_world();
        // Good is loaded first so that there is a current scene for the failed load to spoil.
        load("Good");
        EXPECT_FALSE(world->load_scene_now(*catalogue.find("Bad")));
        EXPECT_EQ(world->active_scene().name, "Good");
        EXPECT_NE(world->find_path("t"), nullptr) << "the current scene stays whole";
        return world->last_load_error();
    }
};

TEST_F(LoaderTest, GoodSceneResolvesReferencesAndEmptySlots) {
    make_world();
    load("Good");
    auto* t = at("t").get_component<Target>();
    EXPECT_EQ(t->must.get(), &at("a"));
    EXPECT_FALSE(t->may.set());
    ASSERT_EQ(t->slots.size(), 2u);
    // A null entry keeps its place as an unset reference instead of being dropped, so "a" stays at
    // index 1.
    EXPECT_FALSE(t->slots[0].set());
    EXPECT_EQ(t->slots[1].get(), &at("a"));
    // No frame runs between this and the check below, so the reference has to read as null at
    // once.
    world->destroy(at("a"));
    EXPECT_EQ(t->must.get(), nullptr) << "a reference notices its target is gone";
}

struct BadCase {
    const char* what;
    const char* json;
    // Each of these must occur somewhere in the error text, in no particular order.
    std::vector<const char*> mentions;
};

TEST_F(LoaderTest, BadDataIsALoadErrorNamingFileObjectAndField) {
    // Where a case gives "must" a valid target, that is to leave one fault in the scene. In the
    // unknown field case the faulty object sits inside p, so the error has to give the whole path
    // 'p/x', not just the object's own name.
    const BadCase cases[] = {
        {"malformed JSON", R"({"objects": [ {"name": "x", }])", {"malformed JSON at byte"}},
        {"not a scene", R"([1, 2])", {"a scene file must be"}},
        {"unknown type", R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})",
         {"object 'x'", "unknown component type 'Nope'"}},
        {"unknown field", R"({"objects": [{"name": "a"}, {"name": "p", "children": [{"name": "x", "components": [
            {"type": "Target", "must": "a", "colour": 1}]}]}]})", {"object 'p/x'", "unknown field 'colour'"}},
        {"missing required reference", R"({"objects": [{"name": "x", "components": [{"type": "Target"}]}]})",
         {"field 'must'", "missing required reference"}},
        {"null required reference", R"({"objects": [{"name": "x", "components": [{"type": "Target", "must": null}]}]})",
         {"field 'must'", "missing required reference"}},
        {"reference to nothing", R"({"objects": [{"name": "x", "components": [{"type": "Target", "must": "ghost"}]}]})",
         {"field 'must'", "no object at path 'ghost'"}},
        {"wrong value type", R"({"objects": [{"name": "a"}, {"name": "x", "components": [{"type": "Target", "must": "a", "count": 1.5}]}]})",
         {"field 'count'", "whole number"}},
        {"missing template", R"({"objects": [{"name": "x", "template": "nothing_here"}]})", {"template 'nothing_here'"}},
        {"unknown template in a field", R"({"objects": [{"name": "a"}, {"name": "x", "components": [{"type": "Target", "must": "a", "spawn": "zz"}]}]})",
         {"field 'spawn'", "no template named 'zz'"}},
        {"unknown operation", R"({"objects": [{"name": "x", "components": [{"type": "Button", "on_click": [
            {"target": "x", "component": "Button", "op": "explode"}]}]}]})", {"field 'on_click'", "no operation 'explode'"}},
        {"wrong argument", R"({"objects": [{"name": "x", "components": [{"type": "Button", "on_click": [
            {"target": "x", "component": "Button", "op": "click", "arg": 3}]}]}]})", {"takes no argument"}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty catalogue puts Good first and the bad scene second in every
        // round, which the check for scenes/1.json relies on.
        catalogue = SceneCatalogue();
        scene("Good", R"({"objects": [{"name": "a"}, {"name": "t"}]})");
        const std::string err = error_of(c.json);
        EXPECT_NE(err.find("scenes/1.json"), std::string::npos) << err;
        for (const char* m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << err;
        world.reset();
    }
}

TEST_F(LoaderTest, ATemplateThatHoldsItselfIsAnErrorNotARecursion) {
    // The child is an instance of the template that holds it, so expanding it without a bound
    // would never end.
    templ("loop", R"({"name": "L", "children": [{"name": "again", "template": "loop"}]})");
    const std::string err = error_of(R"({"objects": [{"name": "x", "template": "loop"}]})");
    EXPECT_NE(err.find("nests too deep"), std::string::npos) << err;
}

// "children" DEPTH levels deep around INNERMOST.
std::string nested(int depth, const std::string& innermost = R"({"name": "leaf"})") {
    std::string text;
    // Opens one object per level; the second loop closes them again. With a depth of 2 the
    // innermost object lies inside two objects n, so it is on level depth + 1, here 3.
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    text += innermost;
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

TEST_F(LoaderTest, NestingPastTheLimitIsALoadErrorNotAStackOverflow) {
    const int limit = SceneLoader::kMaxNesting;
    // At the limit the scene loads; one more level, or a hundred thousand, is refused.
    scene("Deepest", R"({"objects": [)" + nested(limit - 1) + "]}");
    make_world();
    load("Deepest");
    std::string path = "n";
    // The path starts with one n, so this adds limit - 2 more. That makes limit - 1 objects named
    // n, and the leaf below them is on the last level allowed.
    for (int i = 1; i < limit - 1; ++i) path += "/n";
    EXPECT_NE(world->find_path(path + "/leaf"), nullptr);
    world.reset();
    // Deepest is still in the catalogue at this point; emptying it makes the bad scene the second
    // entry again.
    auto fresh_list = [&] {
        catalogue = SceneCatalogue();
        scene("Good", R"({"objects": [{"name": "a"}, {"name": "t"}]})");
    };
    // The first depth puts the leaf one level past the limit. The second would exhaust the stack
    // of a loader that went down the whole tree before checking.
    for (int depth : {limit, 100000}) {
        SCOPED_TRACE(depth);
        fresh_list();
        const std::string err = error_of(R"({"objects": [)" + nested(depth) + "]}");
        EXPECT_NE(err.find("nest deeper than " + std::to_string(limit) + " levels"), std::string::npos) << err.substr(0, 300);
        EXPECT_NE(err.find("scenes/1.json"), std::string::npos) << err.substr(0, 300);
        world.reset();
    }
    // Levels inside templates count too: 40 in the scene, 41 in the instance at its bottom.
    fresh_list();
    templ("tower", nested(40));
    // The scene alone reaches level 41 and the instance takes it to 81, so this case needs
    // kMaxNesting to stay between 41 and 80.
    const std::string err = error_of(R"({"objects": [)" + nested(40, R"({"name": "base", "template": "tower"})") + "]}");
    EXPECT_NE(err.find("nest deeper than"), std::string::npos) << err.substr(0, 300);
    EXPECT_NE(err.find("templates/tower.json"), std::string::npos) << err.substr(0, 300);
}

TEST_F(LoaderTest, ASceneOfMoreObjectsThanTheLimitIsRefused) {
    // Ten instances of a tree of ten times ten thousand objects: 100,000 and more, in a few bytes.
    templ("leaf", R"({"name": "l"})");
    std::string tens = R"({"name": "t", "children": [)";
    for (int i = 0; i < 10; ++i) tens += std::string(i ? ", " : "") + R"({"name": "c", "template": "leaf"})";
    templ("t1", tens + "]}");
    // Each level holds ten of the one before plus its own root: t1 has 11 objects, t2 has 111, t3
    // has 1,111, t4 has 11,111 and t5 has 111,111, the first past the limit.
    for (int level = 2; level <= 5; ++level) {
        std::string t = R"({"name": "t", "children": [)";
        for (int i = 0; i < 10; ++i)
            t += std::string(i ? ", " : "") + R"({"name": "c", "template": "t)" + std::to_string(level - 1) + "\"}";
        templ("t" + std::to_string(level), t + "]}");
    }
    const std::string err = error_of(R"({"objects": [{"name": "big", "template": "t5"}]})");
    EXPECT_NE(err.find("SCENE: [scenes/1.json] holds more than 100000 objects"), std::string::npos) << err;
    // Good itself has two objects; the bound only has to tell them from the leftovers of a huge
    // tree.
    EXPECT_LT(world->object_count(), 10u) << "what the refused scene made is gone";
    // The same tree one level smaller (11,111 objects) loads, and created in play it is refused
    // whole past the limit as well.
    scene("Smaller", R"({"objects": [{"name": "big", "template": "t4"}]})");
    make_world();
    load("Smaller");
    // Four steps down from t4 pass t3, t2 and t1 and end at a leaf, so the tree was built to its
    // full depth.
    EXPECT_NE(world->find_path("big/c/c/c/c"), nullptr);
    const auto before = world->object_count();
    TemplateRef t5;
    t5.name = "t5";
    EXPECT_EQ(world->instantiate(t5, Vec3(0, 0, 0), Quat(1, 0, 0, 0)), nullptr);
    // Gives the world a frame to remove whatever the refused instance had made before the objects
    // are counted.
    frames(1);
    EXPECT_EQ(world->object_count(), before);
    EXPECT_TRUE(logged("[templates/t5.json] holds more than 100000 objects"));
}

TEST_F(LoaderTest, AContentFilePastItsSizeLimitIsNotRead) {
    std::string text = R"({"objects": []})";
    // Padding with spaces keeps the JSON valid, so the size, one byte over, is the only reason to
    // refuse it.
    text.resize(ContentLibrary::kMaxFileBytes + 1, ' ');
    const std::string err = error_of(text);
    // Both figures read 32 MB because the single extra byte is lost in whole megabytes.
    EXPECT_NE(err.find("[scenes/1.json] is 32 MB, more than the 32 MB a content file may be"), std::string::npos) << err;
}

TEST_F(LoaderTest, ReferencesAmongManySiblingsFindTheFirstOfTheirName) {
    // Past a handful of children the loader looks names up in an index: it must pick what a
    // search one by one picks, the first object of the name that holds the rest of the path.
    std::string kids, roots;
    // Each entry ends in a comma, so these lists only fit in front of further entries.
    for (int i = 0; i < 40; ++i) kids += R"({"name": "k)" + std::to_string(i) + R"("}, )";
    for (int i = 0; i < 40; ++i) roots += R"({"name": "r)" + std::to_string(i) + R"("}, )";
    scene("Crowd", R"({"objects": [)" + roots + R"({"name": "p", "children": [)" + kids +
                       R"({"name": "k7", "tag": "second"}, {"name": "dup", "children": [{"name": "x"}]}]},
        {"name": "p", "children": [{"name": "only", "tag": "in the second p"}]},
        {"name": "t", "components": [{"type": "Target", "must": "p/k7", "may": "p/only", "slots": ["p/dup/x", "r39", "p/./k3"]}]}]})");
    make_world();
    load("Crowd");
    auto* t = at("t").get_component<Target>();
    EXPECT_EQ(t->must.get(), &at("p/k7"));
    // Comparing with at() alone would not notice if both lookups picked the wrong k7; the empty
    // tag shows it is the one from the loop.
    EXPECT_EQ(t->must.get()->tag(), "") << "the first k7, not the later one";
    ASSERT_TRUE(t->may.get());
    EXPECT_EQ(t->may.get()->tag(), "in the second p") << "a path the first p lacks is found in the next p";
    ASSERT_EQ(t->slots.size(), 3u);
    EXPECT_EQ(t->slots[0].get(), &at("p/dup/x"));
    EXPECT_EQ(t->slots[1].get(), &at("r39"));
    // A "." in a path stays on the same object, so "p/./k3" means "p/k3".
    EXPECT_EQ(t->slots[2].get(), &at("p/k3"));
}

TEST_F(LoaderTest, ContentNamesCannotLeaveTheContentFolder) {
    EXPECT_FALSE(ContentLibrary::safe_name("../settings.db"));
    EXPECT_FALSE(ContentLibrary::safe_name("/etc/passwd"));
    // A path that starts in an ordinary folder is refused too when its later steps climb out.
    EXPECT_FALSE(ContentLibrary::safe_name("templates/../../x"));
    EXPECT_TRUE(ContentLibrary::safe_name("templates/cars/red.json"));
}

}  // namespace
}  // namespace rm::test
