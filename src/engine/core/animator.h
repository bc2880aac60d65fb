#pragma once
// Plays named animation states on its object and cross-fades between them.
#include <string>

#include "engine/core/component.h"

namespace rm {

template <class T>
class TypeBuilder;

class Animator : public Component {
public:
    std::string initial_state = "Idle";
    static void describe(TypeBuilder<Animator>& t);
    void on_create() override { state_ = initial_state; }
    void on_frame() override;

    // Blends to STATE over SECONDS and stops the other states of the layer; asking again for the
    // state already playing or fading in changes nothing.
    void cross_fade(const std::string& state, float seconds);
    const std::string& state() const { return state_; }
    const std::string& previous_state() const { return previous_; }
    // 0 at the start of a fade, 1 when the new state plays alone.
    float blend() const { return blend_; }

private:
    std::string state_;
    std::string previous_;
    float blend_ = 1;
    float fade_s_ = 0;
};

}  // namespace rm
