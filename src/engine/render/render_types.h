#pragma once
namespace rm {
class TypeRegistry;
// Registers the drawing components: Camera, Light, Environment, ParticleSystem.
void register_render_types(TypeRegistry& types);
}  // namespace rm
