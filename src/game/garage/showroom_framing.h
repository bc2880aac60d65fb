#pragma once
// The showroom's camera frames whichever car stands on the turntable so that it fills the view:
// it keeps its angle and slides along its line of sight, nearer for a small hatchback, further
// back for a van, easing to the new place when the player browses to another car.
#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class ShowroomFraming : public Component {
public:
    ObjectRef platform;         // the turntable the cars are put on
    float fill = 0.62f;         // share of the view's width the car takes
    float aspect = 16.0f / 9;   // the screen's shape when the window's is not known
    float ease_s = 0.35f;       // how quickly it moves to a new car's distance
    static void describe(TypeBuilder<ShowroomFraming>& t);
    void on_start() override;
    void on_frame() override;
    // How far from the car's middle the camera stands for a car of these sizes (metres).
    float distance_for(float length_m, float width_m, float height_m) const;

private:
    bool car_size(float& length_m, float& width_m, float& height_m) const;
    float distance_m_ = 0;  // 0 until the first car is framed
};

}  // namespace rm::game
