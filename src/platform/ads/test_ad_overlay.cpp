/*
 * Builds test ads out of scene objects and turns taps and the countdown into calls on the ad
 * client. A builder makes a root with its widgets, points the buttons at the component on that
 * root, and attaches the finished tree to the world. The components hold the client weakly and
 * name their ad by number, so a tap that comes after the client is gone has no effect. The
 * countdown runs out in on_frame or is cut short by end_countdown, and both ways lead to the same
 * single report to the client.
 */
#include "platform/ads/test_ad_overlay.h"

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"
#include "platform/ads/ad_client.h"

namespace rm::platform::ads {

namespace {

// The buttons of a test ad call these; bound in code, so they need no entry in the type registry.
template <class T, void (T::*Fn)()>
const OpInfo& op_of(const char* name) {
    // Each method gets its own static, which outlives the buttons that point to it. NAME counts
    // only on the first call for a method. The cast is unchecked, so the component bound with this
    // op must really be a T.
    static const OpInfo op{name, ActionArg::Kind::none, [](Component& c, const ActionArg&) { (static_cast<T&>(c).*Fn)(); }};
    return op;
}

// TARGET must already sit on an object, because the action records that object's id beside the
// component.
void bind_click(Button& button, Component& target, const OpInfo& op) {
    Action a;
    a.target = target.object().id();
    a.component = &target;
    a.op = &op;
    button.on_click.actions.push_back(a);
}

// With a null PARENT the object stays a root, which is how both ads get their top object.
SceneObject& widget(World& world, SceneObject* parent, const std::string& name, const std::string& anchor,
                    Vec2 position, Vec2 size) {
    SceneObject& o = world.create_object(name);
    auto& layout = o.add_component<RectLayout>();
    layout.anchor = anchor;
    layout.position = position;
    layout.size = size;
    if (parent) o.set_parent(parent, false);
    return o;
}

Label& text(World& world, SceneObject& parent, const std::string& s, float font_size) {
    SceneObject& o = widget(world, &parent, "Text", "stretch", {0, 0}, {0, 0});
    auto& label = o.add_component<Label>();
    label.text = s;
    label.font_size = font_size;
    return label;
}

Color hex(unsigned rgb) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1.0f};
}

}  // namespace

// ---- TestAdOverlay -------------------------------------------------------------------------

void TestAdOverlay::on_frame() {
    if (!counts_down || over_) return;
    remaining_s -= world().time().real_frame_s;
    if (remaining_s > 0) {
        show_remaining();
        return;
    }
    end_countdown();
}

void TestAdOverlay::end_countdown() {
    // The over_ test makes the report to the client happen once, whether time ran out or the
    // client ended the countdown. An ad without a countdown reports nothing from here.
    if (!counts_down || over_) return;
    // Set before the text is written, which depends on it, and before the client is called, so
    // that a call back into this method returns at once.
    over_ = true;
    remaining_s = 0;
    show_remaining();
    if (auto c = client.lock()) c->video_watched(ad);
}

void TestAdOverlay::show_remaining() {
    Label* label = countdown.get();
    // An ad that is not a video has no countdown label, yet its builder calls this too.
    if (!label) return;
    // Rounding up keeps the text from reading 0 while time is left: 4.2 shows as 5, and 0.3 as 1.
    if (over_)
        label->text = "Reward earned";
    else
        label->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining_s))) + " s";
}

void TestAdOverlay::close_clicked() {
    if (auto c = client.lock()) c->close_ad(ad);
}

void TestAdOverlay::body_clicked() {
    if (auto c = client.lock()) c->click_ad(ad);
}

// An overlay destroyed without release() is reported as lost, so the client has to call release()
// before it removes the objects itself.
void TestAdOverlay::on_destroy() {
    if (released_) return;
    if (auto c = client.lock()) c->overlay_lost(ad);
}

void TestBannerAd::clicked() {
    if (auto c = client.lock()) c->click_ad(ad);
}

// ---- building ------------------------------------------------------------------------------

