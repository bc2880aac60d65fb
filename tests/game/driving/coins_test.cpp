// Coins: the pickup, the other grants of AddCoins, and the spawner that keeps the number of coins
// on the map constant.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/driving/coins.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// One template serves both the coin placed by hand and the coins of the spawner, so they share the
// tag, the trigger volume and the amount.
const char* kCoin = R"({"name": "Coin", "tag": "Coin", "components": [
    {"type": "SphereCollider", "isTrigger": true, "radius": 0.6},
    {"type": "AddCoins", "AddTo": "Coins", "amount": 0.2}]})";

Contact tagged(std::string_view tag) { return Contact{nullptr, nullptr, tag}; }

class CoinsTest : public WorldFixture {
protected:
    // The road refers to this template by name, so it is registered before any test builds its
    // scene.
    void SetUp() override { templ("coin", kCoin); }

    // A road with the spawner and the given spawn points (positions along x).
    void road(int coin_count, std::initializer_list<float> points, bool with_spawner = true) {
        // The object list is put together as text, and each part but the last ends with a comma.
        // The spawn points are named P0, P1 and so on, and are turned by 90 degrees so that a
        // copied rotation can be told from the default one.
        std::string objects;
        int n = 0;
        for (float x : points)
            objects += R"({"name": "P)" + std::to_string(n++) + R"(", "tag": "SpawnPoint", "position": [)" +
                       std::to_string(x) + R"(, 0.5, 0], "rotation": [0, 90, 0]},)";
        if (with_spawner)
            objects += R"({"name": "Spawner", "components": [{"type": "CoinSpawnSystem",
                "coinTemplate": "coin", "coinCount": )" + std::to_string(coin_count) + "}]},";
        // The player's car waits high above the road until a test moves it.
        objects += R"({"name": "Car", "tag": "Player", "position": [0, 40, 0], "components": [
            {"type": "BoxCollider"}, {"type": "RigidBody", "useGravity": false}]},)";
        // The placed coin must stay last, as it is the one part without a trailing comma. At x =
        // 50 it lies away from the spawn points the tests use, so a replacement cannot be mistaken
        // for it.
        objects += R"({"name": "Placed", "template": "coin", "position": [50, 0.5, 0]})";
        scene("Road", R"({"objects": [)" + objects + "]}");
        make_world();
        load("Road");
        frames(1);
    }
    std::vector<SceneObject*> coins() { return world->find_all_by_tag("Coin"); }
    game::AddCoins& placed() { return *at("Placed").get_component<game::AddCoins>(); }
};

TEST_F(CoinsTest, APickupAddsOnceRemovesTheCoinAndPlacesAReplacement) {
    road(3, {10});
    ASSERT_EQ(coins().size(), 4u) << "three spawned and one placed by hand";
    store->set_float("Coins", 0.1f);

    game::AddCoins& coin = placed();
    // The coin is removed at the end of the frame, so the second call still reaches a live
    // component, which has to remember that it was picked up. Paying twice would give 0.5 instead
    // of 0.3.
    coin.on_trigger_enter(tagged("Player"));
    // Two colliders of the car entering in the same step are one pickup of one coin.
    coin.on_trigger_enter(tagged("Player"));
    frames(1);

    EXPECT_EQ(store->get_float("Coins"), 0.1f + 0.2f) << "one single-precision addition";
    EXPECT_FALSE(world->find_path("Placed")) << "the coin is gone at the end of the frame";
    const auto now = coins();
    ASSERT_EQ(now.size(), 4u) << "one coin out, one in";
    for (SceneObject* c : now) {
        EXPECT_EQ(c->position(), Vec3(10, 0.5f, 0)) << "the only spawn point";
        EXPECT_EQ(c->parent(), nullptr) << "a spawned coin is a top-level object";
        // The dot product of two unit quaternions is 1 when they are the same rotation.
        EXPECT_NEAR(glm::dot(c->rotation(), at("P0").rotation()), 1.0f, 1e-5f) << "the spawn point's rotation";
    }
}

TEST_F(CoinsTest, OtherBodiesPassThroughWithoutEffect) {
    road(0, {10});
    placed().on_trigger_enter(tagged("police"));
    placed().on_trigger_enter(tagged(""));
    frames(1);
    // Checking that the key is absent is stricter than reading 0, since it also rules out a grant
    // of nothing.
    EXPECT_FALSE(store->has("Coins"));
    EXPECT_TRUE(world->find_path("Placed"));
}

