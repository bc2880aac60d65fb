/*
 * Turns the stored language number into texts. language_of() is the one place that interprets the
 * number; pick() builds on it, and both text_in() and apply_texts() go through pick().
 */
#include "game/shell/language.h"

#include "engine/store/settings_store.h"

namespace rm::game {

namespace {

// The text of the language VALUE names, or nullptr with no language: one of the arguments, so
// only for views that outlive the caller's use.
const std::string_view* pick(float value, const std::string_view& german, const std::string_view& english,
                             const std::string_view& turkish) {
    switch (language_of(value)) {
        case Language::german: return &german;
        case Language::english: return &english;
        case Language::turkish: return &turkish;
        case Language::none: break;
    }
    return nullptr;
}

}  // namespace

float read_language_value(const SettingsStore& store) { return store.get_float("dilDeger"); }

// Whole numbers this small are exact in a float, so == is reliable; 0 or 1.5 gives none.
Language language_of(float value) {
    if (value == 1.0f) return Language::german;
    if (value == 2.0f) return Language::english;
    if (value == 3.0f) return Language::turkish;
    return Language::none;
}

std::string_view text_in(float value, std::string_view german, std::string_view english, std::string_view turkish) {
    const std::string_view* t = pick(value, german, english, turkish);
    // pick() points at this function's own parameters, so the view is copied out before they go.
    return t ? *t : english;
}

void apply_texts(float value, std::initializer_list<LabelTexts> table) {
    if (language_of(value) == Language::none) return;
    for (const LabelTexts& row : table) {
        // A null label is skipped, so screens can list optional captions unchecked.
        if (!row.label) continue;
        if (const std::string_view* text = pick(value, row.german, row.english, row.turkish))
            row.label->set_text(std::string(*text));
    }
}

}  // namespace rm::game
