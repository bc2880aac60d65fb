#pragma once
// Where the World's ad client lives: a persistent object "AdNetwork" made the first time anything
// asks for the client, so the one shared rewarded-video object lasts the whole run and the client
// (with its thread) ends with the World.
#include <memory>

#include "engine/core/component.h"

namespace rm {
class World;
}

namespace rm::platform::ads {

class AdClient;

class AdClientHost : public Component {
public:
    std::shared_ptr<AdClient> client;
    // Raises the events the network thread delivered, in every scene, so that an ad shown on the
    // way out of a scene still closes where no ad service is.
    void on_frame() override;
    void on_destroy() override;
};

// The World's ad client, made on first use.
AdClient& ad_client(World& world);
// The ad client if one was made and still lives, else nullptr.
AdClient* find_ad_client(const World& world);

}  // namespace rm::platform::ads
