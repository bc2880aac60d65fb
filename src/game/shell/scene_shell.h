#pragma once
// The small components that move between scenes or live across them: OpenScene (load a scene from
// a button or a trigger volume), MenuMusic (the music that plays on through every load and
// re-applies the music volume and the quality level after each), PevoDontDestroy (keeps its object
// through every load) and refresh (puts the car back on its spawn point).
#include <string>

#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class SoundSource;
}

namespace rm::game {

class OpenScene : public Component {
public:
    std::string Scene;     // loaded when a body enters the trigger volume
    bool OnTrigger = false;
    ObjectRef Logiin;      // the loading indicator
    static void describe(TypeBuilder<OpenScene>& t);

    void on_start() override;
    void on_trigger_enter(const Contact&) override;
    void openScene(const std::string& scene);
};

class MenuMusic : public Component {
public:
    static void describe(TypeBuilder<MenuMusic>& t);
    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void OnSceneLoaded(const SceneInfo& scene);
    void changeAudioSettings();

private:
    SoundSource* audioSource = nullptr;  // fetched again each time the setting is applied
};

class PevoDontDestroy : public Component {
public:
    static void describe(TypeBuilder<PevoDontDestroy>&) {}
    void on_create() override;
};

class refresh : public Component {
public:
    ObjectRef araba;   // the player's car
    ObjectRef spawnl;  // where it is put back
    static void describe(TypeBuilder<refresh>& t);
    void refreshle();
};

}  // namespace rm::game
