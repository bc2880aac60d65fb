#pragma once
// The checkpoint run: a countdown (sayac) that starts at 40 seconds, checkpoint volumes
// (CheckPoint) that set it back to 30, a finish volume (fin) and the end panels' texts
// (checkPointDil). When the countdown falls below zero the game freezes, every sound stops and
// the alarm plays over the time-up panel.
#include <string>

#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
class SoundSource;
}

namespace rm::game {

// The countdown label's number: the nearest whole number, halves to the even neighbour
// (2.5 → 2, 3.5 → 4), never "-0".
std::string countdown_number(float seconds);

class sayac : public Component {
public:
    float timeLeft = 0;        // seconds; 40 from the start of the run
    Ref<Label> text;           // the countdown label
    ObjectRef bitti;           // the time-up panel
    Ref<SoundSource> bamban;   // the alarm
    static void describe(TypeBuilder<sayac>& t);

    static constexpr float kStartSeconds = 40;
    static constexpr float kCheckpointSeconds = 30;
    static constexpr float kOwnVolumeSeconds = 100;

    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(const Contact& c) override;
    // A checkpoint passed: the countdown is set to 30 seconds (not raised by 30).
    void ekleLan();
    void Restartla();
    void MenuGit();

private:
    void timeUp();
    void AudioSourcesAllDisabled();
};

class CheckPoint : public Component {
public:
    ObjectRef sayac;  // the countdown's object, found by its tag when the checkpoint starts
    static void describe(TypeBuilder<CheckPoint>& t);
    void on_start() override;
    void on_trigger_enter(const Contact& c) override;
};

class fin : public Component {
public:
    ObjectRef finiss;  // the finish panel
    static void describe(TypeBuilder<fin>& t);
    void on_start() override;
    void on_trigger_enter(const Contact& c) override;
};

class checkPointDil : public Component {
public:
    float dilDeger = 0;
    Ref<Label> kazandin;
    Ref<Label> odul;  // keeps the text the scene gives it
    Ref<Label> tekrar1, tekrar2;
    Ref<Label> menu1, menu2;
    Ref<Label> olamaz;
    static void describe(TypeBuilder<checkPointDil>& t);
    void on_start() override;
};

}  // namespace rm::game
