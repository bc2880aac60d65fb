#include "game/garage/car_loader.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/garage/selection.h"

namespace rm::game {

void LoadItem::describe(TypeBuilder<LoadItem>& t) {
    t.field("managerIndex", &LoadItem::managerIndex);
    t.field("itemPosition", &LoadItem::itemPosition);
    t.field("items", &LoadItem::items);
}

void LoadItem::on_start() {
    const auto index = read_selected_index(world().store(), world().log(), selected_item_key(managerIndex),
                                           items.size(), "LoadItem");
    if (!index) {
        world().log().warning("LoadItem: no cars configured; no car created");
        return;
    }
    const TemplateRef& car = items[static_cast<std::size_t>(*index)];
    if (!car.set()) {
        world().log().error("LoadItem: no car template at index " + std::to_string(*index) + "; no car created");
        return;
    }
    SceneObject* spawn = itemPosition.get();
    if (!spawn) return;
    // Created at the spawn point's pose, then parented keeping that pose, so the car moves with it.
    if (SceneObject* made = world().instantiate(car, spawn->position(), spawn->rotation()))
        made->set_parent(spawn, true);
}

void DisableScriptsInItemScene::describe(TypeBuilder<DisableScriptsInItemScene>& t) {
    t.field("itemSelectionScene", &DisableScriptsInItemScene::itemSelectionScene);
    t.field("scripts", &DisableScriptsInItemScene::scripts).optional();
}

void DisableScriptsInItemScene::on_start() {
    if (world().active_scene().name != itemSelectionScene) return;
    rest();
}

void DisableScriptsInItemScene::rest() {
    // An empty slot (or a part destroyed since) is passed over, so the behaviours after it still
    // rest; a display model that drove off the platform would be worse than a missing entry.
    for (const BehaviourRef& s : scripts)
        if (Component* c = s.get()) c->set_enabled(false);
}

void ShowcaseRest::describe(TypeBuilder<ShowcaseRest>& t) { t.field("spot", &ShowcaseRest::spot); }

void ShowcaseRest::on_frame() {
    if (rested_) return;
    SceneObject* s = spot.get();
    if (!s) return;
    for (SceneObject* car : s->children())
        if (auto* d = car->get_component<DisableScriptsInItemScene>()) {
            d->rest();
            rested_ = true;
        }
}

void UnlockItem::describe(TypeBuilder<UnlockItem>& t) { t.field("itemName", &UnlockItem::itemName); }

void UnlockItem::on_trigger_enter(const Contact&) {
    // Several bodies can enter in the same step; the first one gives the car, the rest find the
    // volume already on its way out.
    if (object().destroy_pending()) return;
    world().store().set_int(itemName, 1);
    world().destroy(object());
}

}  // namespace rm::game
