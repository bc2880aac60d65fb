#pragma once
// Crash damage: police contacts wear the player's car down, 0.05 of a health of 1 each. At half
// health the car smokes; at zero it explodes, loses its wheels, the game freezes and, one frame
// later, the wreck panel comes up with the coins this drive earned. In the timed scene (build
// index 6) a health bar and an elapsed-time label are shown and every 100 seconds survived pay 10
// coins. Starting this component is also what sets the time scale back to 1 in a driving scene.
#include <string>

#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Image;
class Label;
}

namespace rm::game {

class credits;

// The elapsed-time label's number: the nearest whole second, halves upward (2.5 → 3).
std::string elapsed_number(float seconds);

class Damage : public Component {
public:
    Ref<Image> Bar;          // health bar; its fill mirrors the health
    float cani = 1;          // health: 1 intact, 0 wrecked
    Ref<credits> credit;     // the wreck panel's texts; receives the coins earned here
    ObjectRef karaDuman;     // black smoke
    ObjectRef patlama;       // explosion
    bool coinsTaken = false; // survival-award latch, set at the award and cleared 3 s later
    ObjectRef tekerler;      // the car's wheels
    std::vector<ObjectRef> otherWheels;  // a car whose wheels are parts of their own: the rest of them
    ObjectRef damageSon;     // the wreck panel
    ObjectRef zamanSimge;    // the timer display's icon
    ObjectRef bgSy;          // backdrop of the bar and timer
    ObjectRef puanVer10;     // pop-up of the 10-coin award
    ObjectRef puanVer15, puanVer20, puanVer25;  // further pop-ups; only ever hidden here
    Ref<Label> startText;    // elapsed-time label of the timed scene
    float timeLeft = 0;      // elapsed seconds of the timed scene, counting up from the scene's value
    static void describe(TypeBuilder<Damage>& t);

    static constexpr float kHitDamage = 0.05f;
    static constexpr float kSmokeAt = 0.5f;
    static constexpr int kTimedScene = 6;
    static constexpr float kAward = 10;

    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(const Contact& c) override;

    // Coins granted by this component since the scene started.
    int coins_granted() const { return coins; }

private:
    void IncreaseCoins(float coin);
    Routine wreck();
    int coins = 0;
};

}  // namespace rm::game
