#pragma once
// Places the interface every frame and routes the primary pointer and the keyboard to it: a press
// and release on the same shown, interactable button clicks it (the top-most widget under the
// pointer takes the press); a press on a slider drags it; a press on a text field focuses it.
#include "engine/core/math.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {

class World;

class UiSystem {
public:
    explicit UiSystem(World& world) : world_(world) {}
    void process_input();

    // The rectangle of an object's widget in window pixels (objects without a RectLayout fill
    // their parent; the screen at the top).
    Rect rect_of(const SceneObject& obj) const;
    // The UI scale factor that applies to OBJ.
    float scale_of(const SceneObject& obj) const;
    // The top-most object under the pointer that takes pointer input (a widget that blocks), or
    // nullptr.
    SceneObject* hit(Vec2 px) const;
    SceneObject* focused_field() const { return focused_.get(); }

private:
    World& world_;
    ObjectRef pressed_;   // where the current press began
    ObjectRef focused_;   // the text field that takes typing
    ObjectRef hovered_;
};

}  // namespace rm
