#pragma once
// The game's sounds, made by the game itself when it starts (nothing is downloaded or read from
// disk): mono clips at one sample rate.
//
//   music      a 16-second loop: bass, chords, an arpeggio and drums, 120 beats a minute
//   engine     a loopable engine hum; a source's pitch follows the revs (1 is a fast idle)
//   skid       loopable tyre squeal
//   coin       a two-note chime
//   click      a short button tick
//   alarm      a loopable two-tone siren
//   explosion  a boom with a rumbling tail
//   horn       a loopable two-note car horn
//   ambience_countryside, _city, _night, _rain, _wind, _crowd
//              loopable backgrounds of the places: wind and birds, a town's hum, crickets, rain on
//              the road and the car, gusts over snow, onlookers at the drift ground
//   popup, window, purchase, beep
//              the interface: a panel opening, a description sliding, something bought, the
//              countdown's last seconds
//   hit        a car hitting something (played louder and lower the harder the hit)
//   scrape     loopable metal on a wall
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

struct Clip {
    std::string name;
    int rate_hz = 22050;
    std::vector<float> samples;  // -1..1
    double seconds() const { return rate_hz > 0 ? static_cast<double>(samples.size()) / rate_hz : 0; }
};

class ClipBank {
public:
    // Every clip of the game at RATE_HZ.
    static std::unique_ptr<ClipBank> generate(int rate_hz = 22050);
    // One clip at a time, for a program that cannot make them all on another thread and would
    // rather not stop for them (the browser): makes the next clip; false once all are made.
    bool make_next(int rate_hz = 22050);
    bool complete() const;
    const Clip* find(std::string_view name) const;
    const std::vector<Clip>& clips() const { return clips_; }
    static const std::vector<std::string>& names();

private:
    std::vector<Clip> clips_;
};

// Each clip on its own, for tests and tools.
Clip make_music_clip(int rate_hz);
Clip make_engine_clip(int rate_hz);
Clip make_skid_clip(int rate_hz);
Clip make_coin_clip(int rate_hz);
Clip make_click_clip(int rate_hz);
Clip make_alarm_clip(int rate_hz);
Clip make_explosion_clip(int rate_hz);
Clip make_horn_clip(int rate_hz);
Clip make_countryside_clip(int rate_hz);
Clip make_city_clip(int rate_hz);
Clip make_night_clip(int rate_hz);
Clip make_rain_clip(int rate_hz);
Clip make_wind_clip(int rate_hz);
Clip make_crowd_clip(int rate_hz);
Clip make_popup_clip(int rate_hz);
Clip make_window_clip(int rate_hz);
Clip make_purchase_clip(int rate_hz);
Clip make_beep_clip(int rate_hz);
Clip make_hit_clip(int rate_hz);
Clip make_scrape_clip(int rate_hz);

}  // namespace rm
