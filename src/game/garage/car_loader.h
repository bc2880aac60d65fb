#pragma once
// The garage's choice outside the garage: LoadItem creates the chosen car in a driving scene,
// DisableScriptsInItemScene lets one car template serve as both the garage's display model and the
// driven car, and UnlockItem is a trigger volume that gives the player a car that is not for coins.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "game/garage/behaviour_ref.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class LoadItem : public Component {
public:
    int managerIndex = 0;              // must match the garage's, so both read one selection
    ObjectRef itemPosition;            // spawn point; the car becomes its child
    std::vector<TemplateRef> items;    // the driving cars, in the garage catalogue's order
    static void describe(TypeBuilder<LoadItem>& t);
    void on_start() override;
};

class DisableScriptsInItemScene : public Component {
public:
    std::string itemSelectionScene;      // the garage scene's name
    std::vector<BehaviourRef> scripts;   // switched off when the car stands in the garage
    static void describe(TypeBuilder<DisableScriptsInItemScene>& t);
    void on_start() override;
    // Switches the scripts off wherever the car stands for show (the garage, the hub's stand).
    void rest();
};

// On the hub: the car that LoadItem put on the stand is for show, so its driving scripts rest as
// they do in the garage, and keys pressed on the hub do not drive it off.
class ShowcaseRest : public Component {
public:
    ObjectRef spot;  // the stand's spot LoadItem puts the car on
    static void describe(TypeBuilder<ShowcaseRest>& t);
    void on_frame() override;

private:
    bool rested_ = false;
};

class UnlockItem : public Component {
public:
    std::string itemName;  // unlock-flag key of the car to give
    static void describe(TypeBuilder<UnlockItem>& t);
    void on_trigger_enter(const Contact&) override;
};

}  // namespace rm::game
