// Bad input at every slider and text field of the game, in every scene of the build list (the
// options screen's quality slider; the paint, tint and plate of the customisation panel on each
// car): values outside a slider's range, infinities and NaN, very long texts and bytes that are
// not UTF-8. The game plays on, writes only sane values under the widget's own keys, keeps every
// other key as it was, and saves what it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/widgets.h"
#include "reliability/game_run.h"

namespace rm::test {
namespace {

// The keys a widget's handlers write: the paint and tint sliders, the quality slider, the plate.
bool written_by_widgets(const std::string& key) {
    for (const char* k : {"Quality", "Plate_Text"})
        if (key == k) return true;
    for (const char* paint : {"RedSlider", "GreenSlider", "BlueSlider", "GlossSlider", "Metalliclider"})
        if (key == paint || key == std::string(paint) + "1") return true;
    return false;
}

// Empty when every stored value is sane for its key: numbers finite, the paint in 0..1, the quality a
// level, the plate within its field's limit.
std::string insane(const SettingsStore& store) {
    for (const auto& [key, type] : game_keys()) {
        if (!store.has(key)) continue;
        const float f = store.get_float(key);
        if (!std::isfinite(f)) return key + " is not a finite number";
        if (written_by_widgets(key) && key != "Quality" && key != "Plate_Text" && (f < 0 || f > 1))
            return key + " = " + std::to_string(f) + " is outside 0..1";
    }
    if (const int q = store.get_int("Quality"); q < 0 || q > 5) return "Quality = " + std::to_string(q);
    if (utf8_length(store.get_text("Plate_Text")) > 12) return "the plate is longer than its field";
    return "";
}

// Shows what hides the widget, as opening its panel does.
void reach(SceneObject& o) {
    for (SceneObject* p = &o; p; p = p->parent()) p->set_shown(true);
}

TEST(BadInput, EveryTextFieldAndSliderTakesBadInput_TheGameLosesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> bad_numbers = {nan, inf, -inf, 1e30f, -1e30f, 6.0f, -1.0f, 0.5f, -0.0f};
    const std::vector<std::string> bad_texts = {
        std::string(100000, 'W'),
        "\xff\xfe\x80\xc3(\xe2\x82",
        "Çağrı \xf0\x9f\x9a\x97 İş Öz \xf0\x9f",
        std::string("34\0RM", 5),
    };
    GameRun run;
    run.before_start(write_progress);
    std::string error;
    ASSERT_TRUE(run.start(error)) << error;
    int sliders = 0, fields = 0;
    for (int index = 0; index < run.scene_count(); ++index) {
        SCOPED_TRACE("build index " + std::to_string(index));
        ASSERT_TRUE(run.load(index, error)) << error;
        run.frames(3);
        std::vector<ObjectId> widgets;
        for (Slider* s : run.world().find_all<Slider>(true)) widgets.push_back(s->object().id());
        for (TextInput* t : run.world().find_all<TextInput>(true)) widgets.push_back(t->object().id());
        for (ObjectId id : widgets) {
            SceneObject* o = run.world().get(id);
            if (!o) continue;  // gone with an earlier widget's doing
            const std::string path = o->path();
            SCOPED_TRACE(path);
            reach(*o);
            run.frames(1);
            const Snapshot before = snapshot(run.store());
            if (auto* s = o->get_component<Slider>()) {
                ++sliders;
                for (float v : bad_numbers) {
                    s->set_value(v);
                    run.frames(1);
                    EXPECT_TRUE(std::isfinite(s->value()));
                    EXPECT_GE(s->value(), std::min(s->min_value, s->max_value));
                    EXPECT_LE(s->value(), std::max(s->min_value, s->max_value));
                }
            } else if (auto* t = o->get_component<TextInput>()) {
                ++fields;
                for (const std::string& text : bad_texts) {
                    t->focused = true;
                    t->set_text("");
                    t->type(text);
                    t->backspace();
                    t->end_edit();
                    run.frames(1);
                    if (t->character_limit > 0) {
                        EXPECT_LE(utf8_length(t->text()), static_cast<std::size_t>(t->character_limit));
                    }
                }
            }
            EXPECT_EQ(insane(run.store()), "");
            const Snapshot after = snapshot(run.store());
            for (const auto& [key, value] : before) {
                if (!written_by_widgets(key)) {
                    EXPECT_TRUE(after.at(key) == value) << "key '" << key << "' changed";
                }
            }
        }
        run.frames(10);
    }
    // Every slider and the plate field of the content was reached.
    EXPECT_GE(sliders, 11);
    EXPECT_GE(fields, 1);
    // What the game holds is what it saves.
    const Snapshot held = snapshot(run.store());
    ASSERT_TRUE(run.app().restart(error)) << error;
    EXPECT_TRUE(snapshot(run.store()) == held) << "the restart lost or changed keys";
    EXPECT_EQ(insane(run.store()), "");
}

}  // namespace
}  // namespace rm::test
