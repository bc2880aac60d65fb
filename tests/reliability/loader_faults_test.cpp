// Scene and template files that once ended the game (an exception out of the JSON library) are load
// errors like any other bad data: the scene that was loaded stays, a template created in play is
// not made, and the log says why. Each case is a shape the fuzzer found.
#include <gtest/gtest.h>

#include "engine/scene/refs.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

struct FaultCase {
    const char* what;
    const char* scene;     // the scene file that is loaded
    const char* templ;     // templates/t.json, if any
    const char* mentions;  // what the error must say
};

class LoaderFaultTest : public WorldFixture {};

TEST_F(LoaderFaultTest, FilesThatOnceThrewAreLoadErrors) {
    const FaultCase cases[] = {
        {"an object whose name is not a text", R"({"objects": [{"name": 5}]})", nullptr, "\"name\" must be a text"},
        {"a child whose name is a list", R"({"objects": [{"name": "a", "children": [{"name": [1]}]}]})", nullptr,
         "\"name\" must be a text"},
        {"a template file that holds a number", R"({"objects": [{"template": "t"}]})", "9",
         "a template file must hold one object entry"},
        {"a template file that holds a list", R"({"objects": [{"name": "a", "children": [{"template": "t"}]}]})",
         "[{\"name\": \"x\"}]", "a template file must hold one object entry"},
        {"a template whose name is not a text", R"({"objects": [{"template": "t"}]})", R"({"name": {"a": 1}})",
         "\"name\" must be a text"},
        {"a number beyond a double in a scene", R"({"objects": [{"name": "a", "position": [1e400, 0, 0]}]})", nullptr,
         "unreadable JSON"},
        {"a number beyond a double in a template", R"({"objects": [{"template": "t"}]})",
         R"({"name": "x", "scale": [1, -1e999, 1]})", "unreadable JSON"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        catalogue = SceneCatalogue();
        scene("Good", R"({"objects": [{"name": "kept"}]})");
        scene("Bad", c.scene);
        std::error_code ec;
        std::filesystem::remove(content_dir.path() / "templates/t.json", ec);
        if (c.templ) templ("t", c.templ);
        make_world();
        load("Good");
        EXPECT_FALSE(world->load_scene_now(*catalogue.find("Bad")));
        const std::string& error = world->last_load_error();
        EXPECT_NE(error.find("SCENE: ["), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(world->active_scene().name, "Good");
        EXPECT_NE(world->find_path("kept"), nullptr);
        if (c.templ) {
            // The same template created in play: nothing is made, and the log says why.
            TemplateRef t;
            t.name = "t";
            const std::size_t objects = world->object_count();
            EXPECT_EQ(world->instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0)), nullptr);
            frames(1);
            EXPECT_EQ(world->object_count(), objects);
            EXPECT_GE(log.find_since(0, c.mentions), 0);
        }
        world.reset();
    }
}

}  // namespace
}  // namespace rm::test
