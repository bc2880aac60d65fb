/*
 * Writes fixed captions into labels by the stored language value, and shows or hides a panel on
 * request. The two caption components work alike: on_start() reads the language from the settings
 * store, then hands apply_texts() a table of labels and their translations. Nothing is refreshed
 * after that.
 */
#include "game/garage/garage_texts.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/shell/language.h"
#include "game/shell/number_format.h"

namespace rm::game {

void garajDil::describe(TypeBuilder<garajDil>& t) {
    t.field("freeCoin", &garajDil::freeCoin);
    t.field("fiyat", &garajDil::fiyat);
    t.field("buyitem", &garajDil::buyitem);
    t.field("buy", &garajDil::buy);
    t.field("noBuy", &garajDil::noBuy);
    t.field("parayok", &garajDil::parayok);
    t.field("kilitli", &garajDil::kilitli);
}

void garajDil::on_start() {
    dilDeger = read_language_value(world().store());
    // Each row holds a label and its German, English and Turkish text in that order. The language
    // value picks the column, so a new row must keep the order.
    apply_texts(dilDeger, {
        {freeCoin.get(), "Geben Sie 100 Münze frei", "Free 100 Coin", "100 Para Kazan"},
        {fiyat.get(), "Preis", "Price", "Fiyat"},
        {buyitem.get(), "Jetzt kaufen?", "Buy Car?", "Satın Almak İstiyormusun?"},
        {buy.get(), "Jetzt kaufen", "Buy", "Satınal"},
        {noBuy.get(), "Stornieren", "Don't Buy", "Vazgeç"},
        {parayok.get(), "Kein geld", "Not enough money", "Yeterli Para Yok"},
        {kilitli.get(), "Verschlossen", "Locked", "Kilitli"},
    });
}

void coinsLabelText::describe(TypeBuilder<coinsLabelText>& t) {
    t.field("coinsLabel", &coinsLabelText::coinsLabel);
    t.field("saveCoinsAs", &coinsLabelText::saveCoinsAs);
    t.field("credi", &coinsLabelText::credi);
    t.field("ayarlar", &coinsLabelText::ayarlar);
    t.field("surus", &coinsLabelText::surus);
    t.field("garaj", &coinsLabelText::garaj);
    t.field("para", &coinsLabelText::para);
}

void coinsLabelText::on_start() {
    dilDeger = read_language_value(world().store());
    // saveCoinsAs serves as both store key and visible word: with "Coins" the label reads "Coins:
    // " and the total stored under "Coins". The word is therefore the same in every language.
    if (Label* l = coinsLabel.get())
        l->set_text(saveCoinsAs + ": " + format_general(world().store().get_float(saveCoinsAs)));
    // Same column order as in garajDil: German, English, Turkish.
    apply_texts(dilDeger, {
        {para.get(), "Geben Sie 100 Münze frei", "Free 100 Coin", "100 Para Kazan"},
        {credi.get(), "Über", "Credit", "Hakkında"},
        {ayarlar.get(), "Einstellungen", "Options", "Ayarlar"},
        {surus.get(), "Abspielen", "Play", "Oyna"},
        {garaj.get(), "Garage", "Garage", "Garaj"},
    });
}

void PanelToggle::describe(TypeBuilder<PanelToggle>& t) {
    t.field("panel", &PanelToggle::panel);
    t.op("open", &PanelToggle::open);
    t.op("close", &PanelToggle::close);
}

void PanelToggle::open() {
    // An unset panel makes open() and close() do nothing.
    if (SceneObject* p = panel.get()) p->set_shown(true);
}

void PanelToggle::close() {
    if (SceneObject* p = panel.get()) p->set_shown(false);
}

}  // namespace rm::game
