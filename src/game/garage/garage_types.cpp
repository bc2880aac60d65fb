/*
 * Ties the garage's component classes to the type names that data uses for them, and adds no
 * scenario commands.
 */
#include "game/garage/garage_types.h"

#include "engine/scene/type_registry.h"
#include "game/garage/camera_rotate.h"
#include "game/garage/car_loader.h"
#include "game/garage/garage_texts.h"
#include "game/garage/item_manager.h"
#include "game/garage/showroom_framing.h"
#include "game/garage/view_item.h"

namespace rm::game {

// The strings matter beyond this list: a BehaviourRef finds its component by comparing the
// "component" text with the registered name, so renaming a type here breaks the data that still
// uses the old name.
void register_garage_types(TypeRegistry& types) {
    types.add<ItemManager>("ItemManager");
    types.add<LoadItem>("LoadItem");
    types.add<DisableScriptsInItemScene>("DisableScriptsInItemScene");
    types.add<ShowcaseRest>("ShowcaseRest");
    types.add<UnlockItem>("UnlockItem");
    types.add<CameraRotate>("CameraRotate");
    types.add<ViewItem>("ViewItem");
    types.add<garajDil>("garajDil");
    types.add<coinsLabelText>("coinsLabelText");
    types.add<PanelToggle>("PanelToggle");
    types.add<ShowroomFraming>("ShowroomFraming");
}

}  // namespace rm::game

namespace rm::game {

void add_garage_scenario_commands(ScenarioRunner& /*runner*/) {}

}  // namespace rm::game
