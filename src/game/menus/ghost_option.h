#pragma once
// The options screen's ghost switch: one button that shows and flips the int under "Ghosts"
// (1 the best run's ghost drives beside the player in checkpoint runs, 0 it does not). Created as 1
// by presence test when the screen starts, like the other options.
#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
}

namespace rm::game {

class GhostOption : public Component {
public:
    Ref<Label> text;  // the button's caption: "Ghosts: On" / "Ghosts: Off" in the screen's language
    static void describe(TypeBuilder<GhostOption>& t);
    void on_start() override;
    // A language button pressed on the same screen relabels it at once.
    void on_frame() override;
    void Toggle();

private:
    void relabel();
    float shown_language_ = -1;
};

}  // namespace rm::game
