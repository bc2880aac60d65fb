/*
 * Adds five types, the ad service and the return reminder among them, to the type registry, each
 * under a string equal to its class name.
 */
#include "game/ads/ads_types.h"

#include "engine/scene/type_registry.h"
#include "game/ads/notify.h"
#include "game/ads/tolp_google_admob.h"
#include "game/ads/tolp_request_ads.h"

namespace rm::game {

void register_ads_types(TypeRegistry& types) {
    types.add<Tolp_GoogleAdmob>("Tolp_GoogleAdmob");
    types.add<Tolp_RequestADS>("Tolp_RequestADS");
    types.add<Tolp_Button_Gecis>("Tolp_Button_Gecis");
    types.add<Tolp_Button_Rewarded>("Tolp_Button_Rewarded");
    types.add<Notify>("Notify");
}

}  // namespace rm::game
