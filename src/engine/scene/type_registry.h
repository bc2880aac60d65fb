#pragma once
// The type registry. Every component type declares, in a static describe() next to its class, its
// configured fields and its public operations:
//
//   static void describe(TypeBuilder<ItemManager>& t) {
//       t.field("items", &ItemManager::items);
//       t.field("saveCoinsAs", &ItemManager::saveCoinsAs);
//       t.op("right", &ItemManager::right);
//   }
//
// The scene loader fills fields from JSON through it; buttons and event lists call operations
// through it, resolved once when the scene loads. Records (plain configured structs such as a
// catalogue entry) declare describe(TypeBuilder<T>&) the same way and can be fields themselves.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/scene/field_codec.h"

namespace rm {

struct FieldInfo {
    std::string name;
    // Reads JSON into the field of the object at BASE; false with ctx.error set on bad data.
    std::function<bool(void* base, const Json&, LoadContext&)> read;
    bool required = false;  // must be present in the scene (references are, unless optional)
};

struct OpInfo {
    std::string name;
    ActionArg::Kind arg = ActionArg::Kind::none;
    std::function<void(Component&, const ActionArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;  // empty for records
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    bool has_frame_step = false;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

// A number argument for an operation that takes a whole number: cut towards zero, held to the
// int range (a scene may give 1e12, a slider an infinity), NaN as 0. A plain cast of those is
// undefined.
inline int whole_number_arg(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A configured field. References are required unless optional() follows.
    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.required = FieldCodec<M>::is_reference;
        f.read = [member](void* base, const Json& j, LoadContext& ctx) {
            return FieldCodec<M>::read(j, static_cast<T*>(base)->*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // The last field may be left out of the scene (it then keeps its default or stays empty).
    TypeBuilder& optional() {
        if (!info_.fields.empty()) info_.fields.back().required = false;
        return *this;
    }
    // The last field must be present.
    TypeBuilder& required() {
        if (!info_.fields.empty()) info_.fields.back().required = true;
        return *this;
    }

    TypeBuilder& op(std::string name, void (T::*fn)()) {
        add_op(std::move(name), ActionArg::Kind::none,
               [fn](Component& c, const ActionArg&) { (static_cast<T&>(c).*fn)(); });
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)(bool)) {
        add_op(std::move(name), ActionArg::Kind::boolean,
               [fn](Component& c, const ActionArg& a) { (static_cast<T&>(c).*fn)(a.b); });
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)(float)) {
        add_op(std::move(name), ActionArg::Kind::number,
               [fn](Component& c, const ActionArg& a) { (static_cast<T&>(c).*fn)(a.f); });
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)(int)) {
        add_op(std::move(name), ActionArg::Kind::number,
               [fn](Component& c, const ActionArg& a) { (static_cast<T&>(c).*fn)(whole_number_arg(a.f)); });
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)(std::string)) {
        add_op(std::move(name), ActionArg::Kind::text,
               [fn](Component& c, const ActionArg& a) { (static_cast<T&>(c).*fn)(a.s); });
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
        add_op(std::move(name), ActionArg::Kind::text,
               [fn](Component& c, const ActionArg& a) { (static_cast<T&>(c).*fn)(a.s); });
        return *this;
    }

private:
    void add_op(std::string name, ActionArg::Kind kind, std::function<void(Component&, const ActionArg&)> call) {
        info_.ops.push_back({std::move(name), kind, std::move(call)});
    }
    TypeInfo& info_;
};

class TypeRegistry {
public:
    // Registers component type T under NAME (the name scene files use).
    template <class T>
    void add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->make = [] { return std::make_unique<T>(); };
        // A type whose frame step is Component's own has none, and costs nothing per frame.
        info->has_frame_step = !std::is_same_v<decltype(&T::on_frame), void (Component::*)()>;
        TypeBuilder<T> b(*info);
        T::describe(b);
        by_type_[info->type] = info.get();
        by_name_[info->name] = std::move(info);
    }
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name_;
    std::map<std::type_index, const TypeInfo*> by_type_;
};

// Field descriptions of a record type, made once.
template <class T>
const TypeInfo& record_info() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.type = typeid(T);
        TypeBuilder<T> b(i);
        T::describe(b);
        return i;
    }();
    return info;
}

}  // namespace rm
