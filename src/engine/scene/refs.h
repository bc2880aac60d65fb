#pragma once
// References that scene files configure: to objects, to components, to templates, and the action
// lists that buttons, sliders, text fields and event lists call. Object and component references are
// handles: once the target is destroyed, get() answers nullptr instead of a dangling pointer.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace rm {

struct OpInfo;

struct ObjectRef {
    ObjectId id;
    World* world = nullptr;

    ObjectRef() = default;
    explicit ObjectRef(SceneObject* o) : id(o ? o->id() : ObjectId{}), world(o ? &o->world() : nullptr) {}
    SceneObject* get() const { return world ? world->get(id) : nullptr; }
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Configured at all (the target may be gone since).
    bool set() const { return static_cast<bool>(id); }
};

template <class T>
struct Ref {
    ObjectId id;
    World* world = nullptr;
    T* ptr = nullptr;

    Ref() = default;
    explicit Ref(T* c) : id(c ? c->object().id() : ObjectId{}), world(c ? &c->world() : nullptr), ptr(c) {}
    T* get() const { return world && world->alive(id) ? ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool set() const { return static_cast<bool>(id); }
};

// A template by name (content/templates/NAME.json); checked to exist when the scene loads.
struct TemplateRef {
    std::string name;
    bool set() const { return !name.empty(); }
};

// The value an action list passes to its operations, when the event has one.
struct ActionArg {
    enum class Kind { none, boolean, number, text } kind = Kind::none;
    bool b = false;
    float f = 0;
    std::string s;
    static ActionArg none() { return {}; }
    static ActionArg of(bool v) { ActionArg a; a.kind = Kind::boolean; a.b = v; return a; }
    static ActionArg of(float v) { ActionArg a; a.kind = Kind::number; a.f = v; return a; }
    static ActionArg of(std::string v) { ActionArg a; a.kind = Kind::text; a.s = std::move(v); return a; }
};

// One bound call: an operation of a component on a target object, resolved once at load.
struct Action {
    ObjectId target;
    Component* component = nullptr;  // valid while target is alive
    const OpInfo* op = nullptr;
    bool has_fixed_arg = false;      // the scene gave the argument; otherwise the event's value goes
    ActionArg fixed;
};

struct ActionList {
    std::vector<Action> actions;
    // Calls each action in order; an action whose target is gone is skipped. Actions that set this
    // list off again (a button that clicks itself, two that click each other) stop, with a log
    // line, once the list runs inside itself kMaxDepth deep, instead of recursing without end.
    void invoke(World& world, const ActionArg& event_value = ActionArg::none()) const;
    bool empty() const { return actions.empty(); }

    static constexpr int kMaxDepth = 16;

private:
    mutable int running_ = 0;  // how deep this list is inside its own invoke
};

}  // namespace rm
