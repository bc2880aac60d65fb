/*
 * Runs the car catalogue screen: browsing, showing, pricing, selling and leaving for a drive. The
 * settings store holds the shared state, namely the selected index, an unlock flag under each
 * car's name and the coin total. on_start() settles the selection and the first car's flag before
 * it draws anything. After that step() moves the stored index and redraws the car, while
 * on_frame() refreshes buttons, coins and progress from the store. A purchase goes from buyItem()
 * through the confirmation to doBuy(), which checks everything again before it charges.
 */
#include "game/garage/item_manager.h"

#include "engine/audio/sound_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/garage/selection.h"
#include "game/shell/number_format.h"

namespace rm::game {

void Item::describe(TypeBuilder<Item>& t) {
    // The only field marked optional; show_selected() logs a warning for a car without a model.
    t.field("model", &Item::model).optional();
    t.field("sprite", &Item::sprite);
    t.field("imageWidth", &Item::imageWidth);
    t.field("imageHeight", &Item::imageHeight);
    t.field("itemName", &Item::itemName);
    t.field("itemPrice", &Item::itemPrice);
    t.field("doNotUnlockWithCoins", &Item::doNotUnlockWithCoins);
    t.field("loadDefaultScene", &Item::loadDefaultScene);
    t.field("loadScene", &Item::loadScene);
    t.field("hasDescription", &Item::hasDescription);
    t.field("description", &Item::description);
}

void ItemManager::describe(TypeBuilder<ItemManager>& t) {
    t.field("items", &ItemManager::items);
    t.field("defaultOpenedScene", &ItemManager::defaultOpenedScene);
    t.field("twoDimensional", &ItemManager::twoDimensional);
    t.field("managerIndex", &ItemManager::managerIndex);
    t.field("viewFirstItemOnStart", &ItemManager::viewFirstItemOnStart);
    t.field("showProgress", &ItemManager::showProgress);
    t.field("saveCoinsAs", &ItemManager::saveCoinsAs);
    t.field("warningDuration", &ItemManager::warningDuration);
    t.field("rotatingPlatform", &ItemManager::rotatingPlatform);
    t.field("leftButton", &ItemManager::leftButton);
    t.field("rightButton", &ItemManager::rightButton);
    t.field("itemName", &ItemManager::itemName);
    t.field("itemLock", &ItemManager::itemLock);
    t.field("itemPrice", &ItemManager::itemPrice);
    t.field("coinsLabel", &ItemManager::coinsLabel);
    t.field("progressLabel", &ItemManager::progressLabel);
    t.field("lockedLabel", &ItemManager::lockedLabel);
    t.field("loading", &ItemManager::loading);
    t.field("warning", &ItemManager::warning);
    t.field("image2D", &ItemManager::image2D);
    t.field("descriptionPanel", &ItemManager::descriptionPanel);
    t.field("description", &ItemManager::description);
    t.field("descriptionButton", &ItemManager::descriptionButton);
    t.field("buyWarning", &ItemManager::buyWarning);
    t.field("buyText", &ItemManager::buyText);
    t.field("geriButon", &ItemManager::geriButon);
    t.field("buttonSound", &ItemManager::buttonSound);
    t.field("windowSound", &ItemManager::windowSound);
    t.field("popUpSound", &ItemManager::popUpSound);
    t.op("right", &ItemManager::right);
    t.op("left", &ItemManager::left);
    t.op("updateVersion", &ItemManager::updateVersion);
    t.op("buyItem", &ItemManager::buyItem);
    t.op("doBuy", &ItemManager::doBuy);
    t.op("dontBuy", &ItemManager::dontBuy);
    t.op("play", &ItemManager::play);
    t.op("showDescription", &ItemManager::showDescription);
    t.op("hideDescription", &ItemManager::hideDescription);
    t.op("DeleteSavedData", &ItemManager::DeleteSavedData);
}

namespace {

// An unset reference is passed over here and in the helpers below, so callers need not check which
// parts of the screen are wired up.
void set_shown(const ObjectRef& o, bool shown) {
    if (SceneObject* obj = o.get()) obj->set_shown(shown);
}
template <class T>
void set_shown(const Ref<T>& c, bool shown) {
    // Shows or hides the whole object the component sits on.
    if (T* comp = c.get()) comp->object().set_shown(shown);
}
void set_text(const Ref<Label>& label, std::string text) {
    if (Label* l = label.get()) l->set_text(std::move(text));
}
void play_sound(const Ref<SoundSource>& s) {
    if (SoundSource* src = s.get()) src->play();
}

// The rotation a template's root is written with; a car on the platform stands as its template
// was built, not as the platform happens to be turned.
Quat template_rotation(World& world, const TemplateRef& tmpl) {
    std::string error;
    const Json* j = world.content().template_json(tmpl.name, error);
    if (!j || !j->contains("rotation")) return Quat(1, 0, 0, 0);
    const Json& r = (*j)["rotation"];
    // Anything but three numbers counts as no rotation, so a badly written template still gets its
    // car, unturned. The numbers are Euler angles in degrees.
    if (!r.is_array() || r.size() != 3 || !r[0].is_number() || !r[1].is_number() || !r[2].is_number())
        return Quat(1, 0, 0, 0);
    return quat_from_euler_deg(Vec3(r[0].get<float>(), r[1].get<float>(), r[2].get<float>()));
}

}  // namespace

int progress_percent(int owned, int cars) {
    if (cars <= 0) return 0;  // nothing to own: no share to show
    // Single precision on purpose: 29 of 50 is 58 here, where doubles would give 57.
    const float share = static_cast<float>(owned) / static_cast<float>(cars);
    const float percent = share * 100.0f;
    // The cast drops the fraction: 2 of 3 cars gives 66.67 and shows as 66, and 199 of 200 gives
    // 99.
    return static_cast<int>(percent);
}

std::string ItemManager::selection_key() const { return selected_item_key(managerIndex); }

int ItemManager::selected_index() {
    // Without cars there is no range to check against, so the stored number is returned as it is.
    // Code that needs a car goes through selected_item(), which returns nullptr in that case.
    if (items.empty()) return world().store().get_int(selection_key());
    return *read_selected_index(world().store(), world().log(), selection_key(), items.size(), "ItemManager");
}

const Item* ItemManager::selected_item() {
    if (items.empty()) return nullptr;
    // Points into items, so the result is good only as long as the vector is not changed.
    return &items[static_cast<std::size_t>(selected_index())];
}

bool ItemManager::is_open(const Item& item) const {
    // A flag other than 0 is enough here, while owned_count() wants exactly 1: a flag of 2 would
    // open the car without adding to the progress. A car that is not for coins counts as open even
    // when it is not owned.
    return world().store().get_int(item.itemName) != 0 || item.itemPrice == 0.0f || item.doNotUnlockWithCoins;
}

int ItemManager::owned_count() const {
    const SettingsStore& store = world().store();
    int owned = 0;
    for (const Item& item : items)
        if (store.get_int(item.itemName) == 1) ++owned;
    return owned;
}

void ItemManager::write_price(const Item& item) { set_text(itemPrice, format_general(item.itemPrice)); }

void ItemManager::show_selected(const Item& item) {
    if (twoDimensional) {
        Image* image = image2D.get();
        if (!image) return;
        // Cleared first, so a car without a sprite does not keep the picture of the car before it.
        image->override_picture.clear();
        if (!item.sprite.empty()) {
            image->override_picture = item.sprite;
            if (auto* layout = image->object().get_component<RectLayout>())
                layout->size = Vec2(static_cast<float>(item.imageWidth), static_cast<float>(item.imageHeight));
        } else {
            world().log().warning("Item '" + item.itemName + "' doesn't have an sprite");
        }
        return;
    }
    if (SceneObject* old = currentItem.get()) world().destroy(*old);
    // Reset before the checks below, so current_item() gives nullptr when the new car has no model
    // or cannot be made.
    currentItem = ObjectRef();
    if (!item.model.set()) {
        world().log().warning("Item '" + item.itemName + "' doesn't have a model");
        return;
    }
    SceneObject* car = world().instantiate(item.model, Vec3(0, 0, 0), template_rotation(world(), item.model));
    if (!car) return;  // the loader has said why
    currentItem = ObjectRef(car);
    // The car is made at the world origin in its template's rotation. Passing true keeps that pose
    // under the new parent, so the platform's present angle is not added, yet the car turns with
    // it from now on.
    if (SceneObject* platform = rotatingPlatform.get()) car->set_parent(platform, true);
}

void ItemManager::show_lock_and_back(const Item& item) {
    if (is_open(item)) {
        set_shown(geriButon, true);
        set_shown(itemLock, false);
    } else {
        set_shown(itemLock, true);
        // Written only for a car on sale; for an open car the label keeps its earlier text.
        write_price(item);
        set_shown(geriButon, false);
    }
}

void ItemManager::show_description_button(const Item& item) {
    // The panel may still hold the previous car's text, so each change of car closes it;
    // showDescription() fills it anew.
    set_shown(descriptionPanel, false);
    set_shown(descriptionButton, item.hasDescription);
}

void ItemManager::on_start() {
    set_shown(loading, false);
    // A scene that fails to load leaves the player in the garage, the indicator gone.
    world().on_scene_load_failed(object(), [this](const SceneInfo&, const std::string&) { set_shown(loading, false); });
    set_shown(warning, false);
    set_shown(buyWarning, false);
    if (items.empty()) {
        world().log().info("No items found -> Use the manager to add items");
        return;
    }
    SettingsStore& store = world().store();
    // Set before is_open() is asked below, so the first car, which a bad selection falls back to,
    // is owned from the very first visit.
    store.set_int(items.front().itemName, 1);
    // Must come before selected_item(), or the screen would open on the car chosen last time.
    if (viewFirstItemOnStart) store.set_int(selection_key(), 0);
    // Hiding the label once is enough, as on_frame() writes its text but does not show it.
    if (!showProgress) set_shown(progressLabel, false);

    // The catalogue is known not to be empty here, so selected_item() cannot return nullptr.
    const Item& item = *selected_item();
    write_price(item);
    show_selected(item);
    set_text(itemName, item.itemName);
    // The way out keeps the state the screen was built with until the player browses or buys.
    if (is_open(item)) {
        set_shown(itemLock, false);
    } else {
        set_shown(itemLock, true);
        write_price(item);
    }
    // Free cars become owned only now, after the lock was decided: a car with a negative price
    // that is selected at start still shows its price until the player browses.
    for (const Item& i : items)
        if (i.itemPrice <= 0.0f && !i.doNotUnlockWithCoins) store.set_int(i.itemName, 1);
    show_description_button(item);
}

void ItemManager::on_frame() {
    const int index = selected_index();
    const int last = static_cast<int>(items.size()) - 1;
    // With no cars there is nothing to browse to.
    set_shown(leftButton, !items.empty() && index > 0);
    // With 5 cars, last is 4: index 0 hides the left button and index 4 the right one. A single
    // car hides both.
    set_shown(rightButton, !items.empty() && index != last);
    set_text(coinsLabel, "Coins: " + format_fixed1(world().store().get_float("Coins")));
    const int owned = owned_count();
    if (showProgress) {
        const int percent = progress_percent(owned, static_cast<int>(items.size()));
        set_text(progressLabel, "Progress: " + std::to_string(percent) + "%");
    }
    const Item* item = selected_item();
    // Such a car counts as open in is_open(), so the lock stays off and this label is what tells
    // the player that it is not owned.
    set_shown(lockedLabel, item && world().store().get_int(item->itemName) == 0 && item->doNotUnlockWithCoins);
}

void ItemManager::step(int delta) {
    play_sound(buttonSound);
    SettingsStore& store = world().store();
    // Written at once and not clamped: the browse buttons hide at the ends of the list.
    store.set_int(selection_key(), store.get_int(selection_key()) + delta);
    // Reads the new index back through the range check: with 5 cars, a step from 4 stores 5, which
    // is put back to 0.
    const Item* item = selected_item();
    if (!item) return;
    show_selected(*item);
    show_lock_and_back(*item);
    set_text(itemName, item->itemName);
    show_description_button(*item);
}

void ItemManager::right() { step(+1); }
void ItemManager::left() { step(-1); }

// Matches the screen to twoDimensional by showing either the platform or the picture; it does not
// redraw the car.
void ItemManager::updateVersion() {
    set_shown(rotatingPlatform, !twoDimensional);
    set_shown(image2D, twoDimensional);
}

void ItemManager::buyItem() {
    const Item* item = selected_item();
    if (!item) return;
    const float total = world().store().get_float(saveCoinsAs);
    // A total equal to the price is enough. No coins are taken here, as that waits for doBuy().
    if (item->itemPrice <= total) {
        play_sound(popUpSound);
        set_shown(descriptionPanel, false);
        set_text(buyText, "Are you sure you want to buy " + item->itemName + " for " + format_general(item->itemPrice) +
                              " " + saveCoinsAs + "?");
        set_shown(buyWarning, true);
    } else {
        play_sound(buttonSound);
        start_routine(notEnoughCoins());
    }
}

Routine ItemManager::notEnoughCoins() {
    // Reads the car once: browsing during the wait does not change the sentence.
    if (const Item* item = selected_item()) {
        SceneObject* w = warning.get();
        // front() must not be called on an empty list. A warning without children is still shown,
        // with no text written.
        if (w && !w->children().empty())
            if (auto* label = w->children().front()->get_component<Label>())
                label->set_text("Not enough coins to buy " + item->itemName);
    }
    set_shown(warning, true);
    // Suspends this routine without holding up the frame; the rest runs once the wait is over.
    co_await wait_seconds(warningDuration);
    set_shown(warning, false);
}

void ItemManager::doBuy() {
    play_sound(buttonSound);
    const Item* item = selected_item();
    if (!item) return;
    SettingsStore& store = world().store();
    // The confirmation may have been opened for another car, or the coins spent since: the car
    // selected now is sold only if it is for sale and the coins cover it, and an owned car is
    // never charged again.
    if (store.get_int(item->itemName) != 0 || item->doNotUnlockWithCoins) {
        // Brings the lock and the way out in line with the car's state, and nothing is charged.
        show_lock_and_back(*item);
        set_shown(buyWarning, false);
        return;
    }
    const float total = store.get_float(saveCoinsAs);
    if (item->itemPrice > total) {
        set_shown(buyWarning, false);
        start_routine(notEnoughCoins());
        return;
    }
    // With 250 coins and a price of 100, the store is left with 150 and the car's flag at 1. The
    // check above guarantees that the total does not fall below zero.
    store.set_float(saveCoinsAs, total - item->itemPrice);
    store.set_int(item->itemName, 1);
    // The car is open now, so this sets the same state that show_lock_and_back() would, without
    // waiting for the next browse.
    set_shown(geriButon, true);
    set_shown(itemLock, false);
    set_shown(buyWarning, false);
}

void ItemManager::dontBuy() {
    play_sound(buttonSound);
    set_shown(buyWarning, false);
}

void ItemManager::play() {
    play_sound(buttonSound);
    set_shown(loading, true);
    // The loading indicator is already on at this point; if the load fails, the handler registered
    // in on_start() takes it off again.
    if (const Item* item = selected_item()) world().load_scene(item->loadScene);
}

void ItemManager::showDescription() {
    play_sound(windowSound);
    // The text is taken from the selection each time the panel opens, so it belongs to the car on
    // show.
    if (const Item* item = selected_item()) set_text(description, item->description);
    set_shown(descriptionPanel, true);
}

void ItemManager::hideDescription() {
    play_sound(windowSound);
    set_shown(descriptionPanel, false);
}

// Empties the whole store and not just the garage's keys, so coins, selection and unlock flags go
// together. on_start() gives back the first car and the free ones when the garage next starts.
void ItemManager::DeleteSavedData() { world().store().delete_all(); }

}  // namespace rm::game
