#pragma once
// The stand-in's test ads on the screen, built as interface objects: a full-screen test ad with a
// close button for interstitials, a full-screen countdown for rewarded videos, and a strip for
// banners. Each is a persistent root object with its own UiScaler, made when the ad shows and
// destroyed when it closes; the renderer draws it like any other widget, and it works headless.
// Like a platform's own ad view it stays over scene loads: the client builds it anew on top of
// each newly loaded scene (later roots are drawn over earlier ones).
//
//   TestAd                 full screen, blocks the pointer; TestAdOverlay
//     Title                "Test ad" / "Test rewarded video"
//     Body                 a button: a tap "leaves the application" (nothing leaves here)
//     Countdown            rewarded videos only: "Reward in N s", then "Reward earned"
//     Close                a button: closes the ad (early, a video grants nothing)
//   TestBanner             a strip at the top or bottom; a tap opens it
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
class Label;
}

namespace rm::platform::ads {

class AdClient;
class Banner;

class TestAdOverlay : public Component {
public:
    std::weak_ptr<AdClient> client;
    std::uint64_t ad = 0;
    bool counts_down = false;
    double remaining_s = 0;  // of the countdown, in real seconds: a frozen game does not stop it
    Ref<Label> countdown;

    void on_frame() override;
    void on_destroy() override;

    void close_clicked();
    void body_clicked();
    // The countdown ends now (the client's finish_video control).
    void end_countdown();
    bool countdown_over() const { return counts_down && over_; }
    // The client takes the objects away itself: no need to tell it they are gone.
    void release() { released_ = true; }
    // Writes the countdown's text.
    void show_remaining();
    // Takes over where an earlier copy of this test ad left off.
    void resume(double remaining, bool over) {
        remaining_s = remaining;
        over_ = over;
        show_remaining();
    }

private:
    bool over_ = false;
    bool released_ = false;
};

class TestBannerAd : public Component {
public:
    std::weak_ptr<AdClient> client;
    std::uint64_t ad = 0;
    void clicked();
};

enum class AdKind;

// Builds and attaches the full-screen test ad for ad AD of KIND from AD_UNIT (a countdown of
// VIDEO_LENGTH_S for videos).
SceneObject& build_fullscreen_test_ad(World& world, std::weak_ptr<AdClient> client, std::uint64_t ad, AdKind kind,
                                      const std::string& ad_unit, double video_length_s);
SceneObject& build_test_banner(World& world, std::weak_ptr<AdClient> client, const Banner& banner);

}  // namespace rm::platform::ads
