/*
 * Lets the player rebind the driving actions and keeps the choices in the settings store.
 * load_bindings moves the stored keys into the input's Bindings, and save_binding writes back what
 * Bindings holds at that moment, so a change goes to Bindings first and to the store second. On
 * the panel, a click reaches wait_for, which notes the action and device in waiting_ and device_;
 * on_frame then watches for a fitting key and hands it to take. relabel draws the texts from those
 * members, swapped_ and Bindings, so it has to run after a change for the player to see it.
 */
#include "game/extras/controls.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"

namespace rm::game {

namespace {

// Loading, filling in absent store keys and resetting all loop over this list; a device left out
// of it would be neither read nor written by them.
constexpr BindDevice kDevices[] = {BindDevice::keyboard, BindDevice::gamepad};

// The screen's texts: German, English, Turkish.
struct Words {
    std::string_view german, english, turkish;
};

struct ActionWords {
    std::string_view action;
    Words name;
};

// The action texts must match those of Bindings::actions() exactly, because action_name compares
// them as they stand. The order here is free: the panel's row order comes from
// Bindings::actions().
constexpr ActionWords kActionNames[] = {
    {"throttle", {"Gas", "Throttle", "Gaz"}},
    {"brake", {"Bremse / Rückwärts", "Brake / Reverse", "Fren / Geri"}},
    {"left", {"Links lenken", "Steer left", "Sola dön"}},
    {"right", {"Rechts lenken", "Steer right", "Sağa dön"}},
    {"handbrake", {"Handbremse", "Handbrake", "El freni"}},
    {"engine", {"Motor starten", "Start engine", "Motoru çalıştır"}},
    {"horn", {"Hupe", "Horn", "Korna"}},
    {"camera", {"Kamera", "Camera view", "Kamera"}},
    {"rescue", {"Aufrichten", "Back on wheels", "Tekerleklere dön"}},
    {"pause", {"Pause", "Pause", "Duraklat"}},
    {"gear_up", {"Hochschalten", "Gear up", "Vites yükselt"}},
    {"gear_down", {"Runterschalten", "Gear down", "Vites düşür"}},
};

constexpr Words kTitle = {"Tastenbelegung", "Controls", "Tuş Atamaları"};  // the panel's and its button's
constexpr Words kKeyboard = {"Tastatur", "Keyboard", "Klavye"};
constexpr Words kGamepad = {"Gamepad", "Gamepad", "Kumanda"};
constexpr Words kReset = {"Standard wiederherstellen", "Reset to defaults", "Varsayılana dön"};
constexpr Words kClose = {"Fertig", "Done", "Tamam"};
constexpr Words kIdle = {"Klicke auf eine Taste, um sie zu ändern", "Click a key to change it",
                         "Değiştirmek için bir tuşa tıklayın"};
constexpr Words kWaitKey = {"Drücke eine Taste (Esc: Abbrechen)", "Press a key (Esc: cancel)",
                            "Bir tuşa basın (Esc: iptal)"};
constexpr Words kWaitPad = {"Drücke eine Gamepad-Taste (Esc: Abbrechen)", "Press a gamepad button (Esc: cancel)",
                            "Kumandada bir tuşa basın (Esc: iptal)"};
constexpr Words kNowOn = {"jetzt auf", "now on", "artık"};
constexpr Words kUnbound = {"jetzt nicht belegt", "now unbound", "artık atanmamış"};
constexpr std::string_view kWaiting = "...";

std::string say(float lang, const Words& w) { return std::string(text_in(lang, w.german, w.english, w.turkish)); }

// The keys and pad buttons that have a name of their own in German and Turkish; the rest (letters,
// F1, LB, ...) read the same in every language.
struct KeyWords {
    std::string_view key;
    Words words;
};
// Looked up by the key name that Bindings::key returns. "left" and "right" are the arrow keys
// here, not the steering actions of the same name in kActionNames, so the two tables can't be
// merged.
constexpr KeyWords kKeyWords[] = {
    {"space", {"Leertaste", "Space", "Boşluk"}},
    {"escape", {"Esc", "Escape", "Çıkış"}},
    {"return", {"Eingabe", "Return", "Enter"}},
    {"enter", {"Eingabe", "Enter", "Enter"}},
    {"backspace", {"Rücktaste", "Backspace", "Geri Sil"}},
    {"tab", {"Tab", "Tab", "Sekme"}},
    {"capslock", {"Feststell", "Capslock", "Büyük Harf"}},
    {"delete", {"Entf", "Delete", "Sil"}},
    {"insert", {"Einfg", "Insert", "Ekle"}},
    {"home", {"Pos1", "Home", "Başa"}},
    {"end", {"Ende", "End", "Sona"}},
    {"pageup", {"Bild auf", "Pageup", "Sayfa Yukarı"}},
    {"pagedown", {"Bild ab", "Pagedown", "Sayfa Aşağı"}},
    {"left", {"Pfeil links", "Left", "Sol Ok"}},
    {"right", {"Pfeil rechts", "Right", "Sağ Ok"}},
    {"up", {"Pfeil hoch", "Up", "Yukarı Ok"}},
    {"down", {"Pfeil runter", "Down", "Aşağı Ok"}},
    {"left_shift", {"Umschalt links", "Left Shift", "Sol Shift"}},
    {"right_shift", {"Umschalt rechts", "Right Shift", "Sağ Shift"}},
    {"left_ctrl", {"Strg links", "Left Ctrl", "Sol Ctrl"}},
    {"right_ctrl", {"Strg rechts", "Right Ctrl", "Sağ Ctrl"}},
    {"left_alt", {"Alt", "Left Alt", "Sol Alt"}},
    {"right_alt", {"Alt Gr", "Right Alt", "Sağ Alt"}},
    {"pad_dpad_up", {"Steuerkreuz hoch", "D-Pad Up", "Yön Yukarı"}},
    {"pad_dpad_down", {"Steuerkreuz runter", "D-Pad Down", "Yön Aşağı"}},
    {"pad_dpad_left", {"Steuerkreuz links", "D-Pad Left", "Yön Sol"}},
    {"pad_dpad_right", {"Steuerkreuz rechts", "D-Pad Right", "Yön Sağ"}},
    {"pad_back", {"Zurück", "Back", "Geri"}},
    {"pad_start", {"Start", "Start", "Başlat"}},
    {"pad_misc", {"Teilen", "Share", "Paylaş"}},
};

// How KEY is written on its button in the panel's language.
std::string key_text(float lang, std::string_view key) {
    // English takes display_name for every key. In the other languages a key without an entry,
    // such as a letter, falls through to the same call.
    if (language_of(lang) != Language::english)
        for (const KeyWords& k : kKeyWords)
            if (k.key == key) return say(lang, k.words);
    return Bindings::display_name(key);
}

std::string action_name(float lang, std::string_view action) {
    for (const ActionWords& a : kActionNames)
        if (a.action == action) return say(lang, a.name);
    // An action missing from the table shows its raw name, so a new one still gets a readable row
    // before it has translations.
    return std::string(action);
}

// Part of the store key, so it stays untranslated; another spelling would leave the bindings
// already saved unread. Everything but the keyboard maps to "Gamepad", so a third device would
// share the gamepad's entries.
const char* device_word(BindDevice d) { return d == BindDevice::keyboard ? "Keyboard" : "Gamepad"; }

}  // namespace

std::string binding_store_key(std::string_view action, BindDevice device) {
    // For example, "horn" on the keyboard gives "Bind.Keyboard.horn".
    return std::string("Bind.") + device_word(device) + "." + std::string(action);
}

void load_bindings(const SettingsStore& store, Bindings& bindings, Log& log) {
    const auto& actions = Bindings::actions();
    for (BindDevice d : kDevices) {
        std::array<std::string, Bindings::kActionCount> wanted;
        // Tells a stored but empty text from an absent key. Both leave an empty entry in wanted,
        // but only the stored one is reported on this ground.
        std::array<bool, Bindings::kActionCount> unreadable{};
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const std::string key = binding_store_key(actions[i], d);
            if (!store.has(key)) continue;
            // An empty text and a number (which reads as one) are not keys.
            wanted[i] = store.get_text(key);
            unreadable[i] = wanted[i].empty();
        }
        // The device's keys go in with a single call, so that two actions storing the same key are
        // settled against each other; the result marks the entries that were turned down.
        const auto refused = bindings.assign(d, wanted);
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (!unreadable[i] && !refused[i]) continue;
            // A key another action holds is named with that action: the player sees why.
            const std::string_view holder = refused[i] ? bindings.action_of(d, wanted[i]) : std::string_view{};
            const std::string whose = holder.empty() || holder == actions[i] ? "" : ": the key of '" + std::string(holder) + "'";
            log.warning("CONTROLS: " + binding_store_key(actions[i], d) + " holds no usable key ('" + wanted[i] + "'" +
                        whose + "); '" + std::string(actions[i]) + "' stays on '" +
                        std::string(bindings.key(actions[i], d)) + "'");
        }
    }
}

