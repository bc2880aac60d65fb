#pragma once
// The player's controls: every driving action has one keyboard key and one gamepad button, each a
// key name as input.h has them ("w", "space", "pad_y", ...) or "none". A key is held by at most one
// action of its device: binding a key that another action holds swaps the two actions' keys.
//
// Beside its own keys an action may have a built-in second key that the player cannot move: the
// arrows steer and drive (throttle up, brake down, left, right) as long as no action is bound to
// that arrow, and Escape always pauses, because it is a phone's back button and the key that
// cancels a binding on the options screen.
//
//   action     keyboard  gamepad
//   throttle   w         pad_dpad_up        (the right trigger and the stick drive as axes too)
//   brake      s         pad_dpad_down
//   left       a         pad_dpad_left
//   right      d         pad_dpad_right
//   handbrake  space     pad_rightshoulder
//   engine     e         pad_y              start the engine
//   horn       h         pad_leftshoulder
//   camera     c         pad_x              next camera view
//   rescue     r         pad_b              back on the wheels, when offered
//   pause      escape    pad_start
//   gear_up    x         none               manual gears
//   gear_down  z         none
#include <array>
#include <string>
#include <string_view>

namespace rm {

class Input;

enum class BindDevice { keyboard, gamepad };

class Bindings {
public:
    static constexpr std::size_t kActionCount = 12;
    static constexpr std::string_view kNone = "none";

    Bindings() { reset(); }

    // The actions in the order the options screen lists them.
    static const std::array<std::string_view, kActionCount>& actions();
    static bool is_action(std::string_view action);
    static std::string_view default_key(std::string_view action, BindDevice device);
    // A name the device can press: for the keyboard the keys of a desktop keyboard except Escape
    // and F11 (fullscreen), for the gamepad its buttons ("pad_a", "pad_dpad_up", the triggers past
    // half way as "pad_lefttrigger" and "pad_righttrigger", ...).
    static bool bindable(BindDevice device, std::string_view key);
    static BindDevice device_of(std::string_view key);
    // How a key is written on a button: "W", "Space", "Left Shift", "D-Pad Up", "LB", ...
    static std::string display_name(std::string_view key);

    // The key ACTION is bound to on DEVICE, "none" when unbound (and for unknown actions).
    std::string_view key(std::string_view action, BindDevice device) const;
    // Binds ACTION to KEY (or "none") on DEVICE. An action that held KEY gets ACTION's old key and
    // is returned; empty when nobody had it. False (and nothing changed) for an unknown action or
    // a key the device cannot press.
    bool bind(std::string_view action, BindDevice device, std::string_view key, std::string* swapped_with = nullptr);
    // Every action on its default keys.
    void reset();
    // Sets every action's key on DEVICE at once from WANTED, in the order of actions(); an empty
    // wish asks for the default. A key the device cannot press, one an earlier action already got,
    // or the default of an action that stays on its default is refused: that action gets its
    // default, or none when another action has that.
    // Returns, per action, whether a (non-empty) wish was refused.
    std::array<bool, kActionCount> assign(BindDevice device, const std::array<std::string, kActionCount>& wanted);
    // The action KEY is bound to on DEVICE, empty for none.
    std::string_view action_of(BindDevice device, std::string_view key) const;

    // Queries on a frame's input: any of the action's keys (its second key included) held or
    // pressed this frame.
    bool held(const Input& in, std::string_view action) const;
    bool went_down(const Input& in, std::string_view action) const;
    // The same for one device; the second key counts as the keyboard's.
    bool held(const Input& in, std::string_view action, BindDevice device) const;
    bool went_down(const Input& in, std::string_view action, BindDevice device) const;

private:
    static int index_of(std::string_view action);
    // The built-in second key of the action at I while nothing else claims it, else empty.
    std::string_view second_key(int i) const;
    std::array<std::string, kActionCount> keyboard_;
    std::array<std::string, kActionCount> gamepad_;
};

}  // namespace rm
