#pragma once
// A configured reference to one behaviour (a component that can be switched on and off) of an
// object, as a car template lists the parts of itself that must rest in the garage:
//   "scripts": [ { "object": "Controller", "component": "CarController" }, null ]
// The object path resolves like any other reference of the file; "component" is the registered
// type name, and the first component of that type on the object is taken. null is an empty slot.
#include "engine/scene/field_codec.h"
#include "engine/scene/refs.h"

namespace rm::game {

struct BehaviourRef {
    Ref<Component> ref;
    Component* get() const { return ref.get(); }
};

}  // namespace rm::game

namespace rm {

template <>
struct FieldCodec<game::BehaviourRef> {
    static constexpr bool is_reference = true;
    static bool read(const Json& j, game::BehaviourRef& out, LoadContext& ctx);
};

}  // namespace rm
