#pragma once
// A traffic car: a DrivenCar that follows its lane (a TrafficPath) at the lane's speed, slows for
// bends, keeps its distance to the car ahead on the lane, stops at the lane's red lights (and at
// amber when it can still stop comfortably), and brakes for anything with a body that stands in its
// way (the player's car, a car crossing). Knocked off its lane or onto its roof, it is put back on
// the lane after a while; at the end of a lane that does not loop it starts again at the
// beginning once that is clear.
//
// Without a configured lane it takes the nearest one when it starts.
#include "engine/scene/refs.h"
#include "platform/vehicle/driven_car.h"

namespace rm::platform {

class TrafficPath;

class TrafficCar : public DrivenCar {
public:
    Ref<TrafficPath> path;      // optional
    float cruiseSpeed_kmh = 0;  // 0: the lane's speed limit
    float gap_m = 3;            // bumper to bumper, standing behind another car
    float length_m = 4.4f;      // own length, bumper to bumper
    float lookAhead_m = 30;     // how far ahead it watches for obstacles
    static void describe(TypeBuilder<TrafficCar>& t);

    // Where it is along its lane, and the speed it aims for now (m/s).
    float progress_m() const { return s_m_; }
    float target_speed_mps() const { return target_mps_; }
    // Why it is slowing, for tests and the debug view.
    enum class Holding { nothing, bend, car_ahead, light, obstacle };
    Holding holding() const { return holding_; }

    void on_start() override;
    void on_enable() override;
    void on_disable() override;
    void on_frame() override;

protected:
    DriveControls controls(float dt_s) override;

private:
    friend class TrafficPath;
    TrafficPath* lane();
    float aim_speed(TrafficPath& lane, float v);
    void put_back(TrafficPath& lane, float s_m);

    float s_m_ = 0;
    int hint_ = -1;
    float target_mps_ = 0;
    Holding holding_ = Holding::nothing;
    float off_lane_s_ = 0;   // how long it has been off its lane or on its roof
    bool joined_ = false;
    Ref<TrafficPath> joined_path_;
    std::size_t lane_index_ = ~std::size_t{0};  // place in its lane's order, kept by the lane
};

}  // namespace rm::platform
