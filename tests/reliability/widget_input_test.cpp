// The worst a player, a broken keyboard or a broken input device can send a slider or a text field:
// a slider stays a number inside its range, and a text field keeps exactly what fits its limit,
// counted in characters, with bytes that are not UTF-8 kept and counted one each.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/ui/widgets.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

class WidgetInputTest : public WorldFixture {
protected:
    WidgetInputTest() {
        scene("Widgets", R"({"objects": [
            {"name": "Quality", "components": [{"type": "RectLayout"},
                {"type": "Slider", "min_value": 0, "max_value": 5, "whole_numbers": true, "value": 5}]},
            {"name": "Red", "components": [{"type": "RectLayout"}, {"type": "Slider", "min_value": 0, "max_value": 1}]},
            {"name": "Reversed", "components": [{"type": "RectLayout"},
                {"type": "Slider", "min_value": 10, "max_value": -10}]},
            {"name": "Plate", "components": [{"type": "RectLayout"}, {"type": "TextInput", "character_limit": 12}]},
            {"name": "Free", "components": [{"type": "RectLayout"}, {"type": "TextInput"}]}]})");
        make_world();
        load("Widgets");
        frames(1);
    }
    Slider& slider(const char* path) { return *at(path).get_component<Slider>(); }
    TextInput& field(const char* path) { return *at(path).get_component<TextInput>(); }
};

TEST_F(WidgetInputTest, SlidersStayNumbersInsideTheirRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* slider;
        float sent;
        float kept;
    };
    const Case cases[] = {
        {"Quality", nan, 0},  {"Quality", inf, 5},   {"Quality", -inf, 0}, {"Quality", 1e30f, 5},
        {"Quality", -7, 0},   {"Quality", 2.6f, 3},  {"Quality", -0.0f, 0}, {"Red", nan, 0},
        {"Red", 1.5f, 1},     {"Red", -1e-30f, 0},   {"Red", 0.25f, 0.25f}, {"Reversed", nan, -10},
        {"Reversed", 99, 10}, {"Reversed", -inf, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " sent " + std::to_string(c.sent));
        Slider& s = slider(c.slider);
        s.set_value(0.5f);  // somewhere else first, so that every case is a change
        s.set_value(c.sent);
        EXPECT_EQ(s.value(), c.kept);
        EXPECT_TRUE(std::isfinite(s.normalized()));
    }
}

TEST_F(WidgetInputTest, TextFieldsKeepWhatFitsCountedInCharacters) {
    const std::string long_text(1 << 20, 'x');
    struct Case {
        const char* field;
        std::string typed;
        std::string kept;
    };
    const Case cases[] = {
        {"Plate", long_text, std::string(12, 'x')},
        {"Free", long_text, long_text},
        // Letters of the three languages are one character each, however many bytes they take.
        {"Plate", "Çağrı Öztürk İş", "Çağrı Öztürk"},
        // Bytes that are not UTF-8 are kept, one character each, and never cut a real one in two.
        {"Plate", "\xff\xfe\x80 34 RM \xc3(", "\xff\xfe\x80 34 RM \xc3("},
        {"Plate", "12345678901\xf0\x9f\x9a\x97!", "12345678901\xf0\x9f\x9a\x97"},
        {"Plate", "1234567890123\xe2\x82", "123456789012"},
        {"Plate", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " typed " + c.typed.substr(0, 40));
        TextInput& t = field(c.field);
        t.set_text("");
        t.focused = true;
        t.type(c.typed);
        t.end_edit();
        EXPECT_TRUE(t.text() == c.kept) << t.text().substr(0, 60);
        if (t.character_limit > 0) {
            EXPECT_LE(utf8_length(t.text()), static_cast<std::size_t>(t.character_limit));
        }
    }
}

TEST_F(WidgetInputTest, BackspaceTakesOneCharacterAsTheLimitCountsThem) {
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"34 RM", "34 R"},
        {"Öz", "Ö"},
        {"ab\xf0\x9f\x9a\x97", "ab"},
        // A stray continuation byte is a character of its own: the letter before it stays.
        {"a\x80\x80", "a\x80"},
        {"a\x80", "a"},
        {"\x80", ""},
        {"a\xe2\x82", "a\xe2"},
        {"", ""},
    };
    TextInput& t = field("Free");
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.before + "\"");
        t.set_text(c.before);
        t.backspace();
        EXPECT_TRUE(t.text() == c.after) << "left \"" << t.text() << "\"";
        if (!c.before.empty()) {
            EXPECT_EQ(utf8_length(t.text()) + 1, utf8_length(c.before));
        }
    }
}

}  // namespace
}  // namespace rm::test
