#pragma once
// Watching the drive again. Replay tapes the player's car on game time from the start of the
// scene (the last maxMinutes of it). The finish, time-up and wreck panels offer "Replay": the end
// panel and the HUD step aside, the game stays frozen, and a copy of the car (the car as it looks
// now, its wheels on) drives the tape again while the real car is not drawn. The replay's camera
// is the drive's chase, hood or top view, or a free orbit around the car (drag, the pad's stick
// or the arrow keys); the tape plays at half, normal or double speed and can be paused. Closing
// the replay puts everything back as it was: the replay writes nothing to the settings store.
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "game/driving/orbit_camera.h"
#include "game/driving/recorder.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
class Image;
}

namespace rm::game {

class GhostRun;

class Replay : public Component {
public:
    enum class View { chase, hood, top, orbit };

    std::vector<ObjectRef> endPanels;  // the panels that offer the replay; each steps aside while it runs
    ObjectRef hud;                     // hidden while the replay runs
    // Objects that rest (hidden) while the replay runs: the damage sensor, which brings the wreck
    // panel up again in every frame of a wreck.
    std::vector<ObjectRef> rest;
    ObjectRef panel;                   // the replay's own controls
    ObjectRef camera;                  // the drive's camera object
    Ref<Label> timeText;               // optional: "0:12.3 / 0:45.0"
    Ref<Label> speedText;              // optional: "1×"
    Ref<Label> playText;               // optional: the pause button's caption, "II" or ">"
    Ref<Label> viewText;               // optional: the camera button's caption
    Ref<Label> closeText;              // optional
    std::vector<Ref<Label>> watchTexts;// the end panels' replay buttons' captions
    Ref<Image> slowButton, normalButton, fastButton;  // optional: the chosen speed's is lit
    float maxMinutes = 5;
    Ref<GhostRun> ghost;               // optional: the run's ghost races the replay too
    static void describe(TypeBuilder<Replay>& t);

    void on_start() override;
    void on_frame() override;

    void Watch();
    void Close();
    void Slow() { set_speed(0.5f); }
    void Normal() { set_speed(1); }
    void Fast() { set_speed(2); }
    void PlayPause();
    void NextView();

    bool watching() const { return watching_; }
    bool paused() const { return paused_; }
    float speed() const { return speed_; }
    float replay_t_s() const { return t_s_; }
    View view() const { return view_; }
    const DriveRecording& tape() const { return tape_; }
    SceneObject* replay_car() const { return car_.get(); }

private:
    void record();
    void set_speed(float s);
    void advance(float real_dt_s);
    void orbit_input(float real_dt_s);
    void place_camera(const CarPose& pose, float real_dt_s);
    void relabel();
    void hide_real_car(bool hide);

    DriveRecording tape_;
    double clock_s_ = 0;  // game time since the scene started
    bool watching_ = false;
    bool paused_ = false;
    float speed_ = 1;
    float t_s_ = 0;
    View view_ = View::chase;
    ObjectRef car_;                         // the copy that drives the tape
    std::vector<ObjectRef> panels_shown_;   // the end panels shown when the replay began
    std::vector<ObjectRef> rested_;         // the objects of REST that were shown then
    std::vector<Ref<Component>> drive_camera_;// the drive's camera steps that rested during the replay
    std::vector<Ref<Component>> car_drawn_; // the real car's renderers that rested during the replay
    float time_scale_before_ = 1;
    OrbitCamera orbit_;
    float chase_yaw_rad_ = 0;
    bool chase_placed_ = false;
};

}  // namespace rm::game
