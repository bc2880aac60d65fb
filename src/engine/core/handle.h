#pragma once
// Generation-checked handles: a handle names a slot and the generation the slot had when the handle
// was taken, so a destroyed object is noticed instead of followed.
#include <cstdint>
#include <functional>

namespace rm {

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    explicit operator bool() const { return generation != 0; }
    bool operator==(const ObjectId&) const = default;
};

}  // namespace rm

template <>
struct std::hash<rm::ObjectId> {
    std::size_t operator()(const rm::ObjectId& id) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t(id.index) << 32) | id.generation);
    }
};
