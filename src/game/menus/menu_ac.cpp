/*
 * Drives a menu in two steps: a mode button stores its number in LevSayi and swaps the mode list
 * for a condition list, then a condition button looks up the scene for that number and asks for
 * its load. Drift, police and the way back to the hub skip the lookup and name their scene
 * directly. on_start sets the opening state and registers the handler that hides the indicator
 * after a failed load.
 */
#include "game/menus/menu_ac.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"
#include "game/shell/number_format.h"

namespace rm::game {

namespace {

// A reference that leads to no object is passed over, so the lists below need no checks of their
// own.
void show(const Ref<Button>& button, bool shown) {
    if (Button* b = button.get()) b->object().set_shown(shown);
}

void show(const ObjectRef& object, bool shown) {
    if (SceneObject* o = object.get()) o->set_shown(shown);
}

// These values are the column numbers of kScenes, so the order here and in each row must change
// together.
enum Condition { day, night, snow, rain };

// The driving scene of each mode (1 free roam, 2 traffic, 3 checkpoint run) and condition; empty
// where the mode has no such condition.
constexpr std::string_view kScenes[3][4] = {
    {"SerbesGunduz", "SerbesGece", "SerbesGunduzKar", "SerbesGunduzYagmur"},
    {"TrafikGunduz", "TrafikGece", "TrafikGunduzKar", "TrafikGunduzYagmur"},
    {"PointGunduz", "PointGece", "", ""},
};

// Mode 2 with rain reads kScenes[1][3], "TrafikGunduzYagmur". Mode 0 and the blank cells of mode 3
// both give an empty view, which the callers take as nothing to load.
std::string_view scene_for(int mode, Condition c) {
    if (mode < 1 || mode > 3) return {};
    return kScenes[mode - 1][c];
}

}  // namespace

void MenuAc::describe(TypeBuilder<MenuAc>& t) {
    t.field("saveCoinsAs", &MenuAc::saveCoinsAs);
    t.field("coinsLabel", &MenuAc::coinsLabel);
    t.field("serbest", &MenuAc::serbest);
    t.field("trafic", &MenuAc::trafic);
    t.field("check", &MenuAc::check);
    t.field("driff", &MenuAc::driff);
    t.field("polis", &MenuAc::polis);
    t.field("Gunduz", &MenuAc::Gunduz);
    t.field("Gece", &MenuAc::Gece);
    t.field("GecePoint", &MenuAc::GecePoint);
    t.field("GunduzPoint", &MenuAc::GunduzPoint);
    t.field("Kar", &MenuAc::Kar);
    t.field("Yagmur", &MenuAc::Yagmur);
    t.field("Logiin", &MenuAc::Logiin);
    t.field("BackLeV", &MenuAc::BackLeV);
    t.field("serbesttt", &MenuAc::serbesttt);
    t.field("trafikk", &MenuAc::trafikk);
    t.field("cahecpointt", &MenuAc::cahecpointt);
    t.field("poliss", &MenuAc::poliss);
    t.field("driftt", &MenuAc::driftt);
    t.field("karlii", &MenuAc::karlii);
    t.field("yagmurluu", &MenuAc::yagmurluu);
    t.field("gunduzzz", &MenuAc::gunduzzz);
    t.field("geceee", &MenuAc::geceee);

    t.op("serbestt", &MenuAc::serbestt);
    t.op("traficc", &MenuAc::traficc);
    t.op("checkk", &MenuAc::checkk);
    t.op("GunduzGit", &MenuAc::GunduzGit);
    t.op("GeceGit", &MenuAc::GeceGit);
    t.op("Karali", &MenuAc::Karali);
    t.op("Yamurlu", &MenuAc::Yamurlu);
    t.op("GeriGit", &MenuAc::GeriGit);
    t.op("DriftAc", &MenuAc::DriftAc);
    t.op("PolisAc", &MenuAc::PolisAc);
    t.op("MelvaneGeriGet", &MenuAc::MelvaneGeriGet);
}

void MenuAc::on_start() {
    // The coin label is written once: nothing on this screen changes the total.
    if (SceneObject* o = coinsLabel.get()) {
        // An object without a Label is logged, while an unset coinsLabel is passed over in
        // silence.
        if (Label* label = o->get_component<Label>())
            label->set_text(saveCoinsAs + ": " + format_general(world().store().get_float(saveCoinsAs)));
        else
            world().log().warning("MENU: coinsLabel '" + o->path() + "' has no label");
    }
    dilDeger = read_language_value(world().store());
    showModeList();
    // A driving scene that fails to load leaves the player on this menu, the indicator gone.
    world().on_scene_load_failed(object(), [this](const SceneInfo&, const std::string&) { show(Logiin, false); });
    apply_texts(dilDeger, {
        {serbesttt.get(), "Freier Modus", "Free Mode", "Serbest Mod"},
        {trafikk.get(), "Verkehrsmodus", "Traffic Mode", "Trafik Mod"},
        {cahecpointt.get(), "Kontrollpunkt", "Checkpoint", "Checkpoint"},
        {poliss.get(), "Polizei", "Police", "Polis"},
        {driftt.get(), "Drift", "Drift", "Drift"},
    });
}

// Sets each button of both lists outright, so the result does not depend on what was visible
// before. It leaves LevSayi alone; GeriGit resets that itself.
void MenuAc::showModeList() {
    for (const Ref<Button>* b : {&serbest, &trafic, &check, &driff, &polis}) show(*b, true);
    for (const Ref<Button>* b : {&Gunduz, &Gece, &Kar, &Yagmur, &BackLeV, &GecePoint, &GunduzPoint}) show(*b, false);
    show(Logiin, false);
}

void MenuAc::showConditions(bool point) {
    for (const Ref<Button>* b : {&serbest, &trafic, &check, &driff, &polis}) show(*b, false);
    // The shared four and the checkpoint pair get opposite values, so one set replaces the other
    // whichever list was open last.
    for (const Ref<Button>* b : {&Gunduz, &Gece, &Kar, &Yagmur}) show(*b, !point);
    show(GunduzPoint, point);
    show(GecePoint, point);
    show(BackLeV, true);
}

void MenuAc::serbestt() {
    showConditions(false);
    // Only the free-roam list labels the conditions; the traffic list shares these buttons and
    // keeps whatever captions they carry.
    apply_texts(dilDeger, {
        {karlii.get(), "Verschneiter Tag", "Snow", "Karlı"},
        {yagmurluu.get(), "Regentag", "Rainy", "Yağmurlu"},
        {gunduzzz.get(), "Tag", "Day", "Gündüz"},
        {geceee.get(), "Nacht", "Night", "Gece"},
    });
    // The condition handlers pick their scene by this number, so each mode handler must set it
    // along with the list it shows.
    LevSayi = 1;
}

void MenuAc::traficc() {
    showConditions(false);
    LevSayi = 2;
}

void MenuAc::checkk() {
    showConditions(true);
    LevSayi = 3;
}

// Back at 0, scene_for finds no scene, so a condition handler does nothing until a mode is chosen
// again.
void MenuAc::GeriGit() {
    showModeList();
    LevSayi = 0;
}

// Serves all three modes: LevSayi 1 loads "SerbesGunduz", 2 "TrafikGunduz" and 3 "PointGunduz".
// Only the checkpoint run also hides its buttons, and only after the load has been asked for.
void MenuAc::GunduzGit() {
    const std::string_view scene = scene_for(LevSayi, day);
    if (scene.empty()) return;
    loadWithIndicator(scene);
    if (LevSayi == 3) hidePointButtons();
}

void MenuAc::GeceGit() {
    const std::string_view scene = scene_for(LevSayi, night);
    if (scene.empty()) return;
    loadWithIndicator(scene);
    if (LevSayi == 3) hidePointButtons();
}

// Snow exists for modes 1 and 2 only; in mode 3 the cell is blank and the call has no effect.
void MenuAc::Karali() {
    const std::string_view scene = scene_for(LevSayi, snow);
    if (!scene.empty()) loadWithIndicator(scene);
}

void MenuAc::Yamurlu() {
    const std::string_view scene = scene_for(LevSayi, rain);
    if (!scene.empty()) loadWithIndicator(scene);
}

// Drift has a single scene and no conditions, so LevSayi is neither read nor changed.
void MenuAc::DriftAc() { loadWithIndicator("Drif"); }

void MenuAc::PolisAc() { loadWithIndicator("Polis"); }

void MenuAc::MelvaneGeriGet() { loadWithIndicator("Scene selection"); }

void MenuAc::loadWithIndicator(std::string_view scene) {
    // The load waits until this frame is drawn, so the indicator shown now stays on screen until
    // the new scene replaces this one.
    world().load_scene(scene);
    show(Logiin, true);
}

// The back button is not touched here and stays as showConditions left it.
void MenuAc::hidePointButtons() {
    show(GunduzPoint, false);
    show(GecePoint, false);
}

}  // namespace rm::game
