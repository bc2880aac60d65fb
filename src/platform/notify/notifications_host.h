#pragma once
// Where the World's local-notification plug-in lives: a persistent object "LocalNotifications"
// made the first time anything asks for the plug-in (the reminder component does when it is
// created, so at start-up in the hub). Making it reads the pending list from the data folder and
// delivers what fell due while the game was closed; after that it delivers due notifications every
// frame.
#include <memory>

#include "engine/core/component.h"
#include "platform/notify/local_notifications.h"

namespace rm {
class World;
}

namespace rm::platform::notify {

class NotificationsHost : public Component {
public:
    std::unique_ptr<LocalNotifications> plugin;
    void on_frame() override;
};

// Stand-ins for tests and scenario files; what is left empty gets the real thing.
struct NotificationSetup {
    std::shared_ptr<NotificationClock> clock;
    std::shared_ptr<NotificationSink> sink;
};

// The World's plug-in, made on first use with SETUP (ignored when it exists already). It keeps its
// list in "notifications.json" beside the settings store.
LocalNotifications& local_notifications(World& world, const NotificationSetup& setup = {});
LocalNotifications* find_local_notifications(const World& world);

}  // namespace rm::platform::notify
