#pragma once
namespace rm {
class TypeRegistry;
// Registers the engine's own component types (widgets, sound sources, renderers, physics, ...).
void register_engine_types(TypeRegistry& types);
}  // namespace rm
