// Bad values in the store, as an old build, a hand-edited file or a bug could leave them: a selected
// car that is not in the list, a language of 1.5, a negative or not-a-number coin total, a text
// where a number belongs. With each, the game starts and goes through every scene of the build list,
// and every other key ends as it ends on the same tour without the bad value: nothing is lost.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "reliability/game_run.h"

namespace rm::test {
namespace {

struct BadValue {
    const char* name;  // for the test's name
    const char* key;
    Stored value;
};

std::ostream& operator<<(std::ostream& os, const BadValue& b) { return os << b.name; }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

const BadValue kBadValues[] = {
    {"CarIndexPastTheList", "selectedItem0", Stored::of(99)},
    {"CarIndexNegative", "selectedItem0", Stored::of(-1)},
    {"CarIndexLowest", "selectedItem0", Stored::of(kMin)},
    {"CarIndexHighest", "selectedItem0", Stored::of(kMax)},
    {"CarIndexAsFloat", "selectedItem0", Stored::of(2.0f)},
    {"LanguageOneAndAHalf", "dilDeger", Stored::of(1.5f)},
    {"LanguageNaN", "dilDeger", Stored::of(kNaN)},
    {"LanguageMinusInfinity", "dilDeger", Stored::of(-kInf)},
    {"LanguageAsInt", "dilDeger", Stored::of(2)},
    {"LanguageAsText", "dilDeger", Stored::of(std::string("English"))},
    {"CoinsNegative", "Coins", Stored::of(-50.0f)},
    {"CoinsNaN", "Coins", Stored::of(kNaN)},
    {"CoinsInfinite", "Coins", Stored::of(kInf)},
    {"CoinsHighest", "Coins", Stored::of(std::numeric_limits<float>::max())},
    {"CoinsAsText", "Coins", Stored::of(std::string("lots"))},
    {"CoinsAsInt", "Coins", Stored::of(100)},
    {"QualityPastUltra", "Quality", Stored::of(99)},
    {"QualityNegative", "Quality", Stored::of(-1)},
    {"QualityLowest", "Quality", Stored::of(kMin)},
    {"QualityAsText", "Quality", Stored::of(std::string("high"))},
    {"MusicSeven", "MusicOn", Stored::of(7)},
    {"MusicAsText", "MusicOn", Stored::of(std::string("on"))},
    {"CarSoundNegative", "CarSoundOn", Stored::of(-1)},
    {"RimHalfway", "jant", Stored::of(2.5f)},
    {"RimPastTheList", "jant", Stored::of(99.0f)},
    {"RimNaN", "jant", Stored::of(kNaN)},
    {"SpoilerHuge", "Spoiler", Stored::of(1e9f)},
    {"SpoilerNegative", "Spoiler", Stored::of(-1.0f)},
    {"PaintOutOfRange", "RedSlider", Stored::of(5.0f)},
    {"PaintNaN", "GreenSlider", Stored::of(kNaN)},
    {"PaintAsText", "BlueSlider", Stored::of(std::string("blue"))},
    {"TintNegativeInfinity", "RedSlider1", Stored::of(-kInf)},
    {"PlateVeryLong", "Plate_Text", Stored::of(std::string(100000, 'W'))},
    {"PlateNotUtf8", "Plate_Text", Stored::of(std::string("\xff\xfe\x80 RM \xc3"))},
    {"PlateAsFloat", "Plate_Text", Stored::of(3.5f)},
    {"UnlockFlagFive", "Bulldog", Stored::of(5)},
    {"UnlockFlagAsText", "Mamba", Stored::of(std::string("yes"))},
};

void write_value(SettingsStore& store, const std::string& key, const Stored& v) {
    switch (v.type) {
        case Stored::Type::integer: store.set_int(key, v.i); break;
        case Stored::Type::number: store.set_float(key, v.f); break;
        case Stored::Type::text: store.set_text(key, v.s); break;
        case Stored::Type::absent: break;
    }
}

// Starts the game on the progress (and the bad value, if any), visits every scene of the build list
// and returns what the store holds then. Fails the test when the game does not start or a scene
// does not load.
Snapshot tour(const BadValue* bad) {
    GameRun run;
    run.before_start([&](SettingsStore& store) {
        write_progress(store);
        if (bad) write_value(store, bad->key, bad->value);
    });
    std::string error;
    EXPECT_TRUE(run.start(error)) << error;
    if (!run.app().running()) return {};
    for (int index = 0; index < run.scene_count(); ++index) {
        EXPECT_TRUE(run.load(index, error)) << error;
        run.frames(30);
    }
    EXPECT_TRUE(run.load(0, error)) << error;  // back at the hub
    run.frames(5);
    // What the game keeps is what it saves: the store after a restart is the store before it.
    const Snapshot before = snapshot(run.store());
    EXPECT_TRUE(run.app().restart(error)) << error;
    EXPECT_TRUE(snapshot(run.store()) == before) << "the restart lost or changed keys";
    return before;
}

class BadStoreValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(BadStoreValue, TheGamePlaysEveryScene_AndLosesNothing) {
    static const Snapshot good = tour(nullptr);
    const BadValue& bad = GetParam();
    const Snapshot found = tour(&bad);
    for (const auto& [key, value] : good) {
        if (key == bad.key) continue;
        const auto it = found.find(key);
        EXPECT_TRUE(it != found.end() && it->second == value) << "key '" << key << "' did not end as without the bad value";
    }
}

INSTANTIATE_TEST_SUITE_P(Reliability, BadStoreValue, ::testing::ValuesIn(kBadValues),
                         [](const ::testing::TestParamInfo<BadValue>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rm::test
