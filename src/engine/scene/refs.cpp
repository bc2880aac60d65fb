#include "engine/scene/refs.h"

#include <string>

#include "engine/scene/type_registry.h"

namespace rm {

void ActionList::invoke(World& world, const ActionArg& event_value) const {
    if (running_ >= kMaxDepth) {
        const Action& first = actions.front();  // running, so not empty
        world.log().error("UI: actions set each other off in a loop (through '" + first.op->name + "'); stopped at depth " +
                          std::to_string(kMaxDepth));
        return;
    }
    struct Depth {
        int& n;
        explicit Depth(int& d) : n(++d) {}
        ~Depth() { --n; }
    } depth(running_);
    // Copy: an action may change the list's owner (a scene load never happens mid-frame, but a
    // handler may destroy the owner, which only takes effect at the end of the frame).
    for (const Action& a : actions) {
        if (!world.alive(a.target) || a.component->destroyed()) continue;
        if (a.has_fixed_arg || a.op->arg == ActionArg::Kind::none) {
            a.op->call(*a.component, a.fixed);
            continue;
        }
        ActionArg v = event_value;
        if (v.kind != a.op->arg) {
            // The event carries another kind of value than the operation takes: convert what can be.
            if (a.op->arg == ActionArg::Kind::number && v.kind == ActionArg::Kind::boolean) v = ActionArg::of(v.b ? 1.0f : 0.0f);
            else if (a.op->arg == ActionArg::Kind::boolean && v.kind == ActionArg::Kind::number) v = ActionArg::of(v.f != 0.0f);
            else {
                world.log().warning("UI: action '" + a.op->name + "' expects an argument this event does not give; skipped");
                continue;
            }
        }
        a.op->call(*a.component, v);
    }
}

}  // namespace rm
