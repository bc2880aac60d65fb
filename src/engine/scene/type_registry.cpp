/*
 * Finds component types by name or C++ type, and their fields and operations by name; nullptr when
 * unknown.
 */
#include "engine/scene/type_registry.h"

namespace rm {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    // On duplicate names the first declared wins.
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    // std::less<> lets a string_view search without building a string.
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    // Borrowed pointer: by_name_ owns the TypeInfo.
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    // Map order, so the names come out sorted.
    for (const auto& [n, i] : by_name_) out.push_back(n);
    return out;
}

}  // namespace rm
