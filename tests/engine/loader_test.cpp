// Bad scene data is a load error that names the file, the object path and the field, never a
// crash; the current scene stays.
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace rm::test {
namespace {

class Target : public Component {
public:
    ObjectRef must;
    ObjectRef may;
    std::vector<ObjectRef> slots;
    int count = 0;
    TemplateRef spawn;
    static void describe(TypeBuilder<Target>& t) {
        t.field("must", &Target::must);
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
        scene("Good", R"({"objects": [{"name": "a"}, {"name": "t", "components": [
            {"type": "Target", "must": "a", "slots": [null, "a"]}]}]})");
    }
    // Loads a scene from TEXT after Good and returns the error; Good must still be the scene.
    std::string error_of(const std::string& text) {
        scene("Bad", text);
        make_world();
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
    EXPECT_FALSE(t->slots[0].set());
    EXPECT_EQ(t->slots[1].get(), &at("a"));
    world->destroy(at("a"));
    EXPECT_EQ(t->must.get(), nullptr) << "a reference notices its target is gone";
}

struct BadCase {
    const char* what;
    const char* json;
    std::vector<const char*> mentions;
};

TEST_F(LoaderTest, BadDataIsALoadErrorNamingFileObjectAndField) {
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
        catalogue = SceneCatalogue();
        scene("Good", R"({"objects": [{"name": "a"}, {"name": "t"}]})");
        const std::string err = error_of(c.json);
        EXPECT_NE(err.find("scenes/1.json"), std::string::npos) << err;
        for (const char* m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << err;
        world.reset();
    }
}

TEST_F(LoaderTest, ATemplateThatHoldsItselfIsAnErrorNotARecursion) {
    templ("loop", R"({"name": "L", "children": [{"name": "again", "template": "loop"}]})");
    const std::string err = error_of(R"({"objects": [{"name": "x", "template": "loop"}]})");
    EXPECT_NE(err.find("nests too deep"), std::string::npos) << err;
}

TEST_F(LoaderTest, ContentNamesCannotLeaveTheContentFolder) {
    EXPECT_FALSE(ContentLibrary::safe_name("../settings.db"));
    EXPECT_FALSE(ContentLibrary::safe_name("/etc/passwd"));
    EXPECT_FALSE(ContentLibrary::safe_name("templates/../../x"));
    EXPECT_TRUE(ContentLibrary::safe_name("templates/cars/red.json"));
}

}  // namespace
}  // namespace rm::test
