#pragma once
// The garage: steps through the car catalogue one car at a time (showing it as a 3D model on the
// rotating platform or as a 2D picture), shows its name, price and lock, the coin total and the
// share of cars owned, and sells cars for coins after a confirmation.
//
// The selected car is read from the settings store at every step that needs it and never cached,
// so the garage, the driving scene's car loader and a restart all agree on it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "game/garage/item.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
class Image;
class SoundSource;
}

namespace rm::game {

class ItemManager : public Component {
public:
    // Catalogue.
    std::vector<Item> items;
    std::string defaultOpenedScene;    // carried in the data; nothing reads it
    bool twoDimensional = false;       // pictures in image2D instead of models on the platform
    int managerIndex = 0;              // keys the selection: "selectedItem" + managerIndex
    bool viewFirstItemOnStart = false;
    bool showProgress = false;
    std::string saveCoinsAs;           // coin-total key for buying, and the currency word
    float warningDuration = 0;         // seconds of game time the not-enough-coins warning stays

    // Screen.
    ObjectRef rotatingPlatform;
    ObjectRef leftButton;
    ObjectRef rightButton;
    Ref<Label> itemName;
    ObjectRef itemLock;                // shown while the selected car is on sale
    Ref<Label> itemPrice;
    Ref<Label> coinsLabel;
    Ref<Label> progressLabel;
    ObjectRef lockedLabel;             // cars that are not for coins and not owned
    ObjectRef loading;
    ObjectRef warning;                 // its first child carries the warning's label
    Ref<Image> image2D;
    ObjectRef descriptionPanel;
    Ref<Label> description;
    ObjectRef descriptionButton;
    ObjectRef buyWarning;              // the purchase confirmation
    Ref<Label> buyText;
    ObjectRef geriButon;               // the way out, shown only while the selected car is open
    Ref<SoundSource> buttonSound;
    Ref<SoundSource> windowSound;
    Ref<SoundSource> popUpSound;

    static void describe(TypeBuilder<ItemManager>& t);
    void on_start() override;
    void on_frame() override;

    // Browsing.
    void right();
    void left();
    void updateVersion();
    // Buying.
    void buyItem();
    void doBuy();
    void dontBuy();
    void play();
    void showDescription();
    void hideDescription();
    void DeleteSavedData();

    // The car the selection names, or nullptr when the catalogue is empty. A stored index outside
    // the catalogue is put back to the first car (logged).
    const Item* selected_item();
    int selected_index();
    // Owned, free or not for coins: nothing to sell, so the way out is open.
    bool is_open(const Item& item) const;
    // Cars whose unlock flag holds exactly 1.
    int owned_count() const;
    SceneObject* current_item() const { return currentItem.get(); }

private:
    Routine notEnoughCoins();
    void step(int delta);
    void show_selected(const Item& item);
    void show_lock_and_back(const Item& item);
    void show_description_button(const Item& item);
    void write_price(const Item& item);
    std::string selection_key() const;

    ObjectRef currentItem;  // the 3D car made last; replaced when another car is shown
};

// "Progress: N%", N = owned / cars × 100 in single precision, truncated.
int progress_percent(int owned, int cars);

}  // namespace rm::game
