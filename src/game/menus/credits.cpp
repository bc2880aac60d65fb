/*
 * Fills the panel's four labels in the stored language as it starts; after that only its two
 * buttons act, each by asking the world for a scene. Nothing here refreshes the labels, so a total
 * or language changed later does not show.
 */
#include "game/menus/credits.h"

#include <string>

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "game/shell/language.h"

namespace rm::game {

void credits::describe(TypeBuilder<credits>& t) {
    t.field("dilDeger", &credits::dilDeger);
    t.field("harcandin", &credits::harcandin);
    t.field("tekrarr", &credits::tekrarr);
    t.field("menugit", &credits::menugit);
    t.field("toplam", &credits::toplam);
    t.field("totalCoins", &credits::totalCoins);
    t.op("tekrar", &credits::tekrar);
    t.op("backButton", &credits::backButton);
}

void credits::on_start() {
    dilDeger = read_language_value(world().store());
    // The total line is built now, from the total handed over before the panel came up.
    const std::string n = std::to_string(totalCoins);
    const std::string de = "Total Auszeichnungen : " + n;
    const std::string en = "Total Coin : " + n;
    const std::string tr = "Toplam Ödül : " + n;
    // Each row is a label followed by its German, English and Turkish text; the order must be the
    // same in every row.
    apply_texts(dilDeger, {
        {harcandin.get(), "Lundin verbringen", "Wasted", "Harcandın!"},
        {tekrarr.get(), "Nochmal spielen", "Restart", "Tekrar Oyna"},
        {menugit.get(), "Hauptmenü", "Main Menu", "Ana Menü"},
        {toplam.get(), de, en, tr},
    });
}

// Goes by the active scene's own build index, so the restart returns to whichever scene the panel
// is in.
void credits::tekrar() { world().load_scene(world().active_scene().build_index); }

void credits::backButton() { world().load_scene("Scene selection"); }

}  // namespace rm::game
