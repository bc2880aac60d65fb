/*
 * Samples a car's pose at a steady rate, plays it back between samples, and turns a tape into
 * checksummed bytes and back. add keeps the sample times rising, which the search in at relies on,
 * and decode refuses bytes that break this. encode and decode must walk the same fields in the
 * same order, through Writer and Reader. save_ghost and load_ghost put those bytes in the file
 * that ghost_file names, and load_ghost moves a file it refuses out of the way.
 */
#include "game/driving/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/replace_file.h"
#include "engine/core/scene_object.h"

namespace rm::game {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'R', 'M', 'G', 'H', 'O', 'S', 'T', '\0'};
constexpr std::uint16_t kFormat = 1;
// Far more than any route has gates or any name is long: a count past these is a broken file.
constexpr std::size_t kMaxSplits = 1000;
constexpr std::size_t kMaxName = 256;

std::uint32_t fnv1a(const std::uint8_t* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

class Writer {
public:
    std::vector<std::uint8_t> out;
    // Copies the value's bytes in the machine's own order. Reader::get copies them back the same
    // way, so both sides must use the same type for a field.
    template <class T>
    void put(T v) {
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.insert(out.end(), b, b + sizeof(T));
    }
    void text(const std::string& s) {
        const std::size_t n = std::min(s.size(), kMaxName);
        put(static_cast<std::uint16_t>(n));
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void vec(const Vec3& v) { put(v.x), put(v.y), put(v.z); }
    void quat(const Quat& q) { put(q.w), put(q.x), put(q.y), put(q.z); }
};

// A read past the end gives zero and clears ok, which then stays false, so decode can read a group
// of fields and test once. at_ never passes n_, so n_ - at_ cannot wrap.
class Reader {
public:
    Reader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    bool ok = true;
    template <class T>
    T get() {
        T v{};
        if (n_ - at_ < sizeof(T)) {
            ok = false;
            return v;
        }
        std::memcpy(&v, p_ + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    float number() {
        const float f = get<float>();
        if (!std::isfinite(f)) ok = false;
        return f;
    }
    std::string text() {
        const auto n = get<std::uint16_t>();
        if (!ok || n > kMaxName || n_ - at_ < n) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + at_), n);
        at_ += n;
        return s;
    }
    Vec3 vec() {
        const float x = number(), y = number(), z = number();
        return {x, y, z};
    }
    Quat quat() {
        const float w = number(), x = number(), y = number(), z = number();
        return {w, x, y, z};
    }
    std::size_t left() const { return n_ - at_; }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

// slerp expects unit quaternions; a length between 0.999 and 1.001 allows for rounding.
bool unit(const Quat& q) { return std::abs(glm::length(q) - 1.0f) < 1e-3f; }


}  // namespace

void DriveRecording::clear() {
    samples_.clear();
    splits_s.clear();
    next_s_ = 0;
}

void DriveRecording::add(float t_s, const CarPose& pose) {
    if (!samples_.empty() && t_s < next_s_) return;
    // The lower bound of 10 makes the tenth at least one sample. A full tape of 12000 loses 1200
    // at once, a minute at 20 Hz, so the costly shift is rare.
    const std::size_t most = std::clamp<std::size_t>(max_samples, 10, kMaxSamples);
    if (samples_.size() >= most) samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(most / 10));
    samples_.push_back({t_s, pose});
    // The next sample is due on the rate's grid, so a late frame does not shift every later one.
    const float step = 1.0f / kRateHz;
    // At 0.07 s the step of 0.05 gives floor(1.401) + 1 = 2, so the next sample is due at 0.10.
    // The 1e-3 keeps a time that rounding leaves just under a grid point from counting as the step
    // before, which would make that same point due again.
    next_s_ = (std::floor(t_s / step + 1e-3f) + 1.0f) * step;
}

CarPose DriveRecording::at(float t_s) const {
    if (samples_.empty()) return {};
    if (t_s <= samples_.front().t_s) return samples_.front().pose;
    if (t_s >= samples_.back().t_s) return samples_.back().pose;
    // The first sample after T_S; the one before it is at or before T_S.
    auto after = std::upper_bound(samples_.begin(), samples_.end(), t_s,
                                  [](float t, const CarSample& s) { return t < s.t_s; });
    // The two end checks above leave at least one sample on either side, so both iterators are in
    // range.
    const CarSample& b = *after;
    const CarSample& a = *(after - 1);
    // Skips the blend so that a sample's pose comes back bit for bit, without slerp's rounding.
    if (t_s == a.t_s) return a.pose;
    // b lies after T_S and a before it, so the divisor is above zero. Between samples at 1.00 and
    // 1.05 a time of 1.02 gives 0.4.
    const float f = (t_s - a.t_s) / (b.t_s - a.t_s);
    CarPose p;
    p.position = glm::mix(a.pose.position, b.pose.position, f);
    p.rotation = glm::slerp(a.pose.rotation, b.pose.rotation, f);
    p.front_wheel = glm::slerp(a.pose.front_wheel, b.pose.front_wheel, f);
    p.rear_wheel = glm::slerp(a.pose.rear_wheel, b.pose.rear_wheel, f);
    p.lights = a.pose.lights;
    return p;
}

std::vector<std::uint8_t> DriveRecording::encode() const {
    Writer w;
    w.out.reserve(64 + scene.size() + car.size() + splits_s.size() * 4 + samples_.size() * kSampleBytes);
    w.out.insert(w.out.end(), std::begin(kMagic), std::end(kMagic));
    w.put(kFormat);
    w.text(scene);
    w.text(car);
    w.vec(paint);
    w.put(rim);
    w.put(result);
    // Extra splits are dropped, since decode refuses a higher count.
    const std::size_t splits = std::min(splits_s.size(), kMaxSplits);
    w.put(static_cast<std::uint16_t>(splits));
    for (std::size_t i = 0; i < splits; ++i) w.put(splits_s[i]);
    w.put(static_cast<std::uint32_t>(samples_.size()));
    for (const CarSample& s : samples_) {
        w.put(s.t_s);
        w.vec(s.pose.position);
        w.quat(s.pose.rotation);
        w.quat(s.pose.front_wheel);
        w.quat(s.pose.rear_wheel);
        w.put(static_cast<std::uint8_t>(s.pose.lights ? 1 : 0));
    }
    // The sum is worked out before put appends it, so it does not cover itself.
    w.put(fnv1a(w.out.data(), w.out.size()));
    return std::move(w.out);
}

std::optional<DriveRecording> DriveRecording::decode(const std::vector<std::uint8_t>& bytes, std::string& why) {
    // The least length, 14 bytes, holds the magic, the format and the sum. It is tested first so
    // that the reads up to the sum stay inside the buffer.
    if (bytes.size() < sizeof kMagic + 2 + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        why = "is not a ghost";
        return std::nullopt;
    }
    std::uint32_t sum = 0;
    std::memcpy(&sum, bytes.data() + bytes.size() - 4, 4);
    if (sum != fnv1a(bytes.data(), bytes.size() - 4)) {
        why = "is damaged (its check sum does not match)";
        return std::nullopt;
    }
    Reader r(bytes.data() + sizeof kMagic, bytes.size() - sizeof kMagic - 4);
    if (const auto format = r.get<std::uint16_t>(); format != kFormat) {
        why = "is of another format (" + std::to_string(format) + ")";
        return std::nullopt;
    }
    DriveRecording g;
    g.scene = r.text();
    g.car = r.text();
    g.paint = r.vec();
    g.rim = r.number();
    g.result = r.number();
    const auto splits = r.get<std::uint16_t>();
    if (!r.ok || splits > kMaxSplits) {
        why = "has a broken header";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < splits; ++i) g.splits_s.push_back(r.number());
    const auto count = r.get<std::uint32_t>();
    // What is left must be exactly count times 65 bytes, 13000 for 200 samples, so surplus bytes
    // are refused as well as missing ones. This comes before the vector is allocated, so a bad
    // count cannot set its size.
    if (!r.ok || count == 0 || count > kMaxSamples || r.left() != std::size_t{count} * kSampleBytes) {
        why = "has a broken list of samples";
        return std::nullopt;
    }
    std::vector<CarSample> samples(count);
    for (CarSample& s : samples) {
        s.t_s = r.number();
        s.pose.position = r.vec();
        s.pose.rotation = r.quat();
        s.pose.front_wheel = r.quat();
        s.pose.rear_wheel = r.quat();
        s.pose.lights = r.get<std::uint8_t>() != 0;
        // at searches by time and needs the samples in order; the first has none before it to
        // compare with.
        const bool in_order = &s == samples.data() || s.t_s > (&s - 1)->t_s;
        if (!r.ok || !in_order || !unit(s.pose.rotation) || !unit(s.pose.front_wheel) || !unit(s.pose.rear_wheel)) {
            why = "has a broken sample";
            return std::nullopt;
        }
    }
    g.samples_ = std::move(samples);
    return g;
}

CarPose pose_of(const SceneObject& car) {
    CarPose p;
    p.position = car.position();
    p.rotation = car.rotation();
    // Turns the wheels' rotations into ones relative to the car, so they hold for whatever pose
    // the car is played back at. A car without one of these children keeps CarPose's default, and
    // normalize keeps rounding from failing decode's unit test.
    const Quat inv = glm::inverse(p.rotation);
    if (const SceneObject* w = car.find_child("Wheels/FL")) p.front_wheel = glm::normalize(inv * w->rotation());
    if (const SceneObject* w = car.find_child("Wheels/RL")) p.rear_wheel = glm::normalize(inv * w->rotation());
    if (const SceneObject* l = car.find_child("Lights/Left")) p.lights = l->shown_self();
    return p;
}

fs::path ghost_file(const fs::path& dir, std::string_view scene) {
    std::string name;
    for (char c : scene) {
        // "Level 1" and "Level_1" both give Level_1.ghost, so load_ghost compares the scene name
        // stored inside the file.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return dir / "ghosts" / (name + ".ghost");
}

bool save_ghost(const fs::path& file, const DriveRecording& ghost, Log& log) {
    const std::vector<std::uint8_t> bytes = ghost.encode();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // A crash while it is written leaves the old ghost.
    std::string error;
    if (!replace_file(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error)) {
        log.warning("GHOST: cannot write " + file.string() + " (" + error + "); the best run's ghost is not kept");
        return false;
    }
    log.info("GHOST: kept the run of " + ghost.scene + " (" + std::to_string(ghost.samples().size()) + " samples, " +
             std::to_string(bytes.size()) + " bytes)");
    return true;
}

std::optional<DriveRecording> load_ghost(const fs::path& file, std::string_view scene, Log& log) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why = "cannot be read";
    if (!in.bad()) {
        if (auto g = DriveRecording::decode(bytes, why)) {
            if (g->scene == scene) return g;
            why = "is the ghost of another scene ('" + g->scene + "')";
        }
    }
    // Renaming keeps the bytes, which the next saved ghost would replace under the old name.
    const fs::path aside = aside_name(file, "broken");
    fs::rename(file, aside, ec);
    log.warning("GHOST: " + file.string() + " " + why + "; set aside as " + aside.string() + ", racing without a ghost");
    return std::nullopt;
}

}  // namespace rm::game
