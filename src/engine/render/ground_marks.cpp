#include "engine/render/ground_marks.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace rm {

namespace {

// A quad is stretched on while the trail bends less than this (cosine of about 2 degrees).
constexpr float kStraight = 0.9994f;
// ... and while its strength stays within this of where it began.
constexpr float kSameStrength = 0.2f;

// One count for every field, so that a version names one state of one field.
std::uint64_t next_version() {
    static std::atomic<std::uint64_t> versions{0};
    return ++versions;
}

// Across the ribbon: level with the ground and square to the way it runs.
Vec3 side_of(const Vec3& along, const Vec3& normal) {
    Vec3 s = glm::cross(normal, along);
    const float l = glm::length(s);
    if (l < 1e-6f) return Vec3(1, 0, 0);
    return s / l;
}

}  // namespace

MarkField::Trail& MarkField::trail_at(int trail) {
    const auto i = static_cast<std::size_t>(std::max(0, trail));
    if (i >= trails_.size()) trails_.resize(i + 1);
    return trails_[i];
}

bool MarkField::open(int trail) const {
    return trail >= 0 && static_cast<std::size_t>(trail) < trails_.size() && trails_[static_cast<std::size_t>(trail)].open;
}

bool MarkField::owns(const Trail& t) const {
    return t.slot >= 0 && t.slot < count_ && serials_[static_cast<std::size_t>(t.slot)] == t.serial;
}

void MarkField::lift(int trail) {
    if (trail >= 0 && static_cast<std::size_t>(trail) < trails_.size()) trails_[static_cast<std::size_t>(trail)] = Trail{};
}

void MarkField::lift_all() {
    for (Trail& t : trails_) t = Trail{};
}

void MarkField::clear() {
    lift_all();
    vertices_.clear();
    serials_.clear();
    count_ = 0;
    head_ = 0;
    version_ = next_version();
}

void MarkField::write_quad(int slot, const Trail& t, const Vec3& end, const Vec3& side, float strength, float now_s,
                           std::uint32_t serial, const MarkLook& look) {
    const Vec3 half = side * (look.width_m * 0.5f);
    const float along_end = t.along_m + glm::length(end - (t.left + t.right) * 0.5f);
    const Vec3 corners[4] = {t.left, t.right, end - half, end + half};
    const float across[4] = {0, 1, 0, 1};
    const float along[4] = {t.along_m, t.along_m, along_end, along_end};
    const float strengths[4] = {t.start_strength, t.start_strength, strength, strength};
    float* v = vertices_.data() + static_cast<std::size_t>(slot) * kMarkQuadFloats;
    const float born = v[6];  // the start edge keeps the time it was laid while the quad stretches
    for (int k = 0; k < 4; ++k, v += kMarkVertexFloats) {
        v[0] = corners[k].x, v[1] = corners[k].y, v[2] = corners[k].z;
        v[3] = across[k], v[4] = along[k], v[5] = strengths[k];
        v[6] = k < 2 && serials_[static_cast<std::size_t>(slot)] == serial ? born : now_s;
        v[7] = static_cast<float>(serial);
    }
    serials_[static_cast<std::size_t>(slot)] = serial;
    newest_s_ = now_s;
    version_ = next_version();
}

void MarkField::start_quad(Trail& t, const Vec3& end, const Vec3& side, float strength, float now_s,
                           const MarkLook& look) {
    const int slot = head_;
    head_ = (head_ + 1) % capacity_;
    if (slot >= count_) {
        count_ = slot + 1;
        vertices_.resize(static_cast<std::size_t>(count_) * kMarkQuadFloats, 0.0f);
        serials_.resize(static_cast<std::size_t>(count_), kMarkSerialWrap);  // no serial: a slot never laid
    }
    const std::uint32_t serial = laid_ % kMarkSerialWrap;
    ++laid_;
    serials_[static_cast<std::size_t>(slot)] = kMarkSerialWrap;  // a new quad: its start edge is new too
    write_quad(slot, t, end, side, strength, now_s, serial, look);
    t.slot = slot;
    t.serial = serial;
    const Vec3 run = end - (t.left + t.right) * 0.5f;
    t.heading = glm::length(run) > 1e-6f ? glm::normalize(run) : Vec3(0, 0, 1);
    t.end = end;
}