TEST_F(CoinsTest, StartUpPlacement) {
    struct Case {
        int count;
        std::initializer_list<float> points;
        bool spawner;
        std::size_t coins_after_pickup;  // the placed coin included until picked up
        const char* what;
    };
    const Case cases[] = {
        {0, {10}, true, 1, "coinCount 0 places none, yet a placed coin still gets a replacement"},
        {-2, {10}, true, 1, "a negative coinCount places none"},
        {5, {}, true, 0, "without spawn points nothing can be placed"},
        {5, {10}, false, 0, "without a spawner a pickup grants and removes, with no replacement"},
    };
    // All cases share one fixture, so the catalogue and the stored counter are cleared before each
    // road is built. On the first pass there is no store yet, hence the null check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        catalogue = SceneCatalogue();
        if (store) store->delete_all();
        road(c.count, c.points, c.spawner);
        EXPECT_EQ(coins().size(), 1u);
        placed().on_trigger_enter(tagged("Player"));
        frames(1);
        EXPECT_EQ(store->get_float("Coins"), 0.2f);
        EXPECT_EQ(coins().size(), c.coins_after_pickup);
    }
}

TEST_F(CoinsTest, EverySpawnPointCanBeDrawnAndNoCoinLandsElsewhere) {
    // Three hundred draws over three points average 100 each with a spread of about 8, so the
    // limit of 50 leaves wide room for chance.
    road(300, {10, 20, 30});
    std::map<float, int> per_point;
    for (SceneObject* c : coins())
        if (c->name() != "Placed") ++per_point[c->position().x];
    EXPECT_EQ(per_point.size(), 3u);
    for (auto [x, n] : per_point) {
        EXPECT_TRUE(x == 10 || x == 20 || x == 30) << x;
        EXPECT_GT(n, 50) << "uniform over three points";
    }
}

TEST_F(CoinsTest, TheOtherGrantsFollowTheirFlags) {
    road(0, {10});
    game::AddCoins& a = placed();
    // The amount and the counter's name are changed after the scene has started, so the grants
    // below must read both when they pay.
    a.amount = -3;  // nothing stops the counter below zero
    a.AddTo = "Gems";

    a.on_collision_enter(tagged("Player"));
    world->input().key_down("a");
    frames(1);
    EXPECT_FALSE(store->has("Gems")) << "collision and keyboard grants are off by default";

    a.OnCollision = true;
    a.KeyBoard = true;
    a.OnTrigger = true;
    a.on_collision_enter(tagged(""));
    EXPECT_EQ(store->get_float("Gems"), -3.0f) << "a collision grant; an absent counter starts at 0";
    // The release gets a frame of its own; without it the key would simply seem to be held, and
    // the next key_down would be no new press. The three frames after that press then pay once,
    // from -3 to -6.
    world->input().key_up("a");
    frames(1);
    world->input().key_down("a");
    frames(3);
    EXPECT_EQ(store->get_float("Gems"), -6.0f) << "the A key grants once per press";
    a.on_trigger_enter(tagged("Gate"));
    EXPECT_EQ(store->get_float("Gems"), -9.0f) << "the flagged trigger grant takes any body";
    a.ParaEkle();
    EXPECT_EQ(store->get_float("Gems"), -12.0f);
    frames(1);
    EXPECT_TRUE(world->find_path("Placed")) << "none of these grants removes the coin";
}

TEST_F(CoinsTest, TheCarDrivingThroughACoinPicksItUp) {
    // Through the physics: a body whose collider carries the tag enters the coin's volume.
    road(2, {10});
    // The replacement appears at x = 10, far from the car at x = 50, so the car cannot pick up a
    // second coin during the following frames.
    at("Car").set_position(at("Placed").position());
    frames(5);
    EXPECT_EQ(store->get_float("Coins"), 0.2f);
    EXPECT_FALSE(world->find_path("Placed"));
    // Two spawned and one placed make three; the pickup takes one away and puts one back.
    EXPECT_EQ(coins().size(), 3u);
}

}  // namespace
}  // namespace rm::test
