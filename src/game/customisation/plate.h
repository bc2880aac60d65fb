#pragma once
// The number plate and the light switch. Plaka draws the stored plate text on the car's plate
// when it starts and stores whatever the player types, byte for byte (any length the field
// allows, any letters, control characters too). onIsik switches the first two lights that the
// plate component lists; it looks the plate component up anew on every press, because the car
// (and with it the plate) is replaced when the player browses.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class Plaka : public Component {
public:
    Ref<Text3D> PlateText;           // the text on the car's (rear) plate
    Ref<Text3D> PlateTextFront;      // the same text on the front plate, where the car has one
    std::string PlateTextValue;      // the plate text read from the store when it starts
    std::vector<ObjectRef> lights;   // the car's lights; onIsik switches elements 0 and 1
    Ref<TextInput> PlateTextText;    // the field the player types the plate into

    static void describe(TypeBuilder<Plaka>& t);
    void on_start() override;
    // Bound to the field's change or end-of-edit event. The event's text is not used: the field's
    // own text is what the plate shows and the store keeps.
    void PlakaName(const std::string& text);
};

class onIsik : public Component {
public:
    Ref<Plaka> plaka;  // the plate component the last press found

    static void describe(TypeBuilder<onIsik>& t);
    void Ac() { switch_lights(true); }
    void Kapa() { switch_lights(false); }

private:
    void switch_lights(bool on);
};

}  // namespace rm::game
