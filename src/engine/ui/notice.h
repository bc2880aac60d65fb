#pragma once
// A short notice over whatever scene is shown: one line of text in a band at the top of the screen
// for some seconds, for what the player must hear of when no screen of the game is there to say it
// (progress that cannot be saved, a scene that could not be loaded). It is made of the ordinary
// widgets on an object of its own, "Notice" (the band "Notice/Band", its text "Notice/Band/Text"),
// that lives through every load and is kept in front of every scene: drawn like any other text in
// the window, and seen by headless runs and scenario checks like any other. It lets every click
// through to the scene beneath.
#include <string>

#include "engine/core/component.h"

namespace rm {

class World;
class Label;

class Notice : public Component {
public:
    static constexpr const char* kObjectName = "Notice";
    static constexpr float kSeconds = 6.0f;

    // Shows TEXT for SECONDS of real time (a pause at time scale 0 does not hold it); a later
    // notice takes the place of one still shown.
    void show(std::string text, float seconds);
    bool showing() const;
    const std::string& text() const;

    void on_frame() override;

private:
    friend Notice& notice_of(World& world);
    SceneObject* band_ = nullptr;  // children of this object: they live and go with it
    Label* label_ = nullptr;
    double hide_at_s_ = 0;
};

// The world's notice, made on first use.
Notice& notice_of(World& world);
// Shows TEXT over every scene for SECONDS of real time.
void show_notice(World& world, std::string text, float seconds = Notice::kSeconds);

}  // namespace rm
