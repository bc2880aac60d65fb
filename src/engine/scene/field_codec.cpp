/*
 * Turns parsed JSON into field values: number lists, colours, references, action lists and whole
 * described records. A reader that meets bad data returns false with the reason in ctx.error, and
 * read_record() puts the field's name in front as the failure passes up. Paths go through
 * ctx.resolve(), so the objects they name must exist before fields are read. Output counts only
 * when true is returned, since a failed read may have filled part of it.
 */
#include "engine/scene/field_codec.h"

#include <algorithm>

#include "engine/scene/type_registry.h"

namespace rm {

bool read_floats(const Json& j, float* out, std::size_t n, LoadContext& ctx) {
    // The length must match exactly, and the caller must provide room for n floats at out.
    if (!j.is_array() || j.size() != n) return ctx.fail("expected a list of " + std::to_string(n) + " numbers");
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return ctx.fail("expected a list of " + std::to_string(n) + " numbers");
        out[i] = j[i].get<float>();
    }
    return true;
}

bool FieldCodec<Color>::read(const Json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return ctx.fail("expected a colour like \"#ff8800\"");
        // Alpha starts at 1, so "#rrggbb" and a list of three numbers give an opaque colour.
        float v[4] = {1, 1, 1, 1};
        // Seven characters give three passes and nine give four. "#ff8800" becomes 255/255 = 1,
        // 136/255 = about 0.53, and 0.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = hex(s[1 + i * 2]), lo = hex(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return ctx.fail("expected a colour like \"#ff8800\"");
            v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    // The size test keeps read_floats() within the four slots of v. Numbers in a list are taken as
    // written, not clamped to 0..1.
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        if (!read_floats(j, v, j.size(), ctx)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    return ctx.fail("expected a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\"");
}

bool FieldCodec<ObjectRef>::read(const Json& j, ObjectRef& out, LoadContext& ctx) {
    if (!j.is_string()) return ctx.fail("expected an object path (text)");
    const std::string path = j.get<std::string>();
    SceneObject* o = ctx.resolve(path);
    // A path that finds nothing is an error, not an empty reference; an empty one is written as
    // null, which read_record() and the list codec skip before calling here.
    if (!o) return ctx.fail("no object at path '" + path + "'");
    out = ObjectRef(o);
    return true;
}

bool FieldCodec<TemplateRef>::read(const Json& j, TemplateRef& out, LoadContext& ctx) {
    if (!j.is_string()) return ctx.fail("expected a template name (text)");
    const std::string name = j.get<std::string>();
    // Only the name is stored. The template is not parsed here, so a malformed one is not noticed
    // by this check.
    if (!ctx.template_exists(name)) return ctx.fail("no template named '" + name + "'");
    out.name = name;
    return true;
}

bool FieldCodec<ActionList>::read(const Json& j, ActionList& out, LoadContext& ctx) {
    if (!j.is_array()) return ctx.fail("expected a list of actions");
    out.actions.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& a = j[i];
        const std::string at = "action " + std::to_string(i) + ": ";
        if (!a.is_object() || !a.contains("target") || !a.contains("component") || !a.contains("op") ||
            !a["target"].is_string() || !a["component"].is_string() || !a["op"].is_string())
            return ctx.fail(at + "needs text \"target\", \"component\" and \"op\"");
        SceneObject* target = ctx.resolve(a["target"].get<std::string>());
        if (!target) return ctx.fail(at + "no object at path '" + a["target"].get<std::string>() + "'");
        const std::string type = a["component"].get<std::string>();
        Component* comp = nullptr;
        // The first component whose registered type name matches is taken; a second one of the
        // same type on that object cannot be reached from an action.
        for (auto& c : target->components())
            if (c->type() && c->type()->name == type) {
                comp = c.get();
                break;
            }
        if (!comp) return ctx.fail(at + "object '" + target->path() + "' has no component '" + type + "'");
        const std::string opname = a["op"].get<std::string>();
        const OpInfo* op = comp->type()->op(opname);
        if (!op) return ctx.fail(at + "component '" + type + "' has no operation '" + opname + "'");
        Action act;
        act.target = target->id();
        act.component = comp;
        act.op = op;
        // A null "arg" still counts as present, and each kind below refuses it. To give no fixed
        // argument, leave the key out.
        if (a.contains("arg")) {
            const Json& v = a["arg"];
            act.has_fixed_arg = true;
            // The operation's declared kind decides what is accepted, and nothing is converted
            // between kinds: 1 is refused where true or false is wanted. A whole number does pass
            // as a number.
            switch (op->arg) {
                case ActionArg::Kind::none:
                    return ctx.fail(at + "operation '" + opname + "' takes no argument");
                case ActionArg::Kind::boolean:
                    if (!v.is_boolean()) return ctx.fail(at + "operation '" + opname + "' takes true or false");
                    act.fixed = ActionArg::of(v.get<bool>());
                    break;
                case ActionArg::Kind::number:
                    if (!v.is_number()) return ctx.fail(at + "operation '" + opname + "' takes a number");
                    act.fixed = ActionArg::of(v.get<float>());
                    break;
                case ActionArg::Kind::text:
                    if (!v.is_string()) return ctx.fail(at + "operation '" + opname + "' takes a text");
                    act.fixed = ActionArg::of(v.get<std::string>());
                    break;
            }
        }
        out.actions.push_back(std::move(act));
    }
    return true;
}

bool read_record(const TypeInfo& info, void* base, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an object of fields");
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Skipped before the lookup, so a field that was itself named "comment" could not be set
        // from a file.
        if (it.key() == "comment") continue;
        const FieldInfo* f = info.field(it.key());
        // An unknown key is an error, so a misspelt field name does not silently leave the default
        // in place.
        if (!f) return ctx.fail("unknown field '" + it.key() + "'");
        if (it.value().is_null()) {
            if (f->required) return ctx.fail("field '" + f->name + "': missing required reference");
            // For an optional field, null leaves whatever value the record already holds.
            continue;
        }
        if (!f->read(base, it.value(), ctx)) {
            // Prefixes build up from the inside out: a bad number in field 'b' of a record held in
            // field 'a' reads "field 'a': field 'b': expected a number".
            ctx.error = "field '" + f->name + "': " + ctx.error;
            return false;
        }
    }
    // The loop above sees only keys that are in the file, so absent required fields need this
    // second pass. A required field set to null has already been refused, so testing for the key
    // is enough.
    for (const FieldInfo& f : info.fields)
        if (f.required && !j.contains(f.name)) return ctx.fail("field '" + f.name + "': missing required reference");
    return true;
}

}  // namespace rm
