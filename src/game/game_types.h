#pragma once
namespace rm {
class TypeRegistry;
namespace game {
// Registers every component of the game, subsystem by subsystem.
void register_game_types(TypeRegistry& types);
}  // namespace game
}  // namespace rm
