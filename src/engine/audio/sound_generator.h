#pragma once
// A sound made while it plays instead of read from a clip: an engine that follows its revs, tyres
// that follow their slip. The audio backend asks it for the next samples on the main thread, once
// a frame, a little ahead of what is heard; whoever owns it changes its settings between those
// calls, so it needs no lock.
namespace rm {

class SoundGenerator {
public:
    virtual ~SoundGenerator() = default;
    // Writes the next FRAMES mono samples (-1..1) at RATE_HZ to OUT.
    virtual void render(float* out, int frames, int rate_hz) = 0;
    // For a backend that cannot stream (SDL's mixer): the pitch at which the source's clip stands
    // in for this sound now, or 0 where the clip would be no likeness and the source stays quiet.
    virtual float clip_pitch() const { return 1; }
};

}  // namespace rm
