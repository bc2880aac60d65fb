#pragma once
// The interface's own sounds, heard the same wherever the camera is: a tap when a button is
// pressed, a chime when coins come in (a coin picked up, a reward), a till's bell when they are
// spent (something bought), and a beep for each of a countdown's last seconds. It watches rather
// than being told: the buttons of the scene, the coin total under COINS_KEY in the settings store,
// and the number a countdown label shows, so no screen has to know it is there.
//
// Scene fields: `tap` ("click"; empty: no taps, for a screen that plays its own), `coinsKey`
// ("Coins"; empty: no chimes), `countdown` (an optional label), `beepFrom` (5: the last seconds
// that beep), `volume` (1).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {

template <class T>
class TypeBuilder;
class Button;
class Label;
class SoundSource;

class InterfaceSounds : public Component {
public:
    std::string tap = "click";
    std::string coinsKey = "Coins";
    Ref<Label> countdown;
    int beepFrom = 5;
    float volume = 1;
    static void describe(TypeBuilder<InterfaceSounds>& t);

    void on_create() override;
    void on_start() override;
    void on_frame() override;

    // What was played so far, for tests.
    int taps() const { return taps_; }
    int chimes() const { return chimes_; }
    int purchases() const { return purchases_; }
    int beeps() const { return beeps_; }

private:
    struct Watched {
        Ref<Button> button;
        bool pressed = false;
    };
    SoundSource* make(const std::string& clip);
    void look_for_buttons();
    void play(const Ref<SoundSource>& s, int& count);

    Ref<SoundSource> tap_, coin_, purchase_, beep_;
    std::vector<Watched> buttons_;
    double next_look_s_ = 0;
    std::uint64_t looked_at_ = 0;  // World::component_changes() at the last look
    float coins_ = 0;
    bool coins_known_ = false;
    std::string last_count_;
    int taps_ = 0, chimes_ = 0, purchases_ = 0, beeps_ = 0;
};

}  // namespace rm
