#include "game/menus/menus_types.h"

#include <string>

#include "engine/input/input.h"
#include "engine/scenario/scenario.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/menus/ghost_option.h"
#include "game/menus/menu_ac.h"
#include "game/menus/options.h"
#include "game/menus/photo_mode.h"

namespace rm::game {

void register_menus_types(TypeRegistry& types) {
    types.add<MenuAc>("MenuAc");
    types.add<options>("options");
    types.add<GhostOption>("GhostOption");
    types.add<PhotoMode>("PhotoMode");
}

}  // namespace rm::game

namespace rm::game {

namespace {

// expect loads PATH "SCENE" [INDICATOR]
// Clicks the button at PATH as a player would and checks that the frame of the click asks for
// SCENE and, when INDICATOR is given, that the indicator is shown by the time that frame is drawn.
// Whether the new scene then loads is left to the following checks, so a menu can be tested before
// the scenes it leads to are built.
bool expect_loads(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() != 4 && w.size() != 5) {
        error = "usage: expect loads PATH \"SCENE\" [INDICATOR_PATH]";
        return false;
    }
    World& world = runner.world();
    SceneObject* button_object = runner.object_at(w[2], error);
    if (!button_object) return false;
    if (!button_object->shown() || !button_object->get_component<Button>()) {
        error = "'" + w[2] + "' is not a shown button";
        return false;
    }
    ObjectRef indicator;
    if (w.size() == 5) {
        SceneObject* o = runner.object_at(w[4], error);
        if (!o) return false;
        indicator = ObjectRef(o);
    }
    const Vec2 at = world.ui().rect_of(*button_object).center();
    bool reaches = false;
    for (SceneObject* p = world.ui().hit(at); p; p = p->parent())
        if (p == button_object) reaches = true;
    if (!reaches) {
        error = "'" + w[2] + "' cannot be clicked: something lies over it";
        return false;
    }

    // The load takes effect right after the frame is drawn, so the request is seen at the draw.
    bool asked = false, indicator_shown = false;
    std::string asked_for;
    std::function<void()> previous = world.draw_hook;
    world.draw_hook = [&] {
        if (previous) previous();
        if (asked) return;
        if (const SceneInfo* pending = world.pending_scene()) {
            asked = true;
            asked_for = pending->name;
            indicator_shown = indicator.get() && indicator->shown();
        }
    };
    world.input().pointer_down(at);
    runner.run_frames(1);
    world.input().pointer_up(at);
    runner.run_frames(1);
    world.draw_hook = previous;

    if (!asked) {
        error = "clicking '" + w[2] + "' asked for no scene load";
        return false;
    }
    if (asked_for != w[3]) {
        error = "clicking '" + w[2] + "' asked for scene '" + asked_for + "', not '" + w[3] + "'";
        return false;
    }
    if (indicator.set() && !indicator_shown) {
        error = "'" + w[4] + "' was not shown in the frame that asked for '" + w[3] + "'";
        return false;
    }
    return true;
}

}  // namespace

void add_menus_scenario_commands(ScenarioRunner& runner) { runner.add_command("expect loads", expect_loads); }

}  // namespace rm::game
