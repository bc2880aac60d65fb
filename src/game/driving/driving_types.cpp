/*
 * Joins the driving code to the engine through two separate entry points: one hands component
 * types to a type registry under their names, the other gives a scenario runner the commands for
 * driving, ghosts and drift scoring. Neither keeps any state, and neither needs the other to have
 * run.
 */
#include "game/driving/driving_types.h"

#include "engine/scene/type_registry.h"
#include "game/driving/car_effects.h"
#include "game/driving/checkpoint_run.h"
#include "game/driving/coins.h"
#include "game/driving/damage.h"
#include "game/driving/drift.h"
#include "game/driving/drift_score.h"
#include "game/driving/ghost.h"
#include "game/driving/kapat.h"
#include "game/driving/replay.h"
#include "game/driving/driving_scenario.h"
#include "game/driving/scene_links.h"
#include "game/driving/scene_utilities.h"
#include "game/menus/credits.h"
#include "game/menus/pause.h"

namespace rm::game {

// The string is the name given to the registry, separate from the C++ class name, so a class can
// be renamed without changing it. A new driving component needs its own line here to be registered
// by this call.
void register_driving_types(TypeRegistry& types) {
    types.add<AddCoins>("AddCoins");
    types.add<CoinSpawnSystem>("CoinSpawnSystem");
    types.add<sayac>("sayac");
    types.add<CheckPoint>("CheckPoint");
    types.add<fin>("fin");
    types.add<checkPointDil>("checkPointDil");
    types.add<Damage>("Damage");
    types.add<driftTrigget>("driftTrigget");
    types.add<pointText>("pointText");
    types.add<DriftScore>("DriftScore");
    types.add<durdur>("durdur");
    types.add<kapat>("kapat");
    types.add<miniMap>("miniMap");
    types.add<gizle>("gizle");
    types.add<baslaArac>("baslaArac");
    types.add<red>("red");
    types.add<DsableRigidBody>("DsableRigidBody");
    types.add<SimpleMove>("SimpleMove");
    types.add<UvScroll>("UvScroll");
    types.add<PlayerCarLink>("PlayerCarLink");
    types.add<KeyShortcut>("KeyShortcut");
    types.add<ObjectSwitch>("ObjectSwitch");
    types.add<MapMarker>("MapMarker");
    types.add<GhostRun>("GhostRun");
    types.add<Replay>("Replay");
    types.add<MapMarks>("MapMarks");
    types.add<Spin>("Spin");
    types.add<CarEffects>("CarEffects");
    // The pause panel and the wreck panel live with the menus but only ever in driving scenes.
    types.add<Pause>("Pause");
    types.add<credits>("credits");
}

// One call adds all three sets; driving_scenario.h describes their commands.
void add_driving_scenario_commands(ScenarioRunner& runner) {
    add_driving_checks(runner);
    add_ghost_checks(runner);
    add_drift_checks(runner);
}

}  // namespace rm::game
