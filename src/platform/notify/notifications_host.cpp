/*
 * Creates the world's LocalNotifications on first request, keeps it on a persistent scene object,
 * and lets that object's frame callback deliver whatever has come due.
 */
#include "platform/notify/notifications_host.h"

#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "platform/notify/desktop_notifier.h"

namespace rm::platform::notify {

void NotificationsHost::on_frame() {
    // Null from add_component() until local_notifications() assigns it, hence the check.
    if (plugin) plugin->deliver_due();
}

LocalNotifications* find_local_notifications(const World& world) {
    auto* host = world.find_first<NotificationsHost>(true);
    return host ? host->plugin.get() : nullptr;
}

LocalNotifications& local_notifications(World& world, const NotificationSetup& setup) {
    if (LocalNotifications* p = find_local_notifications(world)) return *p;
    const auto& store_file = world.store().path();
    // A store without a file gives an empty path, which keeps the pending list in memory only;
    // otherwise saves/settings.json leads to saves/notifications.json.
    const std::filesystem::path file = store_file.empty() ? std::filesystem::path() : store_file.parent_path() / "notifications.json";
    std::shared_ptr<NotificationSink> sink = setup.sink ? setup.sink : std::make_shared<DesktopNotifier>();
    SceneObject& o = world.create_object("LocalNotifications");
    auto& host = o.add_component<NotificationsHost>();
    host.plugin = std::make_unique<LocalNotifications>(world.log(), file, setup.clock, std::move(sink));
    world.attach(o);
    world.mark_persistent(o);
    host.plugin->start();
    return *host.plugin;
}

}  // namespace rm::platform::notify
