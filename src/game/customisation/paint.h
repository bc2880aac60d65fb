#pragma once
// Body paint and window tint: five sliders each (red, green, blue, metallic, gloss) drive a shared
// material, so every car model drawn with it follows at once, and the values are kept in the
// settings store so that the car keeps its look across scenes and restarts.
//
// The body paint runs wherever it is placed and finds its sliders by tag; the window tint is
// wired to its sliders and only follows them in the garage. ColorStart shows the colour panel as
// it starts, so that the body paint, which starts right after it, finds its tagged sliders before
// the customisation panel hides its sections.
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

// One slider that feeds a material: its value, or, once the slider is missing, the last value it
// had (at first the stored one), so that a missing slider never repaints the car or the store.
struct PaintChannel {
    Ref<Slider>* slider;
    float last = 0;
    float value() {
        if (Slider* s = slider->get()) last = s->value();
        return last;
    }
};

class Colorize : public Component {
public:
    MaterialRef paintJobMaterial;  // the shared body paint of the car models
    // Replaced when the component starts by the sliders tagged with the same names.
    Ref<Slider> redSlider;
    Ref<Slider> greenSlider;
    Ref<Slider> blueSlider;
    Ref<Slider> metalliclider;
    Ref<Slider> glossSlider;

    static void describe(TypeBuilder<Colorize>& t);
    void on_start() override;
    void on_frame() override;
    // Applies the colour (alpha always 1) and stores the three channels.
    void ChangeColor();
    // Applies gloss and metallic and stores them.
    void MetalGloss();

private:
    PaintChannel red_{&redSlider};
    PaintChannel green_{&greenSlider};
    PaintChannel blue_{&blueSlider};
    PaintChannel metallic_{&metalliclider};
    PaintChannel gloss_{&glossSlider};
};

class glassColor : public Component {
public:
    MaterialRef paintJobMaterial1;  // the shared window material
    Ref<Slider> redSlider1;
    Ref<Slider> greenSlider1;
    Ref<Slider> blueSlider1;
    Ref<Slider> metalliclider1;
    Ref<Slider> glossSlider1;

    static void describe(TypeBuilder<glassColor>& t);
    void on_start() override;
    // Only in the garage: elsewhere the windows and their stored tint are left alone.
    void on_frame() override;
    // Apply only; the frame step stores.
    void ChangeColor();
    void MetalGloss();

private:
    PaintChannel red_{&redSlider1};
    PaintChannel green_{&greenSlider1};
    PaintChannel blue_{&blueSlider1};
    PaintChannel metallic_{&metalliclider1};
    PaintChannel gloss_{&glossSlider1};
};

class ColorStart : public Component {
public:
    ObjectRef colorPanel;
    static void describe(TypeBuilder<ColorStart>& t);
    void on_start() override;
};

}  // namespace rm::game
