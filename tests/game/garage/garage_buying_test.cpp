// Buying in the garage: the confirmation, the timed not-enough-coins warning, the purchase and
// its guards, the description panel, play and the reset.
#include <gtest/gtest.h>

#include "garage_fixture.h"

namespace rm::test {
namespace {

// The prices are chosen against the coins of each test: 500 for the Roadster at index 1, which is
// selected by default, and 900 for the Truck at index 2. The Starter is free and first, so it is
// owned after the start-up and progress begins at one of three.
class GarageBuyingTest : public GarageFixture {
protected:
    // A garage with a free first car and two on sale, showing the car at INDEX with COINS.
    void open_with(float coins, int index = 1, const json& settings = json::object()) {
        write_scenes(json::array({car("Starter", 0), car("Roadster", 500), car("Truck", 900)}), settings);
        make_world();
        // Coins and selection go in after the world is made and before start, so the start-up sees
        // them as saved data from an earlier session.
        store->set_float("Coins", coins);
        select(index);
        start();
    }
};

TEST_F(GarageBuyingTest, AnExactTotalBuysTheCarAndLeavesZero) {
    // The total equals the price, so the check must accept equality; a strict comparison would
    // refuse this purchase.
    open_with(500);
    // Opened by hand so that the check below can show buyItem closing it.
    at("UI/Desc").set_shown(true);
    mgr().buyItem();
    EXPECT_TRUE(shown("UI/Confirm"));
    EXPECT_FALSE(shown("UI/Desc"));
    EXPECT_EQ(text("UI/Confirm/Question"), "Are you sure you want to buy Roadster for 500 Coins?");
    EXPECT_EQ(plays("PopUp"), 1u);
    EXPECT_FALSE(store->has("Roadster")) << "opening the confirmation writes nothing";

    mgr().doBuy();
    EXPECT_EQ(store->get_float("Coins"), 0.0f);
    EXPECT_EQ(store->get_int("Roadster"), 1);
    EXPECT_FALSE(shown("UI/Confirm"));
    EXPECT_FALSE(shown("UI/Lock"));
    EXPECT_TRUE(shown("UI/Back"));
    // doBuy updates the lock and the way out at once, but the progress label still shows one of
    // three until a frame runs. Two of three is 66.67, cut to 66.
    EXPECT_EQ(text("UI/Progress"), "Progress: 33%") << "labels follow on the next frame";
    frames(1);
    EXPECT_EQ(text("UI/Progress"), "Progress: 66%");
    EXPECT_EQ(text("UI/Coins"), "Coins: 0.0");
}

TEST_F(GarageBuyingTest, OneCoinShortShowsTheWarningForItsDuration) {
    open_with(499);
    mgr().buyItem();
    EXPECT_FALSE(shown("UI/Confirm"));
    EXPECT_TRUE(shown("UI/Warning"));
    EXPECT_EQ(text("UI/Warning/Text"), "Not enough coins to buy Roadster");
    EXPECT_EQ(plays("Button"), 1u);
    mgr().right();  // the sentence was written once and stays
    frames(100);    // 1.67 s of the 2
    EXPECT_TRUE(shown("UI/Warning"));
    EXPECT_EQ(text("UI/Warning/Text"), "Not enough coins to buy Roadster");
    // This brings the total to 121 frames, about 2.02 s at 60 frames a second, just past the
    // two-second wait.
    frames(21);
    EXPECT_FALSE(shown("UI/Warning"));
    EXPECT_EQ(store->get_float("Coins"), 499.0f);
    EXPECT_FALSE(store->has("Roadster"));
}

TEST_F(GarageBuyingTest, TheWarningWaitsInGameTime) {
    open_with(0);
    mgr().buyItem();
    world->set_time_scale(0);
    // At normal speed these frames would last five seconds, well over the wait. None of them
    // counts, so the warning still needs its full two seconds once time runs again.
    frames(300);
    EXPECT_TRUE(shown("UI/Warning")) << "frozen time keeps the warning up";
    world->set_time_scale(1);
    frames(121);
    EXPECT_FALSE(shown("UI/Warning"));
}

TEST_F(GarageBuyingTest, TheFirstWarningToEndHidesItForAll) {
    open_with(0);
    mgr().buyItem();
    frames(60);
    mgr().buyItem();  // a second press a second later
    EXPECT_TRUE(shown("UI/Warning"));
    // The first wait has now run 121 frames and is over, while the second has run only 61. A
    // second press therefore starts its own wait and does not extend the first.
    frames(61);
    EXPECT_FALSE(shown("UI/Warning")) << "hidden when the first wait ends";
}

TEST_F(GarageBuyingTest, CancelClosesTheConfirmationAndWritesNothing) {
    // 800 covers the price of 500, so the confirmation really opens and there is something to
    // cancel.
    open_with(800);
    mgr().buyItem();
    mgr().dontBuy();
    EXPECT_FALSE(shown("UI/Confirm"));
    EXPECT_EQ(store->get_float("Coins"), 800.0f);
    EXPECT_FALSE(store->has("Roadster"));
}

// The confirmation names one car, but the player can browse before confirming: the purchase is
// decided for the car selected when they confirm, and only if the coins cover it.
TEST_F(GarageBuyingTest, ConfirmingAfterBrowsingToADearerCarBuysNothing) {
    // 600 is enough for the Roadster but not for the Truck. Checking the coins only in buyItem
    // would let the later purchase take the total to -300.
    open_with(600);
    mgr().buyItem();
    mgr().right();  // to the Truck, 900
    mgr().doBuy();
    EXPECT_EQ(store->get_float("Coins"), 600.0f) << "the total never goes below zero this way";
    EXPECT_FALSE(store->has("Truck"));
    EXPECT_FALSE(store->has("Roadster"));
    EXPECT_TRUE(shown("UI/Warning"));
    EXPECT_EQ(text("UI/Warning/Text"), "Not enough coins to buy Truck");
    EXPECT_FALSE(shown("UI/Confirm"));
}

TEST_F(GarageBuyingTest, ConfirmingAfterBrowsingToACheaperCarBuysThatCarAtItsPrice) {
    open_with(1000, 2);
    mgr().buyItem();
    mgr().left();  // to the Roadster, 500
    mgr().doBuy();
    // 1000 less the Roadster's 500. Charging the price named in the confirmation would have left
    // 100.
    EXPECT_EQ(store->get_float("Coins"), 500.0f);
    EXPECT_EQ(store->get_int("Roadster"), 1);
    EXPECT_FALSE(store->has("Truck"));
}

TEST_F(GarageBuyingTest, AnOwnedCarIsNeverChargedAgain) {
    open_with(2000);
    // The flag is set after the start-up, when the screen still treats the car as unowned, so
    // doBuy must read the store itself before it charges.
    store->set_int("Roadster", 1);
    mgr().buyItem();  // the button does not ask; the confirmation does
    EXPECT_TRUE(shown("UI/Confirm"));
    mgr().doBuy();
    EXPECT_EQ(store->get_float("Coins"), 2000.0f);
    EXPECT_FALSE(shown("UI/Confirm"));
    EXPECT_TRUE(shown("UI/Back"));
}

TEST_F(GarageBuyingTest, ACarThatIsNotForCoinsIsNotSold) {
    write_scenes(json::array({car("Starter", 0), car("Secret", 300, {{"doNotUnlockWithCoins", true}})}));
    make_world();
    // The coins more than cover the price of 300, so the refusal can only come from the car's
    // flag.
    store->set_float("Coins", 1000);
    select(1);
    start();
    mgr().buyItem();
    mgr().doBuy();
    EXPECT_EQ(store->get_float("Coins"), 1000.0f);
    EXPECT_FALSE(store->has("Secret"));
}

TEST_F(GarageBuyingTest, TwoCarsSharingANameShareOneFlag) {
    // Ownership is stored under the car's name, so both entries read the same key. The 100 coins
    // pay for the first Twin only, yet progress counts entries and reaches three of three.
    write_scenes(json::array({car("Starter", 0), car("Twin", 100), car("Twin", 250, {{"model", "blue"}})}));
    make_world();
    store->set_float("Coins", 100);
    select(1);
    start();
    mgr().buyItem();
    mgr().doBuy();
    frames(1);
    EXPECT_EQ(text("UI/Progress"), "Progress: 100%");
    mgr().right();
    EXPECT_FALSE(shown("UI/Lock")) << "the twin is owned too";
}

TEST_F(GarageBuyingTest, AnotherCoinKeyPaysWhileTheLabelShowsCoins) {
    write_scenes(json::array({car("Starter", 0), car("Roadster", 500)}), {{"saveCoinsAs", "Gems"}});
    make_world();
    // 40 coins could not pay for the car, so the purchase succeeds only if both the check and the
    // charge use Gems.
    store->set_float("Coins", 40);
    // 512.5 and 12.5 are exact in single precision, so the remainder can be compared for equality.
    store->set_float("Gems", 12.5f + 500);
    select(1);
    start();
    mgr().buyItem();
    EXPECT_EQ(text("UI/Confirm/Question"), "Are you sure you want to buy Roadster for 500 Gems?");
    mgr().doBuy();
    frames(1);
    EXPECT_EQ(store->get_float("Gems"), 12.5f);
    EXPECT_EQ(text("UI/Coins"), "Coins: 40.0");
}

TEST_F(GarageBuyingTest, PriceTextsUseTheGeneralFormatAndTheCulture) {
    // The last price is held exactly by a float but has eight digits. The format keeps seven
    // significant ones, so 12345678 turns into 1.234568E+07 with the culture's separator.
    write_scenes(json::array({car("Starter", 0), car("Cheap", 12.5f), car("Dear", 12345678)}));
    make_world();
    store->set_float("Coins", 1e9f);
    start();
    // The separator is changed after the start-up, so the checks below look only at texts written
    // from here on.
    game::set_number_culture({','});
    mgr().right();
    EXPECT_EQ(text("UI/Lock/Price"), "12,5");
    mgr().buyItem();
    EXPECT_EQ(text("UI/Confirm/Question"), "Are you sure you want to buy Cheap for 12,5 Coins?");
    mgr().right();
    EXPECT_EQ(text("UI/Lock/Price"), "1,234568E+07");
}

TEST_F(GarageBuyingTest, PlayLoadsTheSelectedCarsSceneEvenForACarOnSale) {
    // With no coins the Roadster stays unowned, which shows that play itself does not ask about
    // ownership.
    open_with(0);
    mgr().play();
    EXPECT_TRUE(shown("UI/Loading")) << "shown in the same step as the load is asked for";
    EXPECT_EQ(plays("Button"), 1u);
    // The load is only requested by play; the active scene changes during this frame.
    frames(1);
    EXPECT_EQ(world->active_scene().name, "Drive");
}

TEST_F(GarageBuyingTest, TheDescriptionPanelShowsTheCarsText) {
    write_scenes(json::array({car("Starter", 0, {{"hasDescription", true}, {"description", "Small and quick."}}),
                              car("Plain", 0)}));
    make_world();
    start();
    EXPECT_TRUE(shown("UI/DescButton"));
    EXPECT_FALSE(shown("UI/Desc"));
    mgr().showDescription();
    EXPECT_TRUE(shown("UI/Desc"));
    EXPECT_EQ(text("UI/Desc/Text"), "Small and quick.");
    mgr().hideDescription();
    EXPECT_FALSE(shown("UI/Desc"));
    // Opening and closing the panel each play the sound once.
    EXPECT_EQ(plays("Window"), 2u);
    mgr().right();
    EXPECT_FALSE(shown("UI/DescButton"));
    mgr().showDescription();
    EXPECT_EQ(text("UI/Desc/Text"), "") << "a car without a description shows an empty panel";
}

TEST_F(GarageBuyingTest, DeleteSavedDataErasesEverythingAndTheNextStartUnlocksAgain) {
    // The 900 coins pay for the Truck exactly, so there is a purchase to erase as well as the
    // unlock made at the start.
    open_with(900, 2);
    mgr().buyItem();
    mgr().doBuy();
    // A key that the garage's purchases do not write, to show that the reset empties the whole
    // store and not just the cars and coins.
    store->set_float("dilDeger", 2);
    mgr().DeleteSavedData();
    EXPECT_EQ(store->size(), 0u);
    frames(1);
    EXPECT_EQ(text("UI/Coins"), "Coins: 0.0");
    // The Starter's flag is erased too and no sweep runs between start-ups, so none of the three
    // cars counts as owned.
    EXPECT_EQ(text("UI/Progress"), "Progress: 0%");
    EXPECT_EQ(text("UI/Name"), "Truck") << "the screen keeps its state until the next browse";
    // The new start-up finds no selection and no flags: it opens on index 0 and unlocks the
    // Starter, while the Truck has to be bought again.
    load("Garage");
    frames(1);
    EXPECT_EQ(store->get_int("Starter"), 1);
    EXPECT_FALSE(store->has("Truck"));
    EXPECT_EQ(text("UI/Name"), "Starter");
}

}  // namespace
}  // namespace rm::test
