/*
 * Turns JSON picture tables into lists of shapes kept by name, and tells which colour a point of a
 * picture has. Reading runs down from load through read_table and read_picture to read_shape,
 * while the reason for a failure travels back up in one string. The name table is the shared
 * state: load empties and refills it, and find points into it. color_at and picture_file work
 * without it.
 */
#include "engine/render/pictures.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/content.h"

namespace rm {

namespace {

using Json = nlohmann::json;

bool read_color(const Json& j, Color& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // With exactly 7 or 9 characters the digits split into whole pairs, and the loop fills at
        // most the four slots of v.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const std::string byte = s.substr(1 + i * 2, 2);
            // std::stoi would accept a sign or a leading space and throws when it finds no digit,
            // so both characters must be hex digits first. The pair e0 is 224 and becomes about
            // 0.878.
            if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
            v[i] = static_cast<float>(std::stoi(byte, nullptr, 16)) / 255.0f;
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            v[i] = j[i].get<float>();
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    return false;
}

bool read_point(const Json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

bool read_number(const Json& shape, const char* key, float& out, bool required) {
    // A missing optional key succeeds and leaves the field's default; a key that is present with
    // the wrong type fails even when optional.
    if (!shape.contains(key)) return !required;
    if (!shape[key].is_number()) return false;
    out = shape[key].get<float>();
    return true;
}

// Fills fields as it goes, so on failure out may be half written; read_picture drops it then. out
// should come in fresh, since keys left out keep what it already holds.
bool read_shape(const Json& s, PictureShape& out, std::string& why) {
    if (!s.is_object() || !s.contains("shape") || !s["shape"].is_string()) {
        why = "a shape needs \"shape\": rect, circle, ring, poly, line or text";
        return false;
    }
    const std::string kind = s["shape"].get<std::string>();
    if (s.contains("color") && !read_color(s["color"], out.color)) {
        why = "bad colour in a " + kind;
        return false;
    }
    auto need_at = [&] {
        Vec2 p;
        if (!s.contains("at") || !read_point(s["at"], p)) return false;
        out.points = {p};
        return true;
    };
    auto need_points = [&](std::size_t min) {
        if (!s.contains("points") || !s["points"].is_array() || s["points"].size() < min) return false;
        out.points.clear();
        for (const Json& p : s["points"]) {
            Vec2 v;
            if (!read_point(p, v)) return false;
            out.points.push_back(v);
        }
        return true;
    };
    bool ok = true;
    if (kind == "rect") {
        out.kind = PictureShape::Kind::rect;
        // The conditional yields a Json value that the reference keeps alive; without a box it is
        // null, which fails is_array before any index is used.
        const Json& b = s.contains("box") ? s["box"] : Json();
        ok = b.is_array() && b.size() == 4 && b[0].is_number() && b[1].is_number() && b[2].is_number() && b[3].is_number();
        if (ok) out.points = {{b[0].get<float>(), b[1].get<float>()}, {b[2].get<float>(), b[3].get<float>()}};
        ok = ok && read_number(s, "round", out.rounding, false);
    } else if (kind == "circle" || kind == "ring") {
        out.kind = kind == "circle" ? PictureShape::Kind::circle : PictureShape::Kind::ring;
        ok = need_at() && read_number(s, "r", out.radius, true) && read_number(s, "width", out.width, kind == "ring");
    } else if (kind == "poly") {
        out.kind = PictureShape::Kind::poly;
        ok = need_points(3);
    } else if (kind == "line") {
        out.kind = PictureShape::Kind::line;
        ok = need_points(2) && read_number(s, "width", out.width, true);
    } else if (kind == "text") {
        out.kind = PictureShape::Kind::text;
        ok = need_at() && read_number(s, "size", out.size, true) && s.contains("text") && s["text"].is_string();
        if (ok) out.text = s["text"].get<std::string>();
    } else {
        why = "unknown shape '" + kind + "'";
        return false;
    }
    if (!ok) why = "a " + kind + " with missing or bad values";
    return ok;
}

bool read_picture(const Json& j, Picture& out, std::string& why) {
    if (!j.is_object() || !j.contains("shapes") || !j["shapes"].is_array()) {
        why = "a picture needs a list of \"shapes\"";
        return false;
    }
    if (j.contains("aspect")) {
        if (!j["aspect"].is_number() || j["aspect"].get<float>() < 0) {
            why = "\"aspect\" must be a number of 0 or more";
            return false;
        }
        out.aspect = j["aspect"].get<float>();
    }
    out.shapes.clear();
    for (std::size_t i = 0; i < j["shapes"].size(); ++i) {
        PictureShape s;
        if (!read_shape(j["shapes"][i], s, why)) {
            why = "shape " + std::to_string(i) + ": " + why;
            return false;
        }
        out.shapes.push_back(std::move(s));
    }
    return true;
}

}  // namespace

bool PictureLibrary::parse(const std::string& json_text, Picture& out, std::string& why) {
    // The false turns exceptions off, so malformed text comes back as a discarded value to test
    // for.
    const Json j = Json::parse(json_text, nullptr, false);
    if (j.is_discarded()) {
        why = "not JSON";
        return false;
    }
    return read_picture(j, out, why);
}

// Clearing first ends the life of pictures that earlier find calls pointed to. The maps are read
// second, so a name in both files ends up with the picture from maps.json.
void PictureLibrary::load(ContentLibrary& content, Log& log) {
    pictures_.clear();
    std::string err;
    const Json* j = content.json("pictures.json", err);
    if (!j) log.warning("RENDER: no picture table: " + err);
    else read_table(*j, "pictures.json", log);
    // The minimaps' road pictures, written by the scene generator from each scene's roads; a build
    // without them only shows bare maps.
    if (content.exists("maps.json")) {
        if (const Json* maps = content.json("maps.json", err)) read_table(*maps, "maps.json", log);
        else log.error("RENDER: [maps.json] " + err);
    }
}

void PictureLibrary::read_table(const Json& j, const std::string& file, Log& log) {
    if (!j.is_object()) {
        log.error("RENDER: [" + file + "] must be an object of pictures");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        Picture p;
        std::string why;
        if (!read_picture(it.value(), p, why)) {
            log.error("RENDER: [" + file + "] picture '" + it.key() + "': " + why + "; left out");
            // Skipping before the assignment means a bad entry also leaves a picture already
            // stored under that name in place.
            continue;
        }
        pictures_[it.key()] = std::move(p);
    }
}

namespace {

float distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float ll = glm::dot(ab, ab);
    // Clamping keeps the nearest point between the ends: for a segment from (0, 0) to (1, 0) and p
    // at (2, 0), t is cut from 2 to 1 and the distance is 1. Two equal ends give an ll of 0, and
    // the test avoids dividing by it.
    const float t = ll > 0 ? std::clamp(glm::dot(p - a, ab) / ll, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

bool covers(const PictureShape& s, Vec2 at) {
    using Kind = PictureShape::Kind;
    switch (s.kind) {
    case Kind::rect:
        return s.points.size() == 2 && at.x >= std::min(s.points[0].x, s.points[1].x) &&
               at.x <= std::max(s.points[0].x, s.points[1].x) && at.y >= std::min(s.points[0].y, s.points[1].y) &&
               at.y <= std::max(s.points[0].y, s.points[1].y);
    case Kind::circle: return !s.points.empty() && glm::length(at - s.points[0]) <= s.radius;
    case Kind::ring:
        // The radius runs along the middle of the stroke: r 0.36 with width 0.05 covers distances
        // from 0.335 to 0.385.
        return !s.points.empty() && std::abs(glm::length(at - s.points[0]) - s.radius) <= s.width / 2;
    case Kind::line:
        for (std::size_t i = 1; i < s.points.size(); ++i)
            if (distance_to_segment(at, s.points[i - 1], s.points[i]) <= s.width / 2) return true;
        return false;
    case Kind::poly: {
        // Convex: inside when on the same side of every edge.
        int sign = 0;
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            const Vec2 a = s.points[i], b = s.points[(i + 1) % s.points.size()];
            // The cross product's sign tells on which side of the edge the point lies. Zero means
            // on the edge's line and decides nothing, so border points count as inside, and the
            // corners may run either way round.
            const float c = (b.x - a.x) * (at.y - a.y) - (b.y - a.y) * (at.x - a.x);
            const int sc = c > 0 ? 1 : (c < 0 ? -1 : 0);
            if (sc != 0 && sign != 0 && sc != sign) return false;
            if (sc != 0) sign = sc;
        }
        return s.points.size() >= 3;
    }
    case Kind::text: return false;
    }
    return false;
}

}  // namespace

std::optional<Color> color_at(const Picture& p, Vec2 at) {
    // Later shapes are drawn over earlier ones.
    for (auto it = p.shapes.rbegin(); it != p.shapes.rend(); ++it)
        if (covers(*it, at)) return it->color;
    return std::nullopt;
}

// The map's transparent comparison takes the string_view without building a string. The pointer
// holds until the next load.
const Picture* PictureLibrary::find(std::string_view name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

std::filesystem::path picture_file(const ContentLibrary& content, std::string_view name) {
    // The order matters: with both files present the .jpg wins.
    for (const char* ext : {".jpg", ".png"}) {
        const std::string relative = "pictures/" + std::string(name) + ext;
        if (!ContentLibrary::safe_name(relative)) return {};
        std::error_code ec;
        std::filesystem::path p = content.root() / relative;
        // The error_code overload reports a failed lookup as false instead of throwing.
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

}  // namespace rm
