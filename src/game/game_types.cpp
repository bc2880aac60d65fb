#include "game/game_types.h"

#include "game/shell/shell_types.h"
#include "platform/platform_types.h"

namespace rm::game {

void register_game_types(TypeRegistry& types) {
    platform::register_platform_types(types);
    register_shell_types(types);
}

}  // namespace rm::game
