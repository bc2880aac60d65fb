#pragma once
// One car of the garage catalogue: a plain record filled in by the garage scene and never changed
// at run time. What changes (owned, selected, coins) lives in the settings store.
#include <string>

#include "engine/scene/field_codec.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

struct Item {
    TemplateRef model;                 // the 3D car for the platform; may be left out (warned)
    std::string sprite;                // the picture's name for the 2D garage; empty: none (warned)
    int imageWidth = 100;              // 2D picture size, layout units
    int imageHeight = 100;
    std::string itemName;              // shown name, and the key of the car's unlock flag
    float itemPrice = 0;               // coins; 0 is free
    bool doNotUnlockWithCoins = false; // only an unlock volume gives this car
    bool loadDefaultScene = false;     // carried in the data; nothing reads it
    std::string loadScene;             // where play() goes with this car
    bool hasDescription = false;       // shows the description button
    std::string description;

    static void describe(TypeBuilder<Item>& t);
};

}  // namespace rm::game
