#pragma once
// Marks that lie on the ground where something went over it: tyre marks on the road, tracks in
// the snow. A GroundMarks keeps a few trails (one per wheel, say), each a ribbon of flat quads
// laid along the points it is given; all trails share one ring of MAX_MARKS quads, so when it is
// full the oldest quads are taken again, and they fade out before they go. A quad also fades
// away LIFETIME_S after it was laid. Drawn in one call that darkens what lies under it (a
// multiplying decal: the same mark reads by day and by night), never casting a shadow.
//
// While a trail runs straight its newest quad is stretched rather than a new one laid, so a long
// straight track costs a few quads and a tight curve many short ones.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace rm {

template <class T>
class TypeBuilder;

// How marks look and how long they stay, every value resolved.
struct MarkLook {
    float width_m = 0.22f;
    Color color{0.16f, 0.16f, 0.17f, 0.85f};  // what the ground is multiplied by; alpha: how much
    float lifetime_s = 60;     // then the mark fades away over FADE_S
    float fade_s = 8;
    float lift_m = 0.05f;      // above the points given, so that it lies on a road's top
    float min_step_m = 0.3f;   // a trail grows by at least this much before a new quad
    float max_quad_m = 6;      // a straight stretch is split into quads no longer than this
    float max_gap_m = 3;       // a trail that jumps further (a car put back on the road) starts anew
    int max_marks = 2048;      // quads kept, for all trails together
};

// The quads of one GroundMarks, ready for the GPU: four vertices each of kMarkVertexFloats floats
// (position; across 0..1 and metres along the trail; strength 0..1; the game time it was laid;
// the quad's serial number), in a ring of MAX_MARKS quads.
constexpr int kMarkVertexFloats = 8;
constexpr int kMarkQuadFloats = 4 * kMarkVertexFloats;
// Serial numbers wrap round at this (whole numbers stay exact in a float below 2^24).
constexpr std::uint32_t kMarkSerialWrap = 1u << 22;

class MarkField {
public:
    // Grows TRAIL to POINT (world, on the ground, whose up is NORMAL), with STRENGTH 0..1 there,
    // at game time NOW_S (seconds since the field began). The first point of a trail only
    // starts it.
    void lay(int trail, const Vec3& point, const Vec3& normal, float strength, float now_s, const MarkLook& look);
    // Ends TRAIL: its next point starts a new ribbon.
    void lift(int trail);
    void lift_all();
    void clear();

    // Quads laid (at most MAX_MARKS: the ring's slots in use), and every quad ever laid.
    int count() const { return count_; }
    std::uint32_t laid() const { return laid_; }
    int capacity() const { return capacity_; }
    // kMarkQuadFloats floats per slot, COUNT slots; slot order is not age order once it wrapped.
    const std::vector<float>& vertices() const { return vertices_; }
    // Changes whenever a quad is laid, stretched or taken again, so that a copy knows it is stale;
    // no two fields ever have the same version.
    std::uint64_t version() const { return version_; }
    // Game time of the newest change: once everything is older than a lifetime, nothing shows.
    float newest_s() const { return newest_s_; }
    // The serial number (wrapped) of the newest quad.
    std::uint32_t newest_serial() const { return (laid_ + kMarkSerialWrap - 1) % kMarkSerialWrap; }

    // Whether TRAIL is laying a ribbon now.
    bool open(int trail) const;

private:
    struct Trail {
        bool open = false;
        Vec3 point{0};        // where it was last given a point
        Vec3 left{0}, right{0};  // the ribbon's edge where the newest quad starts
        Vec3 end{0};          // centre of the newest quad's far edge
        Vec3 heading{0};      // the way the newest quad ran when it was laid (unit)
        float start_strength = 0;
        float along_m = 0;    // metres along the ribbon where the newest quad starts
        int slot = -1;        // the newest quad, while it still belongs to this trail
        std::uint32_t serial = 0;
    };
    Trail& trail_at(int trail);
    bool owns(const Trail& t) const;
    void write_quad(int slot, const Trail& t, const Vec3& end, const Vec3& side, float strength, float now_s,
                    std::uint32_t serial, const MarkLook& look);
    void start_quad(Trail& t, const Vec3& end, const Vec3& side, float strength, float now_s, const MarkLook& look);

    std::vector<Trail> trails_;
    std::vector<float> vertices_;
    std::vector<std::uint32_t> serials_;  // per slot, for telling whether a trail's quad was taken
    int capacity_ = 0;
    int count_ = 0;
    int head_ = 0;  // the slot the next quad goes into
    std::uint32_t laid_ = 0;
    std::uint64_t version_ = 0;
    float newest_s_ = -1e9f;
};

class GroundMarks : public Component {
public:
    float width_m = 0.22f;
    Color color{0.16f, 0.16f, 0.17f, 0.85f};
    float lifetime_s = 60;
    float fade_s = 8;
    float lift_m = 0.05f;
    float min_step_m = 0.3f;
    int max_marks = 2048;

    static void describe(TypeBuilder<GroundMarks>& t);
    void on_create() override;
    void on_disable() override;

    // Grows TRAIL to POINT with STRENGTH (0..1); see MarkField::lay.
    void lay(int trail, const Vec3& point, const Vec3& normal, float strength);
    void lift(int trail) { field_.lift(trail); }
    void lift_all() { field_.lift_all(); }
    // Lifts every trail and takes every mark off the ground.
    void clear() { field_.clear(); }

    // The look in use: the fields as they stand now (code may change the colour before laying).
    MarkLook look() const;
    const MarkField& field() const { return field_; }
    // Game time on the field's clock (seconds since it was made).
    float now_s() const;

private:
    MarkField field_;
    double born_s_ = 0;
};

}  // namespace rm