SceneObject& build_fullscreen_test_ad(World& world, std::weak_ptr<AdClient> client, std::uint64_t ad, AdKind kind,
                                      const std::string& ad_unit, double video_length_s) {
    // Any other kind gets the plain form: no countdown label, and a video length that is stored
    // but never counted down.
    const bool video = kind == AdKind::rewarded_video;
    SceneObject& root = widget(world, nullptr, "TestAd", "stretch", {0, 0}, {0, 0});
    // Laid out in a 1080-unit square that the window's shorter side holds, sideways or upright.
    root.add_component<UiScaler>().shorter_side = true;
    root.add_component<Image>().color = hex(0x101722);  // blocks the pointer: the ad covers the game
    auto& overlay = root.add_component<TestAdOverlay>();
    overlay.client = client;
    overlay.ad = ad;
    overlay.counts_down = video;
    overlay.remaining_s = video_length_s;

    SceneObject& title = widget(world, &root, "Title", "top", {0, 170}, {800, 120});
    text(world, title, video ? "Test rewarded video" : "Test ad", 72);

    SceneObject& body = widget(world, &root, "Body", "center", {0, 40}, {1000, 560});
    body.add_component<Image>().color = hex(video ? 0x2b5d8a : 0x6a3d9a);
    bind_click(body.add_component<Button>(), overlay, op_of<TestAdOverlay, &TestAdOverlay::body_clicked>("body_clicked"));
    text(world, body, "Ad unit " + ad_unit, 40);

    if (video) {
        SceneObject& count = widget(world, &root, "Countdown", "bottom", {0, -120}, {1000, 100});
        auto& label = count.add_component<Label>();
        label.font_size = 56;
        overlay.countdown = Ref<Label>(&label);
    }

    SceneObject& close = widget(world, &root, "Close", "top-right", {-90, 90}, {120, 120});
    close.add_component<Image>().color = hex(0x3a3f4b);
    bind_click(close.add_component<Button>(), overlay, op_of<TestAdOverlay, &TestAdOverlay::close_clicked>("close_clicked"));
    text(world, close, "X", 64);

    world.attach(root);
    world.mark_persistent(root);
    // Writes the first text now, so the label is not blank until a frame has passed: a length of
    // 30 starts as "Reward in 30 s".
    overlay.show_remaining();
    return root;
}

SceneObject& build_test_banner(World& world, std::weak_ptr<AdClient> client, const Banner& banner) {
    const bool top = banner.position() == AdPosition::top;
    // A smart banner spans the screen; a plain one is the classic 320 x 50 scaled to the reference.
    const Vec2 size = banner.size() == AdSize::smart_banner ? Vec2{0, 100} : Vec2{640, 100};
    SceneObject& root = widget(world, nullptr, "TestBanner", top ? "top" : "bottom", {0, 0}, size);
    if (banner.size() == AdSize::smart_banner) {
        // Full width: stretch horizontally along the chosen edge.
        auto* layout = root.get_component<RectLayout>();
        layout->anchor.clear();
        // Zero is the top edge and 1 the bottom. Both anchors and the pivot share that y, so the
        // strip keeps its height of 100 against the edge, while x from 0 to 1 supplies the width
        // that SIZE leaves at 0.
        layout->anchor_min = {0, top ? 0.0f : 1.0f};
        layout->anchor_max = {1, top ? 0.0f : 1.0f};
        layout->pivot = {0.5f, top ? 0.0f : 1.0f};
    }
    root.add_component<UiScaler>();
    root.add_component<Image>().color = hex(0x24303f);
    auto& ad = root.add_component<TestBannerAd>();
    ad.client = std::move(client);
    ad.ad = banner.id();
    bind_click(root.add_component<Button>(), ad, op_of<TestBannerAd, &TestBannerAd::clicked>("clicked"));
    text(world, root, "Test banner", 40);
    world.attach(root);
    // A banner stays over every scene until it is destroyed, as a platform view would.
    world.mark_persistent(root);
    return root;
}

}  // namespace rm::platform::ads
