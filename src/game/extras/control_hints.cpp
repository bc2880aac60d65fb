/*
 * Builds the hint sentences and keeps a label showing the right one. hint_text reads the stored
 * language, the touch state and the bound key at each call and keeps nothing itself. HintLabel
 * calls it when enabled and again once the touch state differs from the one it last wrote for, so
 * a key bound anew in between appears only at the next write.
 */
#include "game/extras/control_hints.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"

namespace rm::game {

namespace {

// The key (or pad button) that does ACTION, as its button shows it.
std::string bound_key(const Bindings& b, std::string_view action) {
    std::string_view key = b.key(action, BindDevice::keyboard);
    // The pad is asked only when the keyboard has no binding, so a player with both sees the key.
    if (key == Bindings::kNone) key = b.key(action, BindDevice::gamepad);
    return Bindings::display_name(key);
}

}  // namespace

std::string hint_text(const World& world, Hint hint) {
    const float lang = read_language_value(world.store());
    const Input& in = world.input();
    const bool touch = in.plays_by_touch();
    switch (hint) {
    case Hint::start_engine: {
        if (touch)
            return std::string(text_in(lang, "Tippe auf START, um den Motor zu starten", "Tap START to start the engine",
                                       "Motoru çalıştırmak için START'a dokun"));
        const std::string key = bound_key(in.bindings(), "engine");
        // Whole sentences per language, because the key's name falls in a different place in each.
        switch (language_of(lang)) {
        case Language::german: return "Drücke " + key + ", um den Motor zu starten";
        case Language::turkish: return "Motoru çalıştırmak için " + key + " tuşuna bas";
        default: return "Press " + key + " to start the engine";
        }
    }
    case Hint::rescue: {
        const std::string_view text = text_in(lang, "zurück auf die Räder", "back on your wheels", "tekerleklere dön");
        const std::string_view how = touch ? text_in(lang, "Hier tippen", "Tap here", "Buraya dokun") : std::string_view();
        // Gives, for example, "R: back on your wheels" with keys and "Tap here: back on your
        // wheels" on touch.
        return (touch ? std::string(how) : bound_key(in.bindings(), "rescue")) + ": " + std::string(text);
    }
    }
    return {};
}

void HintLabel::describe(TypeBuilder<HintLabel>& t) {
    t.field("hint", &HintLabel::hint);
    t.field("label", &HintLabel::label).optional();
}

Label* HintLabel::target() {
    if (Label* l = label.get()) return l;
    // Looked up once and kept; while the object has no label, each call looks again.
    if (!own_) own_ = Ref<Label>(object().get_component<Label>());
    return own_.get();
}

void HintLabel::write() {
    Label* l = target();
    // Leaving before written_for_ is set keeps it at -1 if nothing was written yet, so on_frame
    // tries again until there is a label.
    if (!l) return;
    written_for_ = world().input().plays_by_touch() ? 1 : 0;
    if (hint == "engine") l->set_text(hint_text(world(), Hint::start_engine));
    else if (hint == "rescue") l->set_text(hint_text(world(), Hint::rescue));
}

void HintLabel::on_enable() { write(); }

void HintLabel::on_frame() {
    // Only a switch between keys and touch writes again; the language is read when it starts.
    if ((world().input().plays_by_touch() ? 1 : 0) != written_for_) write();
}

}  // namespace rm::game
