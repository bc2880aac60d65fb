#pragma once
// Small components that adapt a driving scene or an object in it: the time-scale toggle (durdur),
// the minimap and reposition-button visibility (miniMap, gizle), the paint controls' first visibility (baslaArac), a pure red image (red), a body that
// never tips (DsableRigidBody), a walking figure (SimpleMove) and a scrolling texture (UvScroll).
#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Image;
class MeshRenderer;
}

namespace rm::game {

class durdur : public Component {
public:
    static void describe(TypeBuilder<durdur>& t);
    // Pause toggle: exactly 1 freezes, anything else (slow motion included) goes back to 1.
    void biDurLa();
    // Resume: back to 1.
    void biMaDurLa();
    // A freezing volume.
    void on_trigger_enter(const Contact& c) override;
};

class miniMap : public Component {
public:
    ObjectRef miniMaps;  // the minimap display; hidden in the garage only
    static void describe(TypeBuilder<miniMap>& t);
    void on_start() override;
};

class gizle : public Component {
public:
    ObjectRef refBtn;  // the car reposition button
    static void describe(TypeBuilder<gizle>& t);
    void on_start() override;
};

class baslaArac : public Component {
public:
    ObjectRef colorize;    // the paint panel
    ObjectRef renkSlider;  // the colour slider
    ObjectRef hdColor;     // a colour control
    static void describe(TypeBuilder<baslaArac>& t);
    void on_start() override;
};

class red : public Component {
public:
    Ref<Image> image;  // configured, but the colour goes to the image on this object
    static void describe(TypeBuilder<red>& t);
    void on_frame() override;
};

class DsableRigidBody : public Component {
public:
    static void describe(TypeBuilder<DsableRigidBody>&) {}
    // Every frame, so that a body added later is caught as well.
    void on_frame() override;
};

class SimpleMove : public Component {
public:
    static void describe(TypeBuilder<SimpleMove>&) {}
    static constexpr float kWalkSpeed = 1;      // units per second
    static constexpr float kTurnSpeed = 50;     // degrees per second
    static constexpr float kFadeSeconds = 0.3f;
    void on_frame() override;
};

class UvScroll : public Component {
public:
    float scrollSpeed_u = 0.5f;  // texture widths per second
    float scrollSpeed_v = 0.5f;
    static void describe(TypeBuilder<UvScroll>& t);
    void on_start() override;
    void on_frame() override;

private:
    MeshRenderer* rend = nullptr;
};

}  // namespace rm::game
