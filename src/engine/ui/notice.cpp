/*
 * Shows a short text on a band for a set time, using one persistent object per world that is built
 * on first use, reused by later calls and brought to the front again after a scene loads.
 */
#include "engine/ui/notice.h"

#include "engine/core/world.h"
#include "engine/ui/widgets.h"

namespace rm {

void Notice::show(std::string text, float seconds) {
    label_->set_text(std::move(text));
    // There is no queue: a second call replaces the text and restarts the time. Shown at 10 s for
    // 3 s, the band goes on the first frame at or after 13 s.
    hide_at_s_ = world().time().real_s + seconds;
    band_->set_shown(true);
    // A scene loaded since the last notice came after it: in front again.
    world().bring_to_front(object());
}

bool Notice::showing() const { return band_->shown_self(); }

const std::string& Notice::text() const { return label_->text; }

void Notice::on_frame() {
    if (band_->shown_self() && world().time().real_s >= hide_at_s_) band_->set_shown(false);
}

Notice& notice_of(World& world) {
    // A root already marked for destruction is passed over, so a fresh notice is built instead.
    for (SceneObject* root : world.roots())
        if (root->persistent() && !root->destroy_pending() && root->name() == Notice::kObjectName)
            if (auto* notice = root->get_component<Notice>()) return *notice;

    SceneObject& root = world.create_object(Notice::kObjectName);
    root.add_component<UiScaler>();
    auto& whole = root.add_component<RectLayout>();
    whole.anchor_min = {0, 0};
    whole.anchor_max = {1, 1};
    whole.size = {0, 0};

    SceneObject& band = world.create_object("Band");
    band.set_parent(&root, false);
    auto& place = band.add_component<RectLayout>();
    place.anchor_min = place.anchor_max = place.pivot = {0.5f, 0.0f};
    place.position = {0, 24};
    place.size = {1700, 120};  // two lines of text
    auto& back = band.add_component<Image>();
    back.color = {0.08f, 0.09f, 0.12f, 0.92f};
    back.blocks_pointer = false;

    SceneObject& text = world.create_object("Text");
    text.set_parent(&band, false);
    auto& fill = text.add_component<RectLayout>();
    fill.anchor_min = {0, 0};
    fill.anchor_max = {1, 1};
    // Added to the band's own size, since the anchors span it: 1700 - 40 leaves 1660 for the text.
    fill.size = {-40, 0};
    auto& label = text.add_component<Label>();
    label.font_size = 36;
    label.color = {1.0f, 0.86f, 0.45f, 1.0f};

    auto& notice = root.add_component<Notice>();
    // show() and on_frame() use both pointers unchecked, so they are set before the root is
    // attached.
    notice.band_ = &band;
    notice.label_ = &label;
    band.set_shown(false);
    world.attach(root);
    // The search above accepts persistent roots only; without this mark each call would build
    // another notice.
    world.mark_persistent(root);
    // A scene loaded while a notice is up would be drawn over it.
    world.on_scene_loaded(root, [&world, &root](const SceneInfo&) { world.bring_to_front(root); });
    return notice;
}

void show_notice(World& world, std::string text, float seconds) {
    Notice& notice = notice_of(world);
    // Logged first, because the next line moves the text away.
    world.log().info("NOTICE: " + text);
    notice.show(std::move(text), seconds);
}

}  // namespace rm
