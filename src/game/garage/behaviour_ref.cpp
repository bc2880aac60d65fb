/*
 * Reads a behaviour reference in two lookups: the load context resolves the object path, then the
 * object's components are searched by registered type name. A failure at either step is reported
 * through the load context with the name that was not found.
 */
#include "game/garage/behaviour_ref.h"

#include "engine/scene/type_registry.h"

namespace rm {

bool FieldCodec<game::BehaviourRef>::read(const Json& j, game::BehaviourRef& out, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("object") || !j.contains("component") || !j["object"].is_string() ||
        !j["component"].is_string())
        return ctx.fail("expected { \"object\": PATH, \"component\": TYPE }");
    const std::string path = j["object"].get<std::string>();
    SceneObject* o = ctx.resolve(path);
    if (!o) return ctx.fail("no object at path '" + path + "'");
    const std::string type = j["component"].get<std::string>();
    for (auto& c : o->components())
        if (c->type() && c->type()->name == type) {
            // out is written only once a match is found, so a failed read leaves it as it was.
            out.ref = Ref<Component>(c.get());
            return true;
        }
    return ctx.fail("object '" + o->path() + "' has no component '" + type + "'");
}

}  // namespace rm
