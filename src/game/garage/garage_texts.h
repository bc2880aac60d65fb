#pragma once
// The captions around the garage in the player's language: garajDil on the garage screen, and
// coinsLabelText on the hub, which also writes the hub's coin label. Both act once, when they
// start; a language or coin change shows at the next visit. PanelToggle opens and closes a panel
// from buttons (the hub's about panel).
#include <string>

#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
}

namespace rm::game {

class garajDil : public Component {
public:
    float dilDeger = 0;     // the language value, as read at start
    Ref<Label> freeCoin;    // free-coins button
    Ref<Label> fiyat;       // price caption
    Ref<Label> buyitem;     // confirmation title
    Ref<Label> buy;         // confirm button
    Ref<Label> noBuy;       // cancel button
    Ref<Label> parayok;     // not enough money
    Ref<Label> kilitli;     // locked
    static void describe(TypeBuilder<garajDil>& t);
    void on_start() override;
};

class coinsLabelText : public Component {
public:
    Ref<Label> coinsLabel;
    float dilDeger = 0;
    std::string saveCoinsAs;  // coin-total key, and the word in front of the number
    Ref<Label> credi;         // about button
    Ref<Label> ayarlar;       // options button
    Ref<Label> surus;         // drive button
    Ref<Label> garaj;         // garage button
    Ref<Label> para;          // free-coins button
    static void describe(TypeBuilder<coinsLabelText>& t);
    void on_start() override;
};

class PanelToggle : public Component {
public:
    ObjectRef panel;
    static void describe(TypeBuilder<PanelToggle>& t);
    void open();
    void close();
};

}  // namespace rm::game