void MarkField::lay(int trail, const Vec3& point, const Vec3& normal, float strength, float now_s,
                    const MarkLook& look) {
    const int cap = std::max(1, look.max_marks);
    if (cap != capacity_) {
        // A new ring (the first mark, or another size asked for): what lay on the old one goes.
        clear();
        capacity_ = cap;
    }
    strength = std::clamp(strength, 0.0f, 1.0f);
    const Vec3 up = glm::length(normal) > 1e-6f ? glm::normalize(normal) : Vec3(0, 1, 0);
    const Vec3 p = point + up * look.lift_m;
    Trail& t = trail_at(trail);
    if (!t.open || glm::length(p - t.point) > look.max_gap_m) {
        t = Trail{};
        t.open = true;
        t.point = t.end = p;
        t.start_strength = strength;
        return;
    }
    t.point = p;
    const Vec3 half_w = Vec3(look.width_m * 0.5f);
    if (owns(t)) {
        const Vec3 start = (t.left + t.right) * 0.5f;
        const Vec3 new_dir = p - start;
        const float new_len = glm::length(new_dir);
        // Against the way the quad first ran, so that a gentle curve cannot creep round in one quad.
        const bool straight = new_len > glm::length(t.end - start) && glm::dot(t.heading, new_dir) >= kStraight * new_len;
        if (straight && new_len <= look.max_quad_m && std::abs(strength - t.start_strength) <= kSameStrength) {
            write_quad(t.slot, t, p, side_of(new_dir, up), strength, now_s, t.serial, look);
            t.end = p;
            return;
        }
        if (glm::length(p - t.end) < look.min_step_m) return;
        // A new quad from the far edge of the one before, so that the ribbon has no seams.
        const float* v = vertices_.data() + static_cast<std::size_t>(t.slot) * kMarkQuadFloats;
        t.left = Vec3(v[2 * kMarkVertexFloats], v[2 * kMarkVertexFloats + 1], v[2 * kMarkVertexFloats + 2]);
        t.right = Vec3(v[3 * kMarkVertexFloats], v[3 * kMarkVertexFloats + 1], v[3 * kMarkVertexFloats + 2]);
        t.along_m = v[2 * kMarkVertexFloats + 4];
        t.start_strength = v[2 * kMarkVertexFloats + 5];
        start_quad(t, p, side_of(p - t.end, up), strength, now_s, look);
        return;
    }
    // No quad of its own (the trail just began, or the ring took its newest quad): one from where
    // it stands to here.
    if (glm::length(p - t.end) < look.min_step_m) return;
    const Vec3 side = side_of(p - t.end, up);
    t.left = t.end - side * half_w;
    t.right = t.end + side * half_w;
    start_quad(t, p, side, strength, now_s, look);
}

// ---- the component ----------------------------------------------------------------------------

void GroundMarks::describe(TypeBuilder<GroundMarks>& t) {
    t.field("width_m", &GroundMarks::width_m);
    t.field("color", &GroundMarks::color);
    t.field("lifetime_s", &GroundMarks::lifetime_s);
    t.field("fade_s", &GroundMarks::fade_s);
    t.field("lift_m", &GroundMarks::lift_m);
    t.field("min_step_m", &GroundMarks::min_step_m);
    t.field("max_marks", &GroundMarks::max_marks);
    t.op("clear", &GroundMarks::clear);
}

void GroundMarks::on_create() { born_s_ = world().time().game_s; }

void GroundMarks::on_disable() { field_.clear(); }

MarkLook GroundMarks::look() const {
    MarkLook l;
    l.width_m = std::max(0.01f, width_m);
    l.color = color;
    l.lifetime_s = std::max(0.0f, lifetime_s);
    l.fade_s = std::max(0.01f, fade_s);
    l.lift_m = lift_m;
    l.min_step_m = std::max(0.01f, min_step_m);
    // Sixteen-bit indices reach 16384 quads.
    l.max_marks = std::clamp(max_marks, 1, 16384);
    return l;
}

float GroundMarks::now_s() const { return static_cast<float>(world().time().game_s - born_s_); }

void GroundMarks::lay(int trail, const Vec3& point, const Vec3& normal, float strength) {
    if (!active()) return;
    field_.lay(trail, point, normal, strength, now_s(), look());
}

}  // namespace rm
