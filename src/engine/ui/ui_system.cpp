#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace rm {

float UiSystem::scale_of(const SceneObject& obj) const {
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (auto* s = o->get_component<UiScaler>()) return s->scale_for(world_.input().screen_px);
    return 1.0f;
}

Rect UiSystem::rect_of(const SceneObject& obj) const {
    const Input& in = world_.input();
    const Vec4& safe = in.safe_insets_px;
    const Rect parent = obj.parent() ? rect_of(*obj.parent())
                                     : Rect{{safe.x, safe.y}, in.screen_px - Vec2(safe.z, safe.w)};
    const RectLayout* l = obj.get_component<RectLayout>();
    if (!l) return parent;
    const float s = scale_of(obj);
    const Vec2 amin = parent.min + l->anchor_min * parent.size();
    const Vec2 amax = parent.min + l->anchor_max * parent.size();
    const Vec2 size = (amax - amin) + l->size * s;
    const Vec2 pivot_at = amin + (amax - amin) * l->pivot + l->position * s;
    Rect r;
    r.min = pivot_at - l->pivot * size;
    r.max = r.min + size;
    return r;
}

namespace {
bool takes_pointer(const SceneObject& o) {
    if (!o.get_component<RectLayout>()) return false;
    for (auto& c : o.components()) {
        if (!c->active()) continue;
        if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Slider*>(c.get()) || dynamic_cast<TextInput*>(c.get()))
            return true;
        if (auto* img = dynamic_cast<Image*>(c.get()); img && img->blocks_pointer) return true;
    }
    return false;
}
// The widget of kind T that handles input on O: on O itself or the nearest parent.
template <class T>
T* handler(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* t = o->get_component<T>(); t && t->active()) return t;
    return nullptr;
}
}  // namespace

SceneObject* UiSystem::hit(Vec2 px) const {
    // Later objects in tree order are drawn on top, so the last hit wins.
    SceneObject* top = nullptr;
    world_.each_object(
        [&](SceneObject& o) {
            if (takes_pointer(o) && rect_of(o).contains(px)) top = &o;
        },
        false);
    return top;
}

void UiSystem::process_input() {
    Input& in = world_.input();
    const PointerState& p = in.pointer();

    SceneObject* over = hit(p.position_px);
    if (auto* old = hovered_.get())
        if (auto* b = handler<Button>(old)) b->hovered = false;
    hovered_ = ObjectRef(over);
    if (over)
        if (auto* b = handler<Button>(over)) b->hovered = true;

    if (p.pressed) {
        pressed_ = ObjectRef(over);
        auto* field = over ? handler<TextInput>(over) : nullptr;
        if (auto* old = focused_.get(); old && (!field || &field->object() != old))
            if (auto* f = handler<TextInput>(old); f && f->focused) f->end_edit();
        if (field) {
            field->focused = true;
            focused_ = ObjectRef(&field->object());
        } else {
            focused_ = ObjectRef();
        }
        if (over)
            if (auto* b = handler<Button>(over)) b->pressed = true;
    }
    // A press on a slider drags its handle while held.
    if (p.held || p.pressed) {
        if (SceneObject* at = pressed_.get())
            if (auto* s = handler<Slider>(at)) {
                const Rect r = rect_of(s->object());
                const float t = r.size().x > 0 ? std::clamp((p.position_px.x - r.min.x) / r.size().x, 0.0f, 1.0f) : 0;
                s->set_value(s->min_value + t * (s->max_value - s->min_value));
            }
    }
    if (p.released) {
        SceneObject* at = pressed_.get();
        if (at) {
            if (auto* b = handler<Button>(at)) {
                b->pressed = false;
                // A click needs the release over the same button it began on.
                if (over && handler<Button>(over) == b) b->click();
            }
        }
        pressed_ = ObjectRef();
    }

    if (auto* fo = focused_.get()) {
        auto* field = handler<TextInput>(fo);
        if (!field || !field->active()) {
            focused_ = ObjectRef();
        } else {
            if (!in.typed_text().empty()) field->type(in.typed_text());
            if (in.key_went_down("backspace")) field->backspace();
            if (in.key_went_down("return") || in.key_went_down("enter")) {
                field->end_edit();
                focused_ = ObjectRef();
            }
        }
    }
}

}  // namespace rm
