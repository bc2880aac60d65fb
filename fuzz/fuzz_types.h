#pragma once
// Component types for the loader's fuzz target, beside the engine's own: between them they have a
// field of every kind a scene can configure (records, lists of records and of references, component
// and template references, colours, vectors) and an operation for every kind of argument, so that
// the fuzzer reaches every codec without the game's code.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/setting.h"
#include "engine/scene/refs.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"

namespace rm::fuzz {

struct FuzzRecord {
    std::string name;
    int count = 0;
    float price = 0;
    bool flag = false;
    ObjectRef object;
    TemplateRef model;
    std::vector<FuzzRecord> parts;
    static void describe(TypeBuilder<FuzzRecord>& t) {
        t.field("name", &FuzzRecord::name);
        t.field("count", &FuzzRecord::count);
        t.field("price", &FuzzRecord::price);
        t.field("flag", &FuzzRecord::flag);
        t.field("object", &FuzzRecord::object).optional();
        t.field("model", &FuzzRecord::model).optional();
        t.field("parts", &FuzzRecord::parts);
    }
};

class FuzzEverything : public Component {
public:
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Color color;
    std::vector<float> floats;
    std::vector<std::string> texts;
    std::vector<int> ints;
    ObjectRef object;
    Ref<Label> label;
    Ref<Component> any;
    TemplateRef model;
    MaterialRef material;
    Setting<float> setting;
    ActionList on_event;
    FuzzRecord record;
    std::vector<FuzzRecord> records;
    std::vector<Ref<Slider>> sliders;
    std::vector<TemplateRef> models;

    static void describe(TypeBuilder<FuzzEverything>& t) {
        t.field("b", &FuzzEverything::b);
        t.field("i", &FuzzEverything::i);
        t.field("f", &FuzzEverything::f);
        t.field("s", &FuzzEverything::s);
        t.field("v2", &FuzzEverything::v2);
        t.field("v3", &FuzzEverything::v3);
        t.field("color", &FuzzEverything::color);
        t.field("floats", &FuzzEverything::floats);
        t.field("texts", &FuzzEverything::texts);
        t.field("ints", &FuzzEverything::ints);
        t.field("object", &FuzzEverything::object).optional();
        t.field("label", &FuzzEverything::label).optional();
        t.field("any", &FuzzEverything::any).optional();
        t.field("model", &FuzzEverything::model).optional();
        t.field("material", &FuzzEverything::material).optional();
        t.field("setting", &FuzzEverything::setting);
        t.field("on_event", &FuzzEverything::on_event);
        t.field("record", &FuzzEverything::record);
        t.field("records", &FuzzEverything::records);
        t.field("sliders", &FuzzEverything::sliders).optional();
        t.field("models", &FuzzEverything::models).optional();
        t.op("fire", &FuzzEverything::fire);
        t.op("toggle", &FuzzEverything::toggle);
        t.op("amount", &FuzzEverything::amount);
        t.op("count", &FuzzEverything::count);
        t.op("named", &FuzzEverything::named);
        t.op("spawn", &FuzzEverything::spawn);
    }
    void fire() { on_event.invoke(world()); }
    void toggle(bool v) { b = v; }
    void amount(float v) { f = v; }
    void count(int v) { i = v; }
    void named(const std::string& v) { s = v; }
    // Creates the configured template, as the game does with cars and coins.
    void spawn() {
        if (model.set()) world().instantiate(model, v3, Quat(1, 0, 0, 0));
    }
};

// A component with a reference that the scene must give.
class FuzzNeedsLabel : public Component {
public:
    Ref<Label> label;
    static void describe(TypeBuilder<FuzzNeedsLabel>& t) { t.field("label", &FuzzNeedsLabel::label); }
};

inline void register_fuzz_types(TypeRegistry& types) {
    types.add<FuzzEverything>("FuzzEverything");
    types.add<FuzzNeedsLabel>("FuzzNeedsLabel");
}

}  // namespace rm::fuzz
