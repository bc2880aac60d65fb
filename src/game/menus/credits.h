#pragma once
// The wreck panel's texts and buttons. Despite its name this is not a credits screen: it shows
// the title, the coins earned in the drive that just ended (handed over by Damage) and offers a
// restart and the way back to the hub. Its texts are written once, when the panel first shows.
#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
}

namespace rm::game {

class credits : public Component {
public:
    float dilDeger = 0;
    Ref<Label> harcandin;  // title
    Ref<Label> tekrarr;    // restart caption
    Ref<Label> menugit;    // main-menu caption
    Ref<Label> toplam;     // the total line
    int totalCoins = 0;    // coins earned in this drive; written by Damage before the panel shows
    static void describe(TypeBuilder<credits>& t);

    void on_start() override;
    void tekrar();
    void backButton();
};

}  // namespace rm::game
