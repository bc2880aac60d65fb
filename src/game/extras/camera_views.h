#pragma once
// The driver's choice of view: behind the car (the scene's FollowCamera), from the bonnet, or from
// high above. The camera action's key and pad button (C and X unless the player bound others) and
// the on-screen view button step through them in that order.
// The choice is the int under "CameraView" (0 chase, 1 hood, 2 top); the first driving scene that
// finds it absent writes 0, and every drive starts in the stored view.
//
// Sits on the camera object next to its FollowCamera. In the hood and top views the FollowCamera
// is switched off and this places the camera itself.
#include <string>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

enum class CameraView { chase = 0, hood = 1, top = 2 };
constexpr int kCameraViewCount = 3;
inline constexpr const char* kCameraViewKey = "CameraView";

// The stored view, anything out of range read as the chase view.
CameraView stored_camera_view(int value);
CameraView next_camera_view(CameraView v);

class CameraViews : public Component {
public:
    Ref<Label> buttonText;  // optional: the on-screen button's caption, in the screen's language
    static void describe(TypeBuilder<CameraViews>& t);

    CameraView view() const { return view_; }
    void NextView();
    void set_view(CameraView v);

    void on_start() override;
    void on_frame() override;

private:
    void place_camera();
    void apply_follow();

    CameraView view_ = CameraView::chase;
};

}  // namespace rm::game
