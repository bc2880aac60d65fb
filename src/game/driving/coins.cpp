#include "game/driving/coins.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/extras/vibration.h"

namespace rm::game {

// ---- AddCoins ------------------------------------------------------------------------------

void AddCoins::describe(TypeBuilder<AddCoins>& t) {
    t.field("AddTo", &AddCoins::AddTo);
    t.field("keyboardKey", &AddCoins::keyboardKey);
    t.field("amount", &AddCoins::amount);
    t.field("OnCollision", &AddCoins::OnCollision);
    t.field("OnTrigger", &AddCoins::OnTrigger);
    t.field("KeyBoard", &AddCoins::KeyBoard);
    t.op("ParaEkle", &AddCoins::ParaEkle);
}

void AddCoins::grant() {
    // One single-precision addition; no clamp, no rounding: the counter may go below zero.
    SettingsStore& store = world().store();
    const float sum = store.get_float(AddTo) + amount;
    store.set_float(AddTo, sum);
}

void AddCoins::ParaEkle() { grant(); }

void AddCoins::on_frame() {
    if (KeyBoard && world().input().key_went_down("a")) grant();
}

void AddCoins::on_trigger_enter(const Contact& c) {
    // The flagged grant answers every entry; the coin stays.
    if (OnTrigger) grant();
    // The pickup answers the player's car only. A coin already picked up in this step (two of
    // the car's colliders entering together) is on its way out and gives nothing more.
    if (c.other_tag != "Player" || object().destroy_pending()) return;
    grant();
    buzz(world(), Buzz::coin);
    world().destroy(object());
    if (CoinSpawnSystem* spawner = world().find_first<CoinSpawnSystem>()) spawner->SpawnACoin();
}

void AddCoins::on_collision_enter(const Contact&) {
    if (OnCollision) grant();
}

// ---- CoinSpawnSystem -----------------------------------------------------------------------

void CoinSpawnSystem::describe(TypeBuilder<CoinSpawnSystem>& t) {
    t.field("spawnPoints", &CoinSpawnSystem::spawnPoints).optional();
    t.field("coinTemplate", &CoinSpawnSystem::coinTemplate);
    t.field("coinCount", &CoinSpawnSystem::coinCount);
    t.op("SpawnACoin", &CoinSpawnSystem::SpawnACoin);
}

void CoinSpawnSystem::on_start() {
    // The list is fixed from here on: spawn points added later are not seen.
    spawnPoints.clear();
    for (SceneObject* p : world().find_all_by_tag("SpawnPoint")) spawnPoints.emplace_back(p);
    if (spawnPoints.empty()) {
        world().log().warning("COINS: no object tagged 'SpawnPoint' in '" + world().active_scene().name +
                              "'; no coins are placed");
        return;
    }
    for (int i = 0; i < coinCount; ++i) SpawnACoin();
}

SceneObject* CoinSpawnSystem::SpawnPoint() {
    if (spawnPoints.empty()) return nullptr;
    std::uniform_int_distribution<std::size_t> pick(0, spawnPoints.size() - 1);
    return spawnPoints[pick(random_)].get();
}

void CoinSpawnSystem::SpawnACoin() {
    SceneObject* point = SpawnPoint();
    if (!point) return;  // no spawn points: nothing can be placed
    world().instantiate(coinTemplate, point->position(), point->rotation());
}

void Spin::describe(TypeBuilder<Spin>& t) { t.field("degreesPerSecond", &Spin::degreesPerSecond).optional(); }

void Spin::on_frame() {
    const float dt = world().time().frame_s;
    if (dt > 0) object().turn(Vec3(0, degreesPerSecond * dt, 0));
}

}  // namespace rm::game
