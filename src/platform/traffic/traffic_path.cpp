/*
 * Measures a lane as distance along its waypoints and answers in that one number: where a point
 * lies, which way the lane runs, how far ahead a car or a light is. The geometry is built once, on
 * the first query, so waypoints moved or lights added later do not reach it. Cars join and leave a
 * plain list; an ordered copy of it is sorted once a physics step, or sooner after a change. At
 * start the lane can spawn its own cars.
 */
#include "platform/traffic/traffic_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/type_registry.h"
#include "platform/traffic/traffic_car.h"
#include "platform/traffic/traffic_light.h"

namespace rm::platform {

void TrafficPath::describe(TypeBuilder<TrafficPath>& t) {
    t.field("loop", &TrafficPath::loop);
    t.field("speedLimit_kmh", &TrafficPath::speedLimit_kmh);
    t.field("lights", &TrafficPath::lights).optional();
    t.field("carTemplates", &TrafficPath::carTemplates).optional();
    t.field("carCount", &TrafficPath::carCount);
}

void TrafficPath::build() const {
    if (built_) return;
    // Set before the work, because project() below calls build() again and would recurse without
    // end. project() also reads points_ and at_, so the stops come last.
    built_ = true;
    points_.clear();
    at_.clear();
    for (const SceneObject* c : object().children()) points_.push_back(c->position());
    float s = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        at_.push_back(s);
        if (i + 1 < points_.size()) s += glm::length(points_[i + 1] - points_[i]);
    }
    // The closing stretch counts in the length but not in at_: a square with 10 m sides has at_ 0,
    // 10, 20, 30 and length 40. Two points never close, even with loop set.
    if (loop && points_.size() > 2) s += glm::length(points_.front() - points_.back());
    length_m_ = s;
    stops_.clear();
    for (const Ref<TrafficLight>& l : lights) {
        if (!l.get()) continue;
        int hint = -1;
        stops_.push_back({l, project(l->object().position(), hint)});
    }
}

float TrafficPath::length_m() const {
    build();
    return length_m_;
}

float TrafficPath::wrap(float s) const {
    build();
    if (length_m_ <= 0) return 0;
    if (loop && points_.size() > 2) {
        // On a 40 m loop 43 becomes 3, and -3 becomes 37.
        s = std::fmod(s, length_m_);
        return s < 0 ? s + length_m_ : s;
    }
    return std::clamp(s, 0.0f, length_m_);
}

Vec3 TrafficPath::point_at(float s) const {
    build();
    if (points_.empty()) return object().position();
    if (points_.size() == 1 || length_m_ <= 0) return points_.front();
    s = wrap(s);
    // The segment holding S: the last waypoint whose distance is not beyond it.
    const auto it = std::upper_bound(at_.begin(), at_.end(), s);
    const std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - at_.begin() - 1, 0));
    const Vec3& a = points_[i];
    const Vec3& b = points_[(i + 1) % points_.size()];
    // A loop's last segment ends at the lane's length: at 35 on the 40 m square, i is 3, the
    // segment is 40 - 30 = 10, and the result lies halfway back to the first waypoint.
    const float seg = (i + 1 < points_.size() ? at_[i + 1] : length_m_) - at_[i];
    // At the end of an open lane no segment follows the last waypoint, so that waypoint is the
    // answer.
    if (seg <= 1e-5f) return a;
    return a + (b - a) * std::clamp((s - at_[i]) / seg, 0.0f, 1.0f);
}

// Takes the chord from 1 m behind to 1 m ahead, which rounds off the turn at a waypoint. Clamping
// shortens it near the ends of an open lane; if both points coincide, +Z stands in.
Vec3 TrafficPath::direction_at(float s) const {
    const Vec3 a = point_at(s - 1.0f);
    const Vec3 b = point_at(s + 1.0f);
    const Vec3 d = b - a;
    const float len = glm::length(d);
    return len > 1e-5f ? d / len : Vec3(0, 0, 1);
}

float TrafficPath::project(const Vec3& p, int& hint) const {
    build();
    const int n = static_cast<int>(points_.size());
    if (n < 2) return 0;
    const int segments = loop && n > 2 ? n : n - 1;
    float best_d2 = 1e30f, best_s = 0;
    int best_i = 0;
    auto try_segment = [&](int i) {
        const Vec3& a = points_[static_cast<std::size_t>(i)];
        const Vec3& b = points_[static_cast<std::size_t>((i + 1) % n)];
        const Vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 1e-8f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec3 q = a + ab * t;
        const float d2 = glm::dot(p - q, p - q);
        if (d2 < best_d2) {
            best_d2 = d2;
            best_s = at_[static_cast<std::size_t>(i)] + t * std::sqrt(len2);
            best_i = i;
        }
    };
    // Near the last answer first; the whole lane when there is none, or the car is far from it.
    if (hint >= 0 && hint < segments) {
        for (int k = -1; k <= 2; ++k) {
            int i = hint + k;
            if (loop && n > 2) i = (i + segments) % segments;
            if (i >= 0 && i < segments) try_segment(i);
        }
    }
    // 100 is a squared distance, so 10 m. While the hinted stretch is within that, a nearer one
    // elsewhere is ignored, which keeps a position from jumping where the lane passes close to
    // itself.
    if (hint < 0 || hint >= segments || best_d2 > 100.0f)
        for (int i = 0; i < segments; ++i) try_segment(i);
    hint = best_i;
    return best_s;
}