void save_binding(SettingsStore& store, const Bindings& bindings, std::string_view action, BindDevice device) {
    // Takes the key from Bindings rather than from the caller, so it must run after the bind,
    // reset or load whose result it should record.
    store.set_text(binding_store_key(action, device), bindings.key(action, device));
}

// ---- ControlBindingsLink -------------------------------------------------------------------

void ControlBindingsLink::describe(TypeBuilder<ControlBindingsLink>&) {}

// Only reads the store: a driving scene doesn't fill in absent keys, which is left to
// ControlsOption::on_start.
void ControlBindingsLink::on_create() { load_bindings(world().store(), world().input().bindings(), world().log()); }

// ---- ControlsOption ------------------------------------------------------------------------

void ControlsOption::describe(TypeBuilder<ControlsOption>& t) {
    // panel and rows are the two fields not marked optional. The labels after them may stay unset,
    // and relabel then skips them.
    t.field("panel", &ControlsOption::panel);
    t.field("rows", &ControlsOption::rows);
    t.field("openText", &ControlsOption::openText).optional();
    t.field("title", &ControlsOption::title).optional();
    t.field("keyboardCaptions", &ControlsOption::keyboardCaptions).optional();
    t.field("gamepadCaptions", &ControlsOption::gamepadCaptions).optional();
    t.field("hint", &ControlsOption::hint).optional();
    t.field("resetText", &ControlsOption::resetText).optional();
    t.field("closeText", &ControlsOption::closeText).optional();
    t.op("Open", &ControlsOption::Open);
    t.op("Close", &ControlsOption::Close);
    t.op("BindKey", &ControlsOption::BindKey);
    t.op("BindPad", &ControlsOption::BindPad);
    t.op("ResetDefaults", &ControlsOption::ResetDefaults);
}

