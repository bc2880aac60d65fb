#include "engine/input/input.h"

namespace rm {

void Input::begin_frame() {
    for (auto& [name, k] : keys_) {
        k.down = false;
        k.up = false;
    }
    pointer_.pressed = false;
    pointer_.released = false;
    typed_.clear();
    for (auto& [name, v] : axes_) v = 0;
}

void Input::key_down(std::string_view name) {
    auto it = keys_.find(name);
    if (it == keys_.end()) it = keys_.emplace(std::string(name), KeyState{}).first;
    if (!it->second.held) it->second.down = true;
    it->second.held = true;
}

void Input::key_up(std::string_view name) {
    auto it = keys_.find(name);
    if (it == keys_.end() || !it->second.held) return;
    it->second.held = false;
    it->second.up = true;
}

void Input::pointer_move(Vec2 px) { pointer_.position_px = px; }

void Input::pointer_down(Vec2 px) {
    pointer_.position_px = px;
    if (!pointer_.held) pointer_.pressed = true;
    pointer_.held = true;
}

void Input::pointer_up(Vec2 px) {
    pointer_.position_px = px;
    if (pointer_.held) pointer_.released = true;
    pointer_.held = false;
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
