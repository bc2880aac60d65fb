#include "game/ads/notify.h"

#include "engine/core/world.h"
#include "platform/notify/notifications_host.h"

namespace rm::game {

namespace notify = platform::notify;

// Making the plug-in here, at start-up, delivers a reminder that fell due while the game was closed.
void Notify::on_create() { notify::local_notifications(world()); }

void Notify::on_app_pause(bool paused) {
    notify::LocalNotifications& plugin = notify::local_notifications(world());
    plugin.cancel_all();
    if (paused) plugin.send_with_app_icon(kDelayS, title, content, Color{1, 0, 0, 1}, notify::SmallIcon::heart);
}

}  // namespace rm::game
