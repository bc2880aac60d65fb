#include "game/menus/options.h"

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/render/quality.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"
#include "game/shell/scene_shell.h"

namespace rm::game {

void options::describe(TypeBuilder<options>& t) {
    t.field("musicOnOffButtons", &options::musicOnOffButtons).required();
    t.field("carSoundOnOffButtons", &options::carSoundOnOffButtons).required();
    t.field("opsiyon", &options::opsiyon);
    t.field("dil", &options::dil);
    t.field("kontrol", &options::kontrol);
    t.field("graphicsLayer", &options::graphicsLayer);
    t.field("veryLow", &options::veryLow);
    t.field("low", &options::low);
    t.field("medium", &options::medium);
    t.field("high", &options::high);
    t.field("veryHigh", &options::veryHigh);
    t.field("ultra", &options::ultra);
    t.field("music", &options::music);
    t.field("carSound", &options::carSound);
    t.field("qualitySlider", &options::qualitySlider);

    t.op("OnGraphicsQualityChange", &options::OnGraphicsQualityChange);
    t.op("SetMusicButtons", &options::SetMusicButtons);
    t.op("SetCarSoundButtons", &options::SetCarSoundButtons);
    t.op("backButton", &options::backButton);
    t.op("Germany", &options::Germany);
    t.op("English", &options::English);
    t.op("Tukey", &options::Tukey);
    t.op("Music", &options::Music);
    t.op("CarSound", &options::CarSound);
}

void options::on_start() {
    SettingsStore& store = world().store();
    // The defaults of all four settings are born here; only the sound ones have another creator
    // (the music component).
    if (!store.has("MusicOn")) store.set_int("MusicOn", 1);
    if (!store.has("CarSoundOn")) store.set_int("CarSoundOn", 1);
    if (!store.has("dilDeger")) {
        dilDeger = 3;
        store.set_float("dilDeger", 3.0f);
    }
    if (!store.has("Quality")) store.set_int("Quality", 5);
    dilDeger = store.get_float("dilDeger");

    SetMusicButtons();
    SetCarSoundButtons();

    world().quality().set_level(store.get_int("Quality"));
    // Only shows the level: storing it is the slider's change handler's business.
    if (Slider* s = qualitySlider.get()) s->set_value_without_notify(static_cast<float>(world().quality().level()));
}

void options::on_frame() {
    apply_texts(dilDeger, {
        {opsiyon.get(), "Option", "Option", "Ayarlar"},
        {dil.get(), "Sprache", "language", "Dil"},
        {kontrol.get(), "Steuerung", "Control", "Kontrol"},
        {graphicsLayer.get(), "Grafikeinstellungen", "Graphics Settings", "Grafik Ayarları"},
        {veryLow.get(), "Sehr Niedrig", "Very Low", "Çok Düşük"},
        {low.get(), "Niedrig", "Low", "Düşük"},
        {medium.get(), "Mitte", "Medium", "Orta"},
        {high.get(), "Hohe", "High", "Yüksek"},
        {veryHigh.get(), "Sehr Hohe", "Very High", "Çok Yüksek"},
        {ultra.get(), "Ultra", "Ultra", "Ultra"},
        {music.get(), "Musik", "Music", "Müzik"},
        {carSound.get(), "Autoton", "Car Sound", "Araba Sesi"},
    });
}

void options::OnGraphicsQualityChange() {
    Slider* s = qualitySlider.get();
    if (!s) return;
    // A slider that allows fractions picks the level below: 3.7 is level 3.
    const int level = static_cast<int>(std::trunc(s->value()));
    world().quality().set_level(level);
    world().store().set_int("Quality", level);
}

void options::showToggle(const std::vector<ObjectRef>& objects, const char* key) {
    for (const ObjectRef& o : objects)
        if (SceneObject* obj = o.get()) obj->set_shown(false);
    const int index = world().store().get_int(key);
    // The store is the player's file and may hold anything; a value with no object shows none.
    if (index < 0 || static_cast<std::size_t>(index) >= objects.size()) {
        world().log().warning("OPTIONS: no toggle object for " + std::string(key) + " = " + std::to_string(index));
        return;
    }
    if (SceneObject* obj = objects[static_cast<std::size_t>(index)].get()) obj->set_shown(true);
}

void options::SetMusicButtons() { showToggle(musicOnOffButtons, "MusicOn"); }

void options::SetCarSoundButtons() { showToggle(carSoundOnOffButtons, "CarSoundOn"); }

void options::backButton() { world().load_scene("Scene selection"); }

void options::setLanguage(float value) {
    dilDeger = value;
    world().store().set_float("dilDeger", value);
}

void options::Germany() { setLanguage(1); }

void options::English() { setLanguage(2); }

void options::Tukey() { setLanguage(3); }

void options::Music(bool on) {
    world().store().set_int("MusicOn", on ? 1 : 0);
    // The running music follows at once; without a music component the stored value takes effect
    // with the next one and the next scene load.
    if (MenuMusic* m = world().find_first<MenuMusic>()) m->changeAudioSettings();
}

void options::CarSound(bool on) {
    // Nothing to apply here: the vehicle controller reads the setting itself.
    world().store().set_int("CarSoundOn", on ? 1 : 0);
}

}  // namespace rm::game
