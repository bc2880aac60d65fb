#pragma once
// The player's controls, kept in the store as one text per action and device, the key name it is
// bound to (see engine/input/bindings.h for the actions, their defaults and the key names):
//   "Bind.Keyboard.<action>"   text  a keyboard key: "w", "space", "left_shift", ... or "none"
//   "Bind.Gamepad.<action>"    text  a pad button: "pad_a", "pad_dpad_up", ... or "none"
// The options screen's controls panel writes each one that is absent on its visit. A value that
// is absent, not a text, empty, not a key of its device or a key an earlier action already has
// leaves that action on its default (or unbound, when another action holds the default); the
// other actions keep theirs.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/bindings.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
class SettingsStore;
class Log;
}  // namespace rm

namespace rm::game {

std::string binding_store_key(std::string_view action, BindDevice device);
// Fills BINDINGS from the store as above; each stored value that cannot be used gets a log line.
void load_bindings(const SettingsStore& store, Bindings& bindings, Log& log);
// Writes the action's key on DEVICE to the store.
void save_binding(SettingsStore& store, const Bindings& bindings, std::string_view action, BindDevice device);

// In each driving scene: hands the stored controls to the input before anything drives.
class ControlBindingsLink : public Component {
public:
    static void describe(TypeBuilder<ControlBindingsLink>& t);
    void on_create() override;
};

// The options screen's controls panel: a row per action with a key button and a pad button.
// A click on one waits for the next key (or pad button) and binds it; Escape or a second click
// cancels the wait, and Escape closes the panel when nothing is waited for. A key another action
// holds swaps with it.
// The rows are the children of `rows`, one per action in the order of Bindings::actions(), each
// with the children "Name" (a label), "Key" and "Pad" (buttons with a "Text" label).
class ControlsOption : public Component {
public:
    ObjectRef panel;           // shown while the controls are open
    ObjectRef rows;
    Ref<Label> openText;       // the screen's button that opens the panel
    Ref<Label> title;
    std::vector<Ref<Label>> keyboardCaptions;  // over the key buttons of each column
    std::vector<Ref<Label>> gamepadCaptions;
    Ref<Label> hint;           // what to do, what waits, what was swapped
    Ref<Label> resetText;
    Ref<Label> closeText;
    static void describe(TypeBuilder<ControlsOption>& t);

    void on_start() override;
    void on_frame() override;

    void Open();
    void Close();
    void BindKey(const std::string& action);
    void BindPad(const std::string& action);
    void ResetDefaults();

    // The action and device a click waits a key for; empty action when none.
    const std::string& waiting_action() const { return waiting_; }
    BindDevice waiting_device() const { return device_; }

private:
    void wait_for(const std::string& action, BindDevice device);
    void take(std::string_view key);
    void relabel();
    Label* row_label(std::size_t row, const char* child) const;

    std::string waiting_;
    BindDevice device_ = BindDevice::keyboard;
    // What the hint says besides its plain instruction: the action that gave up its key.
    std::string swapped_;
    BindDevice swapped_device_ = BindDevice::keyboard;
    float shown_language_ = -1;
};

}  // namespace rm::game
