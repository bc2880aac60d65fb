#pragma once
// Hints that say how to do something: on a keyboard they name the key the player bound (or the
// pad button when the keyboard has none), on a touch screen what to tap (Input::plays_by_touch),
// in the player's language. Written again whenever the player goes from keys to touch or back.
#include <string>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
class World;
}  // namespace rm

namespace rm::game {

enum class Hint { start_engine, rescue };

// The hint's text as the player should read it now.
std::string hint_text(const World& world, Hint hint);

// A label that shows a hint: HINT is "engine" (how to start the engine) or "rescue" (how to get
// back on the wheels). It writes its own object's label (or LABEL when given).
class HintLabel : public Component {
public:
    std::string hint;  // "engine" or "rescue"
    Ref<Label> label;  // optional
    static void describe(TypeBuilder<HintLabel>& t);
    // Written as soon as it is shown, so that it is never drawn with the scene's own text.
    void on_enable() override;
    void on_frame() override;

private:
    void write();
    Label* target();
    int written_for_ = -1;  // plays_by_touch() when last written, -1 before
    Ref<Label> own_;
};

}  // namespace rm::game
