#pragma once
// Coins on the road. AddCoins raises a stored float counter (the coin total when its key is
// "Coins"): a coin picked up by the player's car grants, removes itself and asks the spawner for a
// replacement; the same component also grants on a collision, on a flagged trigger, on the A key
// and from a button. CoinSpawnSystem keeps coinCount coins on the map at random spawn points.
#include <random>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class AddCoins : public Component {
public:
    std::string AddTo;        // settings-store key of the float counter every grant raises
    std::string keyboardKey;  // kept for the scenes that name one; the keyboard grant uses A
    float amount = 0;         // added by one grant; any sign
    bool OnCollision = false;
    bool OnTrigger = false;
    bool KeyBoard = false;
    static void describe(TypeBuilder<AddCoins>& t);

    void on_frame() override;
    void on_trigger_enter(const Contact& c) override;
    void on_collision_enter(const Contact& c) override;
    // For buttons and event lists (a rewarded video's reward): grants once.
    void ParaEkle();

private:
    void grant();
};

class CoinSpawnSystem : public Component {
public:
    std::vector<ObjectRef> spawnPoints;  // replaced at start by every object tagged "SpawnPoint"
    TemplateRef coinTemplate;            // the coin; its AddCoins does the pickup
    int coinCount = 0;                   // coins on the map at once
    static void describe(TypeBuilder<CoinSpawnSystem>& t);

    void on_start() override;
    // One coin at a randomly chosen spawn point, as a top-level object.
    void SpawnACoin();

private:
    // A spawn point drawn uniformly; nullptr when there are none (or the drawn one is gone).
    SceneObject* SpawnPoint();
    std::mt19937 random_{std::random_device{}()};
};

// Turns its object about its own up axis, in game time (a frozen game holds it still): a coin
// showing its face and its rim as it waits to be picked up.
class Spin : public Component {
public:
    float degreesPerSecond = 120;
    static void describe(TypeBuilder<Spin>& t);
    void on_frame() override;
};

}  // namespace rm::game
