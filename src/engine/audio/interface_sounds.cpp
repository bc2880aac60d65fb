/*
 * Plays interface sounds by comparing each frame with remembered state: which buttons were down,
 * the stored coin total and the countdown label's text. on_create makes the sources the fields ask
 * for, on_start takes the first readings so that they stay silent, and on_frame then plays a
 * source on a change and remembers the new state.
 */
#include "engine/audio/interface_sounds.h"

#include <algorithm>
#include <charconv>

#include "engine/audio/sound_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"

namespace rm {

namespace {

// Buttons made after the screen started (a list filled in later) are found within this time.
constexpr double kLookEvery_s = 0.25;

// The whole number a countdown shows ("7", "7.4"), or false for anything else.
bool shown_number(const std::string& text, int& out) {
    // Parsing stops at the first character that does not belong to the number, so 7.4 gives 7.
    // Text with no number at its start, or one too large for an int, gives false.
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr != text.data();
}

}  // namespace

void InterfaceSounds::describe(TypeBuilder<InterfaceSounds>& t) {
    t.field("tap", &InterfaceSounds::tap);
    t.field("coinsKey", &InterfaceSounds::coinsKey);
    t.field("countdown", &InterfaceSounds::countdown).optional();
    t.field("beepFrom", &InterfaceSounds::beepFrom);
    t.field("volume", &InterfaceSounds::volume);
}

SoundSource* InterfaceSounds::make(const std::string& clip) {
    if (clip.empty()) return nullptr;
    auto& s = object().add_component<SoundSource>();
    s.clip = clip;
    s.set_volume(volume);
    return &s;
}

void InterfaceSounds::on_create() {
    tap_ = Ref<SoundSource>(make(tap));
    if (!coinsKey.empty()) {
        coin_ = Ref<SoundSource>(make("coin"));
        purchase_ = Ref<SoundSource>(make("purchase"));
    }
    if (countdown.set()) beep_ = Ref<SoundSource>(make("beep"));
}

void InterfaceSounds::on_start() {
    look_for_buttons();
    // What the store holds when the screen opens is no news.
    coins_known_ = !coinsKey.empty() && world().store().has(coinsKey);
    // With no stored total yet, coins_known_ stays false and on_frame silently takes the first
    // value it meets as the starting point.
    if (coins_known_) coins_ = world().store().get_float(coinsKey);
    if (const Label* l = countdown.get()) last_count_ = l->text;
}

void InterfaceSounds::look_for_buttons() {
    std::vector<Watched> now;
    for (Button* b : world().find_all<Button>(true)) {
        // A button seen for the first time starts from its present state, so one found held down
        // makes no tap. A known one keeps its remembered state, so a press on_frame has not
        // handled yet is not lost.
        bool was = b->pressed;
        for (const Watched& w : buttons_)
            if (w.button.get() == b) was = w.pressed;
        now.push_back({Ref<Button>(b), was});
    }
    buttons_ = std::move(now);
    next_look_s_ = world().time().real_s + kLookEvery_s;
    looked_at_ = world().component_changes();
}

void InterfaceSounds::play(const Ref<SoundSource>& r, int& count) {
    ++count;
    if (SoundSource* s = r.get()) s->play();
}

void InterfaceSounds::on_frame() {
    // A look walks the whole scene; while no component came or went it would find the same buttons.
    if (world().time().real_s >= next_look_s_ && world().component_changes() != looked_at_) look_for_buttons();
    bool tapped = false;
    for (Watched& w : buttons_) {
        const Button* b = w.button.get();
        const bool pressed = b && b->pressed;
        // However many buttons go down in one frame, a single tap sounds. A button that is gone
        // reads as not pressed.
        tapped = tapped || (pressed && !w.pressed);
        w.pressed = pressed;
    }
    if (tapped && tap_.set()) play(tap_, taps_);

    if (!coinsKey.empty() && world().store().has(coinsKey)) {
        const float coins = world().store().get_float(coinsKey);
        // The half-coin margin ignores small differences: 10 to 11 chimes, 10 to 10.3 does not.
        if (coins_known_ && coins > coins_ + 0.5f) play(coin_, chimes_);
        else if (coins_known_ && coins < coins_ - 0.5f) play(purchase_, purchases_);
        coins_ = coins;
        coins_known_ = true;
    }

    if (const Label* l = countdown.get(); l && l->text != last_count_) {
        last_count_ = l->text;
        int n = 0;
        if (shown_number(l->text, n) && n >= 1 && n <= beepFrom) play(beep_, beeps_);
    }
}

}  // namespace rm
