#pragma once
// One lane of the traffic scenes: the path object's children are its waypoints, in order, and the
// lane runs through them (round again from the last to the first when it loops). Traffic cars on
// the lane follow it, keep their distance to the car ahead on it, and stop at the red lights the
// lane lists (each light stops the lane where the light stands, measured along the lane).
//
// A lane may fill itself with cars when it starts: CARCOUNT cars spread evenly along it, made from
// CARTEMPLATES in turn.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::platform {

class TrafficCar;
class TrafficLight;

class TrafficPath : public Component {
public:
    bool loop = true;
    float speedLimit_kmh = 40;
    std::vector<Ref<TrafficLight>> lights;   // optional
    std::vector<TemplateRef> carTemplates;   // optional
    int carCount = 0;
    static void describe(TypeBuilder<TrafficPath>& t);

    void on_start() override;

    // The lane, from its waypoints as they stand when it is first asked about.
    float length_m() const;
    Vec3 point_at(float s_m) const;      // S along the lane (wrapped on a loop, clamped otherwise)
    Vec3 direction_at(float s_m) const;  // unit, along the lane
    // The lane position closest to P; HINT (a segment index) makes the search start near the last
    // answer and is updated.
    float project(const Vec3& p, int& hint) const;
    // How far ahead along the lane TO_S lies from FROM_S (on a loop always ≥ 0; else may be < 0).
    float ahead_m(float from_s, float to_s) const;
    float wrap(float s_m) const;

    // The cars on the lane.
    void join(TrafficCar& car);
    void leave(TrafficCar& car);
    const std::vector<TrafficCar*>& cars() const { return cars_; }
    // The nearest car ahead of CAR on the lane (nullptr if none) and how far ahead it is, along
    // the lane. The lane keeps its cars in order of where they are, sorted again once a physics
    // step, so that a full lane costs its cars a look at their neighbours, not at every car.
    const TrafficCar* car_ahead(const TrafficCar& car, float& ahead_m);

    struct Stop {
        Ref<TrafficLight> light;
        float s_m;
    };
    // The lights of the lane with their stop positions, and the nearest one ahead of S within
    // RANGE (nullptr if none).
    const std::vector<Stop>& stops() const;
    const Stop* next_stop(float s_m, float range_m) const;

private:
    void build() const;
    mutable bool built_ = false;
    mutable std::vector<Vec3> points_;
    mutable std::vector<float> at_;  // lane distance of each waypoint
    mutable float length_m_ = 0;
    mutable std::vector<Stop> stops_;
    std::vector<TrafficCar*> cars_;  // they leave when they stop being active
    void sort_cars();
    std::vector<TrafficCar*> in_order_;  // cars_ by lane position, as of sorted_step_
    std::uint64_t sorted_step_ = ~std::uint64_t{0};
    bool order_stale_ = true;  // a car joined or left since the last sort
};

}  // namespace rm::platform
