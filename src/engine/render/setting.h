#pragma once
// A configured value that may be left out of the scene, so that a preset (an environment's
// condition, a particle system's kind) can fill it in while what the scene does say wins.
#include "engine/scene/field_codec.h"

namespace rm {

template <class T>
struct Setting {
    T value{};
    bool given = false;  // the scene (or code) set it
    // The scene's value, else FALLBACK.
    const T& or_else(const T& fallback) const { return given ? value : fallback; }
    void set(const T& v) {
        value = v;
        given = true;
    }
};

template <class T>
struct FieldCodec<Setting<T>> {
    static constexpr bool is_reference = false;
    static bool read(const Json& j, Setting<T>& out, LoadContext& ctx) {
        if (!FieldCodec<T>::read(j, out.value, ctx)) return false;
        out.given = true;
        return true;
    }
};

}  // namespace rm
