#pragma once
// The language value every screen reads once when it starts: the float under "dilDeger", 1 German,
// 2 English, 3 Turkish, compared by exact equality in that order; any other value (and an absent
// key) leaves the texts the scene was built with.
#include <initializer_list>
#include <string_view>

#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
class SettingsStore;
}

namespace rm::game {

enum class Language { none, german, english, turkish };

// The stored language value (0.0 when absent).
float read_language_value(const SettingsStore& store);
Language language_of(float value);

// One label of a screen's text table, with its text in each language.
struct LabelTexts {
    Label* label;
    std::string_view german;
    std::string_view english;
    std::string_view turkish;
};

// Writes each label's text of the language VALUE names; with no language, writes nothing.
void apply_texts(float value, std::initializer_list<LabelTexts> table);

// The text of the language VALUE names, English with no language: the same characters the
// argument views, safe to keep as long as those are.
std::string_view text_in(float value, std::string_view german, std::string_view english, std::string_view turkish);

}  // namespace rm::game
