#include "game/shell/scene_shell.h"

#include "engine/audio/sound_source.h"
#include "engine/core/world.h"
#include "engine/render/quality.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/shell/shell_types.h"

namespace rm::game {

// ---- OpenScene -----------------------------------------------------------------------------

void OpenScene::describe(TypeBuilder<OpenScene>& t) {
    t.field("Scene", &OpenScene::Scene);
    t.field("OnTrigger", &OpenScene::OnTrigger);
    t.field("Logiin", &OpenScene::Logiin);
    t.op("openScene", &OpenScene::openScene);
}

void OpenScene::on_start() {
    if (auto* l = Logiin.get()) l->set_shown(false);
    // A scene that fails to load leaves the player here: the indicator must not stay over it.
    world().on_scene_load_failed(object(), [this](const SceneInfo&, const std::string&) {
        if (auto* l = Logiin.get()) l->set_shown(false);
    });
}

void OpenScene::openScene(const std::string& scene) {
    // The load waits until this frame is drawn, so the indicator is on screen until the new
    // scene replaces the old one.
    world().load_scene(scene);
    if (auto* l = Logiin.get()) l->set_shown(true);
}

void OpenScene::on_trigger_enter(const Contact&) {
    if (OnTrigger) world().load_scene(Scene);
}

// ---- MenuMusic -----------------------------------------------------------------------------

void MenuMusic::describe(TypeBuilder<MenuMusic>& t) { t.op("changeAudioSettings", &MenuMusic::changeAudioSettings); }

void MenuMusic::on_create() {
    SettingsStore& store = world().store();
    if (!store.has("MusicOn")) store.set_int("MusicOn", 1);
    if (!store.has("CarSoundOn")) store.set_int("CarSoundOn", 1);
    // The first music component lives on; a copy in a scene loaded again removes itself, and the
    // first one keeps playing without a restart of its clip.
    if (world().find_all<MenuMusic>().size() == 1)
        world().mark_persistent(object());
    else
        world().destroy(object());
}

void MenuMusic::on_enable() {
    world().on_scene_loaded(object(), [this](const SceneInfo& s) { OnSceneLoaded(s); });
}

void MenuMusic::on_disable() { world().remove_scene_loaded(object()); }

void MenuMusic::OnSceneLoaded(const SceneInfo& scene) {
    changeAudioSettings();
    world().quality().set_level(world().store().get_int("Quality"));
    world().log().info(scene.name);
    if (auto* scaler = world().find_first<UiScaler>()) world().log().info(scaler->object().name());
}

void MenuMusic::changeAudioSettings() {
    audioSource = object().get_component<SoundSource>();
    if (!audioSource) {
        world().log().warning("MUSIC: no sound source on '" + object().path() + "'");
        return;
    }
    audioSource->set_volume(static_cast<float>(world().store().get_int("MusicOn")));
    // A time-up switches every sound source off; the music must come back with the next setting
    // it applies rather than stay silent for the rest of the run.
    audioSource->set_enabled(true);
}

// ---- PevoDontDestroy -----------------------------------------------------------------------

void PevoDontDestroy::on_create() {
    if (world().find_all<PevoDontDestroy>().size() < 2)
        world().mark_persistent(object());
    else
        world().destroy(object());
}

// ---- refresh -------------------------------------------------------------------------------

void refresh::describe(TypeBuilder<refresh>& t) {
    t.field("araba", &refresh::araba);
    t.field("spawnl", &refresh::spawnl);
    t.op("refreshle", &refresh::refreshle);
}

void refresh::refreshle() {
    SceneObject* car = araba.get();
    SceneObject* spawn = spawnl.get();
    if (!car || !spawn) return;
    // Heading and speed stay as they are: only the place changes.
    car->set_position(spawn->position());
}

// ---- registration --------------------------------------------------------------------------

void register_shell_types(TypeRegistry& types) {
    types.add<OpenScene>("OpenScene");
    types.add<MenuMusic>("MenuMusic");
    types.add<PevoDontDestroy>("PevoDontDestroy");
    types.add<refresh>("refresh");
}

}  // namespace rm::game

namespace rm::game {

void add_shell_scenario_commands(ScenarioRunner&) {}

}  // namespace rm::game
