/*
 * Turns a stream of key, mouse and finger events into state that can be queried for one frame.
 * Held flags last until the matching release, while the down, up, pressed, released and moved
 * marks, typed text and axis values last until the next begin_frame. The mouse is the first
 * pointer and is never removed; fingers are appended behind it and dropped in the frame after they
 * lift.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace rm {

void Input::begin_frame() {
    for (auto& [name, k] : keys_) {
        k.down = false;
        k.up = false;
    }
    // Fingers that lifted are gone; the mouse stays, wherever it is.
    pointers_.erase(std::remove_if(pointers_.begin() + 1, pointers_.end(), [](const PointerState& p) { return !p.held; }),
                    pointers_.end());
    for (PointerState& p : pointers_) {
        p.pressed = false;
        p.released = false;
        p.moved = false;
    }
    typed_.clear();
    // The entries stay and read 0, the same as an axis that was never set.
    for (auto& [name, v] : axes_) v = 0;
}

// Only a key that was not held gets the down mark, so repeated calls make no new press. A press
// and release within one frame leave both marks set with held false.
void Input::key_down(std::string_view name) {
    auto it = keys_.find(name);
    if (it == keys_.end()) it = keys_.emplace(std::string(name), KeyState{}).first;
    if (!it->second.held) it->second.down = true;
    it->second.held = true;
    last_ = Last::keys_or_mouse;
}

void Input::key_up(std::string_view name) {
    auto it = keys_.find(name);
    if (it == keys_.end() || !it->second.held) return;
    it->second.held = false;
    it->second.up = true;
}

namespace {
void go_to(PointerState& p, Vec2 px) {
    if (p.position_px != px) p.moved = true;
    p.position_px = px;
}
// Moves first, so that a second down of a held pointer still updates its position without counting
// as a press.
void go_down(PointerState& p, Vec2 px) {
    go_to(p, px);
    if (!p.held) p.pressed = p.moved = true;
    p.held = true;
}
void go_up(PointerState& p, Vec2 px) {
    go_to(p, px);
    if (p.held) p.released = p.moved = true;
    p.held = false;
}
}  // namespace

void Input::pointer_move(Vec2 px) { go_to(pointers_.front(), px); }

void Input::pointer_down(Vec2 px) {
    go_down(pointers_.front(), px);
    last_ = Last::keys_or_mouse;
}

void Input::pointer_up(Vec2 px) { go_up(pointers_.front(), px); }

// Searches from the newest pointer back and stops short of the mouse. The result is good only
// until pointers_ is next changed in size.
PointerState* Input::finger(std::int64_t finger) {
    // The one that is down: a finger that lifted this frame may already be down again as a new
    // pointer, later in the list.
    for (auto it = pointers_.rbegin(); it != pointers_.rend() - 1; ++it)
        if (it->id.id == finger && it->held) return &*it;
    return nullptr;
}

void Input::finger_down(std::int64_t id, Vec2 px) {
    last_ = Last::touch;
    PointerState* p = finger(id);
    if (!p) {
        PointerState fresh;
        fresh.id = PointerId{true, id};
        fresh.position_px = px;
        pointers_.push_back(fresh);
        p = &pointers_.back();
    }
    go_down(*p, px);
}

void Input::finger_move(std::int64_t id, Vec2 px) {
    if (PointerState* p = finger(id)) go_to(*p, px);
}

void Input::finger_up(std::int64_t id, Vec2 px) {
    if (PointerState* p = finger(id)) go_up(*p, px);
}

// Fingers lift where they last were and stay listed as released until the next begin_frame.
void Input::fingers_lost() {
    for (auto it = pointers_.begin() + 1; it != pointers_.end(); ++it) go_up(*it, it->position_px);
}

int Input::fingers_held() const {
    return static_cast<int>(std::count_if(pointers_.begin() + 1, pointers_.end(), [](const PointerState& p) { return p.held; }));
}

bool Input::key_held(std::string_view name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.held;
}
bool Input::key_went_down(std::string_view name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.down;
}
bool Input::key_went_up(std::string_view name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.up;
}
// The views point at the map's own keys, which do not move when it grows.
std::vector<std::string_view> Input::keys_went_down() const {
    std::vector<std::string_view> out;
    for (const auto& [name, k] : keys_)
        if (k.down) out.push_back(name);
    return out;
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

}  // namespace rm