void ControlsOption::on_start() {
    SettingsStore& store = world().store();
    Bindings& b = world().input().bindings();
    // Has to come before the loop below, which writes what Bindings holds. An absent action whose
    // default key was taken by a stored one is then saved with its real outcome, not with that
    // default.
    load_bindings(store, b, world().log());
    for (std::string_view action : Bindings::actions())
        for (BindDevice d : kDevices)
            if (!store.has(binding_store_key(action, d))) save_binding(store, b, action, d);
    relabel();
}

void ControlsOption::on_frame() {
    // Checked before the panel's visibility, since openText is on the screen even while the panel
    // is hidden and must follow a language change too.
    if (read_language_value(world().store()) != shown_language_) relabel();
    const SceneObject* p = panel.get();
    if (!p || !p->shown()) return;
    const std::vector<std::string_view> pressed = world().input().keys_went_down();
    const bool escape = std::find(pressed.begin(), pressed.end(), "escape") != pressed.end();
    // With nothing waited for, Escape closes the panel and other keys do nothing.
    if (waiting_.empty()) {
        if (escape) Close();
        return;
    }
    // Tested before the search for a key, so Escape cancels a wait for either device and is never
    // bound from this panel. Returning here keeps the same press from closing the panel as well;
    // that takes a second one.
    if (escape) {
        waiting_.clear();
        relabel();
        return;
    }
    // The first press that belongs to the awaited device wins. A keyboard key pressed during a
    // wait for a pad button is passed over and the wait goes on. The return matters: a successful
    // take empties waiting_, and a second key in the same frame would have no action to go to.
    for (std::string_view k : pressed)
        if (Bindings::device_of(k) == device_ && Bindings::bindable(device_, k)) {
            take(k);
            return;
        }
}

void ControlsOption::Open() {
    waiting_.clear();
    swapped_.clear();
    if (SceneObject* p = panel.get()) p->set_shown(true);
    relabel();
}

void ControlsOption::Close() {
    waiting_.clear();
    if (SceneObject* p = panel.get()) p->set_shown(false);
}

void ControlsOption::BindKey(const std::string& action) { wait_for(action, BindDevice::keyboard); }

void ControlsOption::BindPad(const std::string& action) { wait_for(action, BindDevice::gamepad); }

