#pragma once
// How a configured field is read from a scene file. Each field type has a FieldCodec; records with a
// describe() are read field by field. A codec that meets bad data returns false and says why in
// ctx; the loader adds the file, object path and field to the message.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/refs.h"

namespace rm {

using Json = nlohmann::json;
struct TypeInfo;

class LoadContext {
public:
    explicit LoadContext(World& w) : world(w) {}
    virtual ~LoadContext() = default;
    World& world;
    std::string error;  // why the last read failed

    // The object a path names, in the scope of the file being read (scene roots, or the root of the
    // template instance); nullptr if none.
    virtual SceneObject* resolve(std::string_view path) = 0;
    virtual bool template_exists(std::string_view name) = 0;
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }
};

template <class T, class = void>
struct has_describe : std::false_type {};
template <class T>
struct has_describe<T, std::void_t<decltype(&T::describe)>> : std::true_type {};

bool read_record(const TypeInfo& info, void* base, const Json& j, LoadContext& ctx);
template <class T>
const TypeInfo& record_info();

template <class T, class Enable = void>
struct FieldCodec {
    static_assert(has_describe<T>::value, "no FieldCodec for this field type: add one or a describe()");
    static constexpr bool is_reference = false;
    static bool read(const Json& j, T& out, LoadContext& ctx) {
        return read_record(record_info<T>(), &out, j, ctx);
    }
};

template <>
struct FieldCodec<bool> {
    static constexpr bool is_reference = false;
    static bool read(const Json& j, bool& out, LoadContext& ctx) {
        if (!j.is_boolean()) return ctx.fail("expected true or false");
        out = j.get<bool>();
        return true;
    }
};

template <>
struct FieldCodec<int> {
    static constexpr bool is_reference = false;
    static bool read(const Json& j, int& out, LoadContext& ctx) {
        if (!j.is_number_integer()) return ctx.fail("expected a whole number");
        const auto v = j.get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) return ctx.fail("number out of range");
        out = static_cast<int>(v);
        return true;
    }
};

template <>
struct FieldCodec<float> {
    static constexpr bool is_reference = false;
    static bool read(const Json& j, float& out, LoadContext& ctx) {
        if (!j.is_number()) return ctx.fail("expected a number");
        out = j.get<float>();
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static constexpr bool is_reference = false;
    static bool read(const Json& j, std::string& out, LoadContext& ctx) {
        if (!j.is_string()) return ctx.fail("expected a text");
        out = j.get<std::string>();
        return true;
    }
};

bool read_floats(const Json& j, float* out, std::size_t n, LoadContext& ctx);

template <>
struct FieldCodec<Vec2> {
    static constexpr bool is_reference = false;
    static bool read(const Json& j, Vec2& out, LoadContext& ctx) { return read_floats(j, &out.x, 2, ctx); }
};
template <>
struct FieldCodec<Vec3> {
    static constexpr bool is_reference = false;
    static bool read(const Json& j, Vec3& out, LoadContext& ctx) { return read_floats(j, &out.x, 3, ctx); }
};
template <>
struct FieldCodec<Color> {
    static constexpr bool is_reference = false;
    // [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
    static bool read(const Json& j, Color& out, LoadContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr bool is_reference = false;
    static bool read(const Json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) return ctx.fail("expected a list");
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // In a list, null is an empty slot.
            if (j[i].is_null() && FieldCodec<T>::is_reference) continue;
            if (!FieldCodec<T>::read(j[i], out[i], ctx)) {
                std::string where = "[";
                where += std::to_string(i);
                where += "]: ";
                ctx.error.insert(0, where);
                return false;
            }
        }
        return true;
    }
};

template <>
struct FieldCodec<ObjectRef> {
    static constexpr bool is_reference = true;
    static bool read(const Json& j, ObjectRef& out, LoadContext& ctx);
};

// A component reference names the object; the first component of kind T on it is taken.
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr bool is_reference = true;
    static bool read(const Json& j, Ref<T>& out, LoadContext& ctx) {
        ObjectRef o;
        if (!FieldCodec<ObjectRef>::read(j, o, ctx)) return false;
        T* c = o->template get_component<T>();
        if (!c) return ctx.fail("object '" + o->path() + "' has no component of the referenced kind");
        out = Ref<T>(c);
        return true;
    }
};

template <>
struct FieldCodec<TemplateRef> {
    static constexpr bool is_reference = true;
    static bool read(const Json& j, TemplateRef& out, LoadContext& ctx);
};

template <>
struct FieldCodec<ActionList> {
    static constexpr bool is_reference = false;
    static bool read(const Json& j, ActionList& out, LoadContext& ctx);
};

}  // namespace rm
