/*
 * Keeps one key per action for the keyboard and one for the gamepad, and answers whether an
 * action's keys are held or newly pressed. A row's index in kRows is also the action's index in
 * both key tables and in the arrays assign takes and returns. A slot holds a key name or "none".
 * bind and assign change the tables; held and went_down look the key up there and ask Input about
 * it by name.
 */
#include "engine/input/bindings.h"

#include <algorithm>
#include <cctype>

#include "engine/input/input.h"

namespace rm {

namespace {

struct ActionRow {
    std::string_view action;
    std::string_view keyboard;
    std::string_view gamepad;
    std::string_view second;  // built-in second key, empty for none
};

// The order matters beyond display: assign serves wishes from the top down, so an earlier row wins
// a key that two actions ask for. Pause names Escape twice, so that Escape still pauses after the
// player moves pause to another key.
constexpr std::array<ActionRow, Bindings::kActionCount> kRows = {{
    {"throttle", "w", "pad_dpad_up", "up"},
    {"brake", "s", "pad_dpad_down", "down"},
    {"left", "a", "pad_dpad_left", "left"},
    {"right", "d", "pad_dpad_right", "right"},
    {"handbrake", "space", "pad_rightshoulder", ""},
    {"engine", "e", "pad_y", ""},
    {"horn", "h", "pad_leftshoulder", ""},
    {"camera", "c", "pad_x", ""},
    {"rescue", "r", "pad_b", ""},
    {"pause", "escape", "pad_start", "escape"},
    {"gear_up", "x", "none", ""},
    {"gear_down", "z", "none", ""},
}};

// The keys of a desktop keyboard as input.h names them, Escape and F11 left out: Escape cancels a
// binding, F11 switches fullscreen.
constexpr std::string_view kKeyboardWords[] = {
    "return", "enter", "backspace", "tab", "space", "capslock", "printscreen", "scrolllock", "pause",
    "insert", "home", "pageup", "delete", "end", "pagedown", "right", "left", "down", "up", "numlock",
    "left_ctrl", "left_shift", "left_alt", "left_gui", "right_ctrl", "right_shift", "right_alt", "right_gui",
    "menu", "application", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f12",
    "keypad_/", "keypad_*", "keypad_-", "keypad_+", "keypad_.", "keypad_=", "keypad_,",
};
constexpr std::string_view kKeyboardMarks = "-=[]\\#;'`,./";

struct PadButton {
    std::string_view key;
    std::string_view shown;
};
constexpr PadButton kPadButtons[] = {
    {"pad_a", "A"}, {"pad_b", "B"}, {"pad_x", "X"}, {"pad_y", "Y"},
    {"pad_back", "Back"}, {"pad_guide", "Guide"}, {"pad_start", "Start"},
    {"pad_leftstick", "LS"}, {"pad_rightstick", "RS"},
    {"pad_leftshoulder", "LB"}, {"pad_rightshoulder", "RB"},
    {"pad_lefttrigger", "LT"}, {"pad_righttrigger", "RT"},
    {"pad_dpad_up", "D-Pad Up"}, {"pad_dpad_down", "D-Pad Down"},
    {"pad_dpad_left", "D-Pad Left"}, {"pad_dpad_right", "D-Pad Right"},
    {"pad_misc", "Share"}, {"pad_paddle1", "P1"}, {"pad_paddle2", "P2"}, {"pad_paddle3", "P3"},
    {"pad_paddle4", "P4"}, {"pad_touchpad", "Touchpad"},
};

// Matches "keypad_0" to "keypad_9". The size test comes first so that k[7] exists, and the cast
// keeps isdigit defined for negative chars.
bool keypad_digit(std::string_view k) {
    return k.size() == 8 && k.substr(0, 7) == "keypad_" && std::isdigit(static_cast<unsigned char>(k[7]));
}

}  // namespace

// Built once, on the first call. The views point at the literals in kRows, so they stay good for
// the whole run.
const std::array<std::string_view, Bindings::kActionCount>& Bindings::actions() {
    static const std::array<std::string_view, kActionCount> names = [] {
        std::array<std::string_view, kActionCount> a{};
        for (std::size_t i = 0; i < kActionCount; ++i) a[i] = kRows[i].action;
        return a;
    }();
    return names;
}

int Bindings::index_of(std::string_view action) {
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (kRows[i].action == action) return static_cast<int>(i);
    return -1;
}

bool Bindings::is_action(std::string_view action) { return index_of(action) >= 0; }

std::string_view Bindings::default_key(std::string_view action, BindDevice device) {
    const int i = index_of(action);
    if (i < 0) return kNone;
    return device == BindDevice::keyboard ? kRows[i].keyboard : kRows[i].gamepad;
}

// Goes by the prefix alone: "none", an empty key and unknown names count as keyboard.
BindDevice Bindings::device_of(std::string_view key) {
    return key.substr(0, 4) == "pad_" ? BindDevice::gamepad : BindDevice::keyboard;
}

// "none" is not bindable on either device, so callers that accept an unbound action test for it
// themselves.
bool Bindings::bindable(BindDevice device, std::string_view key) {
    if (device == BindDevice::gamepad)
        return std::any_of(std::begin(kPadButtons), std::end(kPadButtons), [&](const PadButton& b) { return b.key == key; });
    // Single characters must be spelled as Input names them: "w", "7" and ";" pass, "W" does not.
    if (key.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(key[0]);
        return std::islower(c) || std::isdigit(c) || kKeyboardMarks.find(key[0]) != std::string_view::npos;
    }
    return keypad_digit(key) ||
           std::find(std::begin(kKeyboardWords), std::end(kKeyboardWords), key) != std::end(kKeyboardWords);
}

// Gamepad names come from the table, since their spelling cannot be derived: "pad_leftshoulder" is
// "LB". Other names are rewritten letter by letter, so "keypad_7" becomes "Keypad 7".
std::string Bindings::display_name(std::string_view key) {
    if (key == kNone || key.empty()) return "-";
    for (const PadButton& b : kPadButtons)
        if (b.key == key) return std::string(b.shown);
    // Keyboard: words capitalised, underscores as spaces ("left_shift" is "Left Shift").
    std::string out(key);
    bool word_start = true;
    for (char& c : out) {
        if (c == '_') {
            c = ' ';
            word_start = true;
        } else {
            if (word_start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            word_start = false;
        }
    }
    return out;
}

// The view looks into the stored string, so it must not be kept across a later bind, assign or
// reset.
std::string_view Bindings::key(std::string_view action, BindDevice device) const {
    const int i = index_of(action);
    if (i < 0) return kNone;
    return device == BindDevice::keyboard ? keyboard_[i] : gamepad_[i];
}

// Looks at the movable keys only: with the defaults, "up" gives empty although it drives as
// throttle's second key. "none" is turned away first because several actions may share it.
std::string_view Bindings::action_of(BindDevice device, std::string_view key) const {
    if (key == kNone) return {};
    const auto& keys = device == BindDevice::keyboard ? keyboard_ : gamepad_;
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (keys[i] == key) return kRows[i].action;
    return {};
}

// All checks come before the first write, so a refused call leaves the tables as they were. With
// the defaults, binding horn to "e" gives engine the "h" that horn had, and swapped_with says
// "engine".
bool Bindings::bind(std::string_view action, BindDevice device, std::string_view key, std::string* swapped_with) {
    if (swapped_with) swapped_with->clear();
    const int i = index_of(action);
    // An action's own default is always good: Escape is pause's, though no other action may have it.
    if (i < 0 || (key != kNone && !bindable(device, key) && key != default_key(action, device))) return false;
    auto& keys = device == BindDevice::keyboard ? keyboard_ : gamepad_;
    // Unbinding takes no key from another action, so "none" never swaps.
    if (key != kNone)
        for (std::size_t j = 0; j < kActionCount; ++j)
            if (static_cast<int>(j) != i && keys[j] == key) {
                // Must run before keys[i] is overwritten below, or the old key to hand over would
                // be lost.
                keys[j] = keys[i];
                if (swapped_with) *swapped_with = std::string(kRows[j].action);
            }
    keys[i] = std::string(key);
    return true;
}

void Bindings::reset() {
    for (std::size_t i = 0; i < kActionCount; ++i) {
        keyboard_[i] = std::string(kRows[i].keyboard);
        gamepad_[i] = std::string(kRows[i].gamepad);
    }
}

// Works in two passes over an emptied table: wishes first, in action order, then defaults for
// whoever got nothing. If throttle asks for "s" while brake has no wish, throttle is refused and
// returns to "w"; if brake asks for "w" at the same time, both wishes are granted.
std::array<bool, Bindings::kActionCount> Bindings::assign(BindDevice device,
                                                          const std::array<std::string, kActionCount>& wanted) {
    auto& keys = device == BindDevice::keyboard ? keyboard_ : gamepad_;
    // Sees only the slots filled so far, which is what gives earlier actions precedence. "none" is
    // never taken.
    auto taken = [&](std::string_view k) {
        return k != kNone && std::find(keys.begin(), keys.end(), k) != keys.end();
    };
    keys.fill(std::string(kNone));
    std::array<bool, kActionCount> refused{}, got{};
    // The action's own default passes even when bindable refuses it, as with pause and Escape.
    auto pressable = [&](std::size_t i) {
        const std::string& w = wanted[i];
        return w == kNone || bindable(device, w) || w == default_key(kRows[i].action, device);
    };
    // The defaults of the actions that will be on them (no wish, or one that cannot be pressed):
    // a wish for one of those would leave its action with no key at all.
    auto kept_default = [&](std::string_view k, std::size_t asker) {
        for (std::size_t j = 0; j < kActionCount; ++j)
            if (j != asker && (wanted[j].empty() || !pressable(j)) && default_key(kRows[j].action, device) == k) return true;
        return false;
    };
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const std::string& w = wanted[i];
        if (w.empty()) continue;
        // "none" skips the default check because it is itself a default: gear_up on the gamepad
        // has it, and would otherwise block the others from being unbound.
        if (pressable(i) && !taken(w) && !(w != kNone && kept_default(w, i))) {
            keys[i] = w;
            got[i] = true;
        } else {
            refused[i] = true;
        }
    }
    for (std::size_t i = 0; i < kActionCount; ++i) {
        if (got[i]) continue;
        const std::string_view d = default_key(kRows[i].action, device);
        // A default can be gone by now. If throttle and engine both ask for "e", throttle gets it,
        // engine is refused, and engine's default is that same "e", so engine stays on "none".
        if (!taken(d)) keys[i] = std::string(d);
    }
    return refused;
}

std::string_view Bindings::second_key(int i) const {
    const std::string_view second = kRows[i].second;
    if (second.empty()) return {};
    for (std::size_t j = 0; j < kActionCount; ++j)
        if (static_cast<int>(j) != i && keyboard_[j] == second) return {};
    return second;
}

bool Bindings::held(const Input& in, std::string_view action, BindDevice device) const {
    const int i = index_of(action);
    if (i < 0) return false;
    if (device == BindDevice::gamepad) return gamepad_[i] != kNone && in.key_held(gamepad_[i]);
    const std::string_view second = second_key(i);
    return (keyboard_[i] != kNone && in.key_held(keyboard_[i])) || (!second.empty() && in.key_held(second));
}

// Each key has its own press edge, so pressing the up arrow while "w" is held counts as a new
// press of throttle.
bool Bindings::went_down(const Input& in, std::string_view action, BindDevice device) const {
    const int i = index_of(action);
    if (i < 0) return false;
    if (device == BindDevice::gamepad) return gamepad_[i] != kNone && in.key_went_down(gamepad_[i]);
    const std::string_view second = second_key(i);
    return (keyboard_[i] != kNone && in.key_went_down(keyboard_[i])) || (!second.empty() && in.key_went_down(second));
}

bool Bindings::held(const Input& in, std::string_view action) const {
    return held(in, action, BindDevice::keyboard) || held(in, action, BindDevice::gamepad);
}

bool Bindings::went_down(const Input& in, std::string_view action) const {
    return went_down(in, action, BindDevice::keyboard) || went_down(in, action, BindDevice::gamepad);
}

}  // namespace rm
