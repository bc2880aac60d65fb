/*
 * Ties one ad client to a World through a component on a scene object. Lookups search the World
 * for that component, and the first request builds the object, the client and the scene-load hook.
 */
#include "platform/ads/ad_client_host.h"

#include "engine/core/world.h"
#include "platform/ads/ad_client.h"

namespace rm::platform::ads {

void AdClientHost::on_frame() {
    if (client) client->deliver_events();
}

void AdClientHost::on_destroy() { client.reset(); }

AdClient* find_ad_client(const World& world) {
    auto* host = world.find_first<AdClientHost>(true);
    return host ? host->client.get() : nullptr;
}

AdClient& ad_client(World& world) {
    if (AdClient* c = find_ad_client(world)) return *c;
    SceneObject& o = world.create_object("AdNetwork");
    auto& host = o.add_component<AdClientHost>();
    host.client = AdClient::make(world);
    world.attach(o);
    world.mark_persistent(o);
    // Weak, so the stored callback does not keep the client alive after on_destroy() lets go of
    // it.
    std::weak_ptr<AdClient> weak = host.client;
    world.on_scene_loaded(o, [weak](const SceneInfo&) {
        if (auto c = weak.lock()) c->raise_test_ads();
    });
    return *host.client;
}

}  // namespace rm::platform::ads