void ControlsOption::wait_for(const std::string& action, BindDevice device) {
    if (!Bindings::is_action(action)) {
        world().log().warning("CONTROLS: no action '" + action + "' to bind");
        return;
    }
    // A second click on the waiting button cancels, for a player with no keyboard to press Escape on.
    const bool again = waiting_ == action && device_ == device;
    // The comparison above needs the old waiting_ and device_, so both are overwritten only now.
    // With "horn" waiting on the keyboard, another click on that button empties waiting_, while a
    // click on its pad button moves the wait to the gamepad.
    waiting_ = again ? std::string() : action;
    device_ = device;
    swapped_.clear();
    relabel();
}

void ControlsOption::take(std::string_view key) {
    Bindings& b = world().input().bindings();
    std::string swapped;
    // A refused key leaves waiting_ untouched, so the panel keeps waiting for another one.
    if (!b.bind(waiting_, device_, key, &swapped)) return;
    SettingsStore& store = world().store();
    save_binding(store, b, waiting_, device_);
    // A swap changes two actions and both must reach the store. If "throttle" on "w" takes "s"
    // from "brake", saving "throttle" alone would leave "s" stored for both, and the next load
    // would turn one of them down.
    if (!swapped.empty()) save_binding(store, b, swapped, device_);
    swapped_ = swapped;
    swapped_device_ = device_;
    waiting_.clear();
    relabel();
}

void ControlsOption::ResetDefaults() {
    Bindings& b = world().input().bindings();
    b.reset();
    // Writes the defaults out for each action and device instead of removing the entries, so the
    // store afterwards holds a full set.
    for (std::string_view action : Bindings::actions())
        for (BindDevice d : kDevices) save_binding(world().store(), b, action, d);
    waiting_.clear();
    swapped_.clear();
    relabel();
}

Label* ControlsOption::row_label(std::size_t row, const char* child) const {
    const SceneObject* r = rows.get();
    // A scene with fewer rows than actions is tolerated: the surplus actions get a null label, and
    // relabel passes over them.
    if (!r || row >= r->children().size()) return nullptr;
    SceneObject* o = r->children()[row]->find_child(child);
    return o ? o->get_component<Label>() : nullptr;
}

void ControlsOption::relabel() {
    float lang = read_language_value(world().store());
    // Keeps the value as read, before the fallback below. Storing the replaced 2 would make
    // on_frame see a difference, and relabel, in each frame while no language is set.
    shown_language_ = lang;
    if (language_of(lang) == Language::none) lang = 2;  // the scene's own texts are English
    const Bindings& b = world().input().bindings();
    const auto& actions = Bindings::actions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (Label* l = row_label(i, "Name")) l->set_text(action_name(lang, actions[i]));
        // The two columns differ only in child path and device. The dots replace the key just
        // where both action and device match the wait, so the other button of that row keeps its
        // key.
        const struct {
            const char* child;
            BindDevice device;
        } buttons[] = {{"Key/Text", BindDevice::keyboard}, {"Pad/Text", BindDevice::gamepad}};
        for (const auto& button : buttons)
            if (Label* l = row_label(i, button.child))
                l->set_text(waiting_ == actions[i] && device_ == button.device
                                ? std::string(kWaiting)
                                : key_text(lang, b.key(actions[i], button.device)));
    }
    const std::pair<Label*, const Words*> fixed[] = {
        {openText.get(), &kTitle}, {title.get(), &kTitle}, {resetText.get(), &kReset}, {closeText.get(), &kClose}};
    for (const auto& [label, words] : fixed)
        if (label) label->set_text(say(lang, *words));
    for (const Ref<Label>& r : keyboardCaptions)
        if (Label* l = r.get()) l->set_text(say(lang, kKeyboard));
    for (const Ref<Label>& r : gamepadCaptions)
        if (Label* l = r.get()) l->set_text(say(lang, kGamepad));
    if (Label* h = hint.get()) {
        // A wait takes precedence over the note about a swap, and the idle instruction comes last.
        // After "brake" has moved to "w", the English hint starts with "Brake / Reverse: now on".
        if (!waiting_.empty()) h->set_text(say(lang, device_ == BindDevice::keyboard ? kWaitKey : kWaitPad));
        else if (!swapped_.empty()) {
            // Read from Bindings at drawing time, so the hint shows the key the action has now;
            // kNone means the swap left it without one.
            const std::string_view now = b.key(swapped_, swapped_device_);
            h->set_text(action_name(lang, swapped_) + ": " +
                        (now == Bindings::kNone ? say(lang, kUnbound)
                                                : say(lang, kNowOn) + " " + Bindings::display_name(now)));
        }
        else h->set_text(say(lang, kIdle));
    }
}

}  // namespace rm::game