float TrafficPath::ahead_m(float from_s, float to_s) const {
    build();
    float d = to_s - from_s;
    if (loop && points_.size() > 2 && length_m_ > 0) {
        // From 38 to 2 on a 40 m loop: -36, then 4.
        d = std::fmod(d, length_m_);
        if (d < 0) d += length_m_;
    }
    return d;
}

void TrafficPath::join(TrafficCar& car) {
    if (std::find(cars_.begin(), cars_.end(), &car) == cars_.end()) cars_.push_back(&car);
    order_stale_ = true;
}

// in_order_ still holds the car's pointer after this; the stale mark makes sort_cars() rebuild it
// before car_ahead() reads it.
void TrafficPath::leave(TrafficCar& car) {
    std::erase(cars_, &car);
    order_stale_ = true;
}

void TrafficPath::sort_cars() {
    const std::uint64_t step = world().physics().steps();
    if (!order_stale_ && step == sorted_step_) return;
    if (order_stale_) in_order_ = cars_;
    // Cars keep their order from one step to the next nearly always: an insertion sort of the
    // last order is linear then.
    for (std::size_t i = 1; i < in_order_.size(); ++i) {
        TrafficCar* c = in_order_[i];
        std::size_t j = i;
        while (j > 0 && in_order_[j - 1]->progress_m() > c->progress_m()) {
            in_order_[j] = in_order_[j - 1];
            --j;
        }
        in_order_[j] = c;
    }
    for (std::size_t i = 0; i < in_order_.size(); ++i) in_order_[i]->lane_index_ = i;
    sorted_step_ = step;
    order_stale_ = false;
}

const TrafficCar* TrafficPath::car_ahead(const TrafficCar& car, float& ahead) {
    sort_cars();
    const std::size_t n = in_order_.size();
    ahead = std::numeric_limits<float>::max();
    // lane_index_ may date from before the car left, or from another lane, so it counts only if
    // that slot holds this very car.
    if (n < 2 || car.lane_index_ >= n || in_order_[car.lane_index_] != &car) return nullptr;
    const bool wraps = loop && points_.size() > 2;
    // Cars whose positions changed within this step may have passed a neighbour since the sort:
    // the next few in order cover that, and cars standing at the very same spot.
    constexpr std::size_t kLook = 4;
    const TrafficCar* lead = nullptr;
    for (std::size_t k = 1; k <= std::min(kLook, n - 1); ++k) {
        std::size_t i = car.lane_index_ + k;
        if (i >= n) {
            if (!wraps) break;
            i -= n;
        }
        const TrafficCar* o = in_order_[i];
        const float d = ahead_m(car.progress_m(), o->progress_m());
        if (d > 0 && d < ahead) {
            ahead = d;
            lead = o;
        }
    }
    // The one just behind in order, should it have moved past this car since the sort.
    if (car.lane_index_ > 0 || wraps) {
        const TrafficCar* o = in_order_[car.lane_index_ > 0 ? car.lane_index_ - 1 : n - 1];
        const float d = ahead_m(car.progress_m(), o->progress_m());
        // On a 40 m loop a car 1 m behind reads as 39 m ahead, so only a distance under half a lap
        // counts as having passed.
        if (o != &car && d > 0 && d < ahead && (!wraps || d < 0.5f * length_m_)) {
            ahead = d;
            lead = o;
        }
    }
    return lead;
}

const std::vector<TrafficPath::Stop>& TrafficPath::stops() const {
    build();
    return stops_;
}

const TrafficPath::Stop* TrafficPath::next_stop(float s, float range_m) const {
    const Stop* best = nullptr;
    float best_d = range_m;
    for (const Stop& stop : stops()) {
        if (!stop.light.get()) continue;
        const float d = ahead_m(s, stop.s_m);
        // A light already passed gives a negative distance on an open lane, and nearly a full lap
        // on a loop. One exactly at range_m still counts.
        if (d >= 0 && d <= best_d) {
            best_d = d;
            best = &stop;
        }
    }
    return best;
}

void TrafficPath::on_start() {
    if (carCount <= 0 || carTemplates.empty() || length_m() <= 0) return;
    // Four cars on a 40 m loop stand at 0, 10, 20, 30; on an open 40 m lane at 8, 16, 24, 32,
    // clear of both ends.
    const float spacing = length_m() / static_cast<float>(carCount + (loop ? 0 : 1));
    for (int i = 0; i < carCount; ++i) {
        const TemplateRef& t = carTemplates[static_cast<std::size_t>(i) % carTemplates.size()];
        const float s = spacing * static_cast<float>(loop ? i : i + 1);
        const Vec3 dir = direction_at(s);
        // Only the heading is taken, so cars spawn level on a slope; the tiny z keeps normalize()
        // from a zero vector where the lane runs straight up.
        const Quat rot = glm::quatLookAtLH(glm::normalize(Vec3(dir.x, 0, dir.z) + Vec3(0, 0, 1e-6f)), Vec3(0, 1, 0));
        SceneObject* car = world().instantiate(t, point_at(s), rot);
        if (!car) continue;
        if (auto* tc = car->get_component<TrafficCar>()) tc->path = Ref<TrafficPath>(this);
    }
}

}  // namespace rm::platform
