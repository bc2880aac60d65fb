#pragma once
// Places the interface every frame and routes the pointers and the keyboard to it. Every pointer
// (the mouse, each finger) is routed on its own: the top-most widget under a pointer when it goes
// down is held by that pointer until it lifts. A press and release of one pointer on the same
// shown, interactable button clicks it; a press on a slider drags it with that pointer; a press on
// a text field focuses it. A press on no widget drags the 3D view (view_drag()). So one finger can
// hold a pedal while another steers, drags a slider or taps the pause button.
//
// The widgets that take a pointer (buttons, sliders, text fields and images that block) tell the
// system when they come and go; their rectangles are worked out again only when the screen, a
// layout or the set of shown widgets changed, and a pointer is hit-tested only when it moved, went
// down or up, or the widgets under it changed.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {

class World;

// A pointer as the interface sees it this frame.
struct UiPointer {
    PointerState state;
    ObjectRef down_on;  // the top-most widget under it when it went down; unset for the 3D view
    ObjectRef over;     // the top-most widget under it now
    // The widgets that handle it: where it went down, and the button it is over now.
    Ref<Button> down_button;
    Ref<Slider> down_slider;
    Ref<Button> over_button;
    // Whether the pointer went down on OBJ (or on a widget inside it) and is over it now.
    bool holds(const SceneObject& obj) const;
    bool went_down_on(const SceneObject& obj) const;
};

// One shown object of the interface as the painter draws it: its active widgets (nullptr where it
// has none of a kind), and the layouts and scalers from it up to the top that place it.
struct UiPiece {
    SceneObject* object = nullptr;
    Image* image = nullptr;
    Label* label = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    TextInput* field = nullptr;
    struct Level {
        const RectLayout* layout;
        const UiScaler* scaler;
    };
    std::vector<Level> chain;  // from the object up
};

class UiSystem {
public:
    explicit UiSystem(World& world) : world_(world) {}
    void process_input();

    // The rectangle of an object's widget in window pixels (objects without a RectLayout fill
    // their parent; the screen at the top).
    Rect rect_of(const SceneObject& obj) const;
    // The UI scale factor that applies to OBJ.
    float scale_of(const SceneObject& obj) const;
    // The top-most object under PX that takes pointer input (a widget that blocks), or nullptr.
    SceneObject* hit(Vec2 px) const;
    SceneObject* focused_field() const {
        TextInput* f = focused_.get();
        return f ? &f->object() : nullptr;
    }

    // The pointers of this frame, in the order of Input::pointers().
    const std::vector<UiPointer>& pointers() const { return pointers_; }
    // The pointer that drags the 3D view: the first one of those down now that went down on no
    // widget, from its press (pressed this frame) to its release; nullptr when none does. Other
    // pointers that go down on the view meanwhile do not take the drag over.
    const UiPointer* view_drag() const;

    // Widgets that take a pointer call these when they become active and stop being active.
    void widget_on(Component& widget);
    void widget_off(Component& widget);

    // The shown objects with a layout and a widget to draw, in drawing order (tree order: later
    // ones on top). Made again only when a widget, label, layout or scaler comes or goes, or an
    // object moved in the tree; the pointers hold until then, so the painter reads them at once.
    const std::vector<UiPiece>& pieces() const;
    // The rectangle and the UI scale of a piece, as rect_of() and scale_of() give them for its
    // object, without looking its components up again.
    Rect rect_of(const UiPiece& piece) const;
    float scale_of(const UiPiece& piece) const;
    // Labels, layouts and scalers call this when they become active and stop being active.
    void piece_changed() { pieces_changed_ = true; }

private:
    // One object that takes (or may take) the pointer, with what its rectangle is made of.
    struct Target {
        SceneObject* object = nullptr;
        Ref<Button> button;   // the widgets that handle its input: on it or the nearest parent
        Ref<Slider> slider;
        Ref<TextInput> field;
        const Image* image = nullptr;  // on the object itself
        bool own_widget = false;       // a button, slider or text field of its own
        bool takes = false;            // takes the pointer as last seen
        Rect rect;
        // The objects from the object up to the top with their layouts and scalers, and those
        // values when the rectangle was made; a change in any of them makes the rectangles again.
        std::vector<const SceneObject*> chain;
        std::vector<const RectLayout*> layouts;
        std::vector<const UiScaler*> scalers;
        std::vector<float> values;
    };
    // Brings the targets up to date; true when they (or their rectangles) changed.
    bool refresh_targets() const;
    void rebuild_targets() const;
    enum class TargetMove { none, values, tree };  // what changed since the rectangles were made
    TargetMove targets_moved() const;
    bool values_held(const Target& t) const;
    void place_targets() const;
    const Target* hit_target(Vec2 px) const;
    const Target* target_of(const SceneObject& obj) const;
    void route_press(UiPointer& p);
    void route_release(UiPointer& p);
    void drag_slider(const UiPointer& p);
    void update_hover();
    void update_typing();
    void sync_pointers(bool targets_changed);

    World& world_;
    std::vector<UiPointer> pointers_;
    Ref<TextInput> focused_;  // the text field that takes typing
    Ref<Button> hovered_;  // the button the mouse is over
    PointerId view_drag_;
    bool view_dragged_ = false;

    std::vector<Component*> widgets_;  // active widgets, as they told us
    // The targets are a cache of the widgets that hit() may also bring up to date.
    mutable bool widgets_changed_ = true;
    mutable std::vector<Target> targets_;  // in tree order (later ones are drawn on top)
    mutable Vec2 placed_for_px_{-1, -1};   // the screen size the rectangles were made for
    mutable bool targets_changed_ = false; // since the pointers last looked
    mutable Vec4 placed_for_insets_{-1, -1, -1, -1};  // and the safe insets they kept clear of

    // The painter's pieces, a cache like the targets.
    mutable bool pieces_changed_ = true;
    mutable std::uint64_t pieces_tree_ = 0;  // World::tree_changes() when they were made
    mutable std::vector<UiPiece> pieces_;
};

}  // namespace rm
