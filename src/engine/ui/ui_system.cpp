#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/world.h"

namespace rm {

namespace {

bool inside(const SceneObject* o, const SceneObject& obj) {
    for (; o; o = o->parent())
        if (o == &obj) return true;
    return false;
}

// The widget of kind T that handles input on O: on O itself or the nearest parent.
template <class T>
T* handler(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* t = o->get_component<T>(); t && t->active()) return t;
    return nullptr;
}

// The first active component of kind T on O itself.
template <class T>
T* active_on(const SceneObject& o) {
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->active()) return t;
    return nullptr;
}

// A window taller than it is wide takes the layouts' upright placements.
bool upright(Vec2 screen) { return screen.y > screen.x; }

// A layout placed in its parent's rectangle at the UI scale S.
Rect place(const Rect& parent, const RectLayout& layout, float s, bool portrait) {
    const Placement l = Placement::of(layout, portrait);
    const Vec2 amin = parent.min + l.anchor_min * parent.size();
    const Vec2 amax = parent.min + l.anchor_max * parent.size();
    const Vec2 size = (amax - amin) + l.size * s;
    const Vec2 pivot_at = amin + (amax - amin) * l.pivot + l.position * s;
    Rect r;
    r.min = pivot_at - l.pivot * size;
    r.max = r.min + size;
    return r;
}

void push_values(std::vector<float>& out, const RectLayout* l, const UiScaler* s) {
    if (l) {
        for (Vec2 v : {l->anchor_min, l->anchor_max, l->pivot, l->position, l->size}) {
            out.push_back(v.x);
            out.push_back(v.y);
        }
        if (l->has_portrait())
            for (Vec2 v : {l->portrait_anchor_min, l->portrait_anchor_max, l->portrait_pivot, l->portrait_position,
                           l->portrait_size}) {
                out.push_back(v.x);
                out.push_back(v.y);
            }
    }
    if (s) {
        out.push_back(s->reference_resolution.x);
        out.push_back(s->reference_resolution.y);
        out.push_back(s->match);
        out.push_back(s->shorter_side ? 1.0f : 0.0f);
    }
}

// Where O stands in tree order: its index among the roots, then among its parent's children, ...
std::vector<std::size_t> tree_position(const World& world, const SceneObject& o) {
    std::vector<std::size_t> at;
    const SceneObject* child = &o;
    for (const SceneObject* p = o.parent(); p; child = p, p = p->parent()) {
        const auto& sib = p->children();
        at.push_back(static_cast<std::size_t>(std::find(sib.begin(), sib.end(), child) - sib.begin()));
    }
    const auto& roots = world.roots();
    at.push_back(static_cast<std::size_t>(std::find(roots.begin(), roots.end(), child) - roots.begin()));
    std::reverse(at.begin(), at.end());
    return at;
}

// The screen less a phone's notch and rounded corners, which the interface keeps clear of.
Rect safe_area(const Input& in) {
    const Vec4& safe = in.safe_insets_px;
    return {{safe.x, safe.y}, in.screen_px - Vec2(safe.z, safe.w)};
}

}  // namespace

bool UiPointer::holds(const SceneObject& obj) const {
    return state.held && inside(down_on.get(), obj) && inside(over.get(), obj);
}

bool UiPointer::went_down_on(const SceneObject& obj) const { return inside(down_on.get(), obj); }

float UiSystem::scale_of(const SceneObject& obj) const {
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (auto* s = o->get_component<UiScaler>()) return s->scale_for(world_.input().screen_px);
    return 1.0f;
}

Rect UiSystem::rect_of(const SceneObject& obj) const {
    // One walk up for the layouts and scalers, then placed from the top down, each layout at the
    // scale of the nearest scaler at or above it.
    using Level = UiPiece::Level;
    Level levels[32];
    std::size_t n = 0;
    const SceneObject* o = &obj;
    for (; o && n < std::size(levels); o = o->parent()) levels[n++] = {o->get_component<RectLayout>(), o->get_component<UiScaler>()};
    const Vec2 screen = world_.input().screen_px;
    // Deeper than that (no interface is), the rest is placed the same way first.
    Rect r = o ? rect_of(*o) : safe_area(world_.input());
    float s = o ? scale_of(*o) : 1.0f;
    while (n-- > 0) {
        if (levels[n].scaler) s = levels[n].scaler->scale_for(screen);
        if (levels[n].layout) r = place(r, *levels[n].layout, s, upright(screen));
    }
    return r;
}

// ---- the widgets that take a pointer ---------------------------------------------------------

void UiSystem::widget_on(Component& widget) {
    widgets_.push_back(&widget);
    widgets_changed_ = true;
    pieces_changed_ = true;
}

void UiSystem::widget_off(Component& widget) {
    widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), &widget), widgets_.end());
    widgets_changed_ = true;
    pieces_changed_ = true;
}

void UiSystem::rebuild_targets() const {
    widgets_changed_ = false;
    std::vector<SceneObject*> objects;
    objects.reserve(widgets_.size());
    for (Component* c : widgets_) objects.push_back(&c->object());
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());

    std::vector<std::pair<std::vector<std::size_t>, SceneObject*>> ordered;
    ordered.reserve(objects.size());
    for (SceneObject* o : objects)
        if (o->get_component<RectLayout>()) ordered.emplace_back(tree_position(world_, *o), o);
    std::sort(ordered.begin(), ordered.end());

    targets_.clear();
    targets_.reserve(ordered.size());
    for (auto& entry : ordered) {
        SceneObject* const o = entry.second;  // a plain name: the web's compiler captures no bindings
        Target t;
        t.object = o;
        t.button = Ref<Button>(handler<Button>(o));
        t.slider = Ref<Slider>(handler<Slider>(o));
        t.field = Ref<TextInput>(handler<TextInput>(o));
        // Only the object's own widgets make it take the pointer; those of a parent only handle it.
        const auto own = [o](const auto* w) { return w && &w->object() == o; };
        t.own_widget = own(t.button.get()) || own(t.slider.get()) || own(t.field.get());
        if (auto* img = o->get_component<Image>(); img && img->active()) t.image = img;
        t.takes = t.own_widget || (t.image && t.image->blocks_pointer);
        if (!t.own_widget && !t.image) continue;
        for (const SceneObject* c = o; c; c = c->parent()) {
            t.chain.push_back(c);
            t.layouts.push_back(c->get_component<RectLayout>());
            t.scalers.push_back(c->get_component<UiScaler>());
        }
        targets_.push_back(std::move(t));
    }
}

// Whether the layouts' and scalers' values of T are those its rectangle was made from, in the
// order push_values() wrote them.
bool UiSystem::values_held(const Target& t) const {
    std::size_t at = 0;
    auto same = [&](float v) { return at < t.values.size() && t.values[at++] == v; };
    for (std::size_t i = 0; i < t.chain.size(); ++i) {
        if (const RectLayout* l = t.layouts[i]) {
            for (Vec2 v : {l->anchor_min, l->anchor_max, l->pivot, l->position, l->size})
                if (!same(v.x) || !same(v.y)) return false;
            if (l->has_portrait())
                for (Vec2 v : {l->portrait_anchor_min, l->portrait_anchor_max, l->portrait_pivot, l->portrait_position,
                               l->portrait_size})
                    if (!same(v.x) || !same(v.y)) return false;
        }
        if (const UiScaler* s = t.scalers[i])
            if (!same(s->reference_resolution.x) || !same(s->reference_resolution.y) || !same(s->match) ||
                !same(s->shorter_side ? 1.0f : 0.0f))
                return false;
    }
    return at == t.values.size();
}

UiSystem::TargetMove UiSystem::targets_moved() const {
    TargetMove moved = TargetMove::none;
    for (const Target& t : targets_) {
        const SceneObject* o = t.object;
        for (const SceneObject* c : t.chain) {
            if (o != c) return TargetMove::tree;  // moved to another parent
            o = o->parent();
        }
        if (o) return TargetMove::tree;
        // A widget that moves on the screen (the minimap's dots every frame) is only placed again.
        if (moved == TargetMove::none && !values_held(t)) moved = TargetMove::values;
    }
    return moved;
}

void UiSystem::place_targets() const {
    const Vec2 screen = world_.input().screen_px;
    placed_for_px_ = screen;
    placed_for_insets_ = world_.input().safe_insets_px;
    for (Target& t : targets_) {
        // Where the painter draws it: inside the safe area.
        Rect r = safe_area(world_.input());
        float s = 1.0f;
        t.values.clear();
        // From the top down: each layout in its parent's rectangle, at the nearest scaler's scale.
        for (std::size_t i = t.chain.size(); i-- > 0;) {
            if (const UiScaler* sc = t.scalers[i]) s = sc->scale_for(screen);
            if (const RectLayout* l = t.layouts[i]) r = place(r, *l, s, upright(screen));
        }
        for (std::size_t i = 0; i < t.chain.size(); ++i) push_values(t.values, t.layouts[i], t.scalers[i]);
        t.rect = r;
    }
}

bool UiSystem::refresh_targets() const {
    bool changed = false;
    // A widget that went to another parent changes the order: the targets are made again.
    const TargetMove moved = widgets_changed_ ? TargetMove::tree : targets_moved();
    if (moved == TargetMove::tree) rebuild_targets();
    if (moved != TargetMove::none) changed = true;
    // Whether an image blocks is read as it is now; a change of it counts as a change.
    for (Target& t : targets_) {
        const bool takes = t.own_widget || (t.image && t.image->blocks_pointer);
        if (takes != t.takes) {
            t.takes = takes;
            changed = true;
        }
    }
    if (changed || placed_for_px_ != world_.input().screen_px || placed_for_insets_ != world_.input().safe_insets_px) {
        place_targets();
        changed = true;
    }
    // hit() may bring the targets up to date between frames; the pointers still see the change.
    if (changed) targets_changed_ = true;
    return changed;
}

const UiSystem::Target* UiSystem::hit_target(Vec2 px) const {
    // Later objects in tree order are drawn on top, so the last hit wins.
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (it->takes && it->rect.contains(px)) return &*it;
    return nullptr;
}

const UiSystem::Target* UiSystem::target_of(const SceneObject& obj) const {
    for (const Target& t : targets_)
        if (t.object == &obj) return &t;
    return nullptr;
}

SceneObject* UiSystem::hit(Vec2 px) const {
    refresh_targets();
    const Target* t = hit_target(px);
    return t ? t->object : nullptr;
}

// ---- what the painter draws ------------------------------------------------------------------

const std::vector<UiPiece>& UiSystem::pieces() const {
    if (!pieces_changed_ && pieces_tree_ == world_.tree_changes()) return pieces_;
    pieces_changed_ = false;
    pieces_tree_ = world_.tree_changes();
    pieces_.clear();
    world_.each_object(
        [this](SceneObject& o) {
            if (!o.get_component<RectLayout>()) return;
            UiPiece p;
            p.object = &o;
            p.image = active_on<Image>(o);
            p.label = active_on<Label>(o);
            p.button = active_on<Button>(o);
            p.slider = active_on<Slider>(o);
            p.field = active_on<TextInput>(o);
            if (!p.image && !p.label && !p.button && !p.slider && !p.field) return;
            for (const SceneObject* c = &o; c; c = c->parent())
                p.chain.push_back({c->get_component<RectLayout>(), c->get_component<UiScaler>()});
            pieces_.push_back(std::move(p));
        },
        false);
    return pieces_;
}

Rect UiSystem::rect_of(const UiPiece& piece) const {
    const Vec2 screen = world_.input().screen_px;
    Rect r = safe_area(world_.input());
    float s = 1.0f;
    for (std::size_t i = piece.chain.size(); i-- > 0;) {
        if (piece.chain[i].scaler) s = piece.chain[i].scaler->scale_for(screen);
        if (piece.chain[i].layout) r = place(r, *piece.chain[i].layout, s, upright(screen));
    }
    return r;
}

float UiSystem::scale_of(const UiPiece& piece) const {
    for (const UiPiece::Level& l : piece.chain)
        if (l.scaler) return l.scaler->scale_for(world_.input().screen_px);
    return 1.0f;
}

// ---- routing ---------------------------------------------------------------------------------

const UiPointer* UiSystem::view_drag() const {
    if (!view_dragged_) return nullptr;
    for (const UiPointer& p : pointers_)
        if (p.state.id == view_drag_ && (p.state.held || p.state.released)) return &p;
    return nullptr;
}

void UiSystem::sync_pointers(bool targets_changed) {
    const std::vector<PointerState>& now = world_.input().pointers();
    std::vector<UiPointer> next;
    next.reserve(now.size());
    for (const PointerState& s : now) {
        UiPointer p;
        bool fresh = true;
        // A finger that went down this frame is a new pointer, even under an id that just lifted.
        if (!s.pressed || !s.id.finger)
            for (const UiPointer& old : pointers_)
                if (old.state.id == s.id && (old.state.held || !s.id.finger)) {
                    p = old;
                    fresh = false;
                    break;
                }
        p.state = s;
        if (fresh || targets_changed || s.moved) {
            const Target* t = hit_target(s.position_px);
            p.over = ObjectRef(t ? t->object : nullptr);
            p.over_button = t ? t->button : Ref<Button>();
        }
        next.push_back(std::move(p));
    }
    pointers_ = std::move(next);
}

void UiSystem::route_press(UiPointer& p) {
    SceneObject* over = p.over.get();
    const Target* t = over ? target_of(*over) : nullptr;
    p.down_on = p.over;
    p.down_button = t ? t->button : Ref<Button>();
    p.down_slider = t ? t->slider : Ref<Slider>();
    TextInput* field = t ? t->field.get() : nullptr;
    if (TextInput* old = focused_.get(); old && old != field && old->focused) old->end_edit();
    if (field) field->focused = true;
    focused_ = Ref<TextInput>(field);
    if (Button* b = p.down_button.get()) b->pressed = true;
    if (!over && !view_dragged_) {
        view_drag_ = p.state.id;
        view_dragged_ = true;
    }
}

void UiSystem::drag_slider(const UiPointer& p) {
    Slider* s = p.down_slider.get();
    if (!s || !s->active()) return;
    const Target* t = target_of(s->object());
    const Rect r = t ? t->rect : rect_of(s->object());
    const float x = p.state.position_px.x;
    const float f = r.size().x > 0 ? std::clamp((x - r.min.x) / r.size().x, 0.0f, 1.0f) : 0;
    s->set_value(s->min_value + f * (s->max_value - s->min_value));
}

void UiSystem::route_release(UiPointer& p) {
    if (Button* b = p.down_button.get()) {
        // Another finger may still hold the same button down.
        const bool still = std::any_of(pointers_.begin(), pointers_.end(), [&](const UiPointer& o) {
            return &o != &p && o.state.held && o.down_button.get() == b;
        });
        if (!still) b->pressed = false;
        // A click needs the release over the same button it began on.
        if (p.over_button.get() == b) b->click();
    }
}

void UiSystem::update_hover() {
    // Only the mouse hovers: a finger is not over anything once it has lifted.
    const UiPointer& mouse = pointers_.front();
    Button* now = mouse.over_button.get();
    Button* before = hovered_.get();
    if (now == before) return;
    if (before) before->hovered = false;
    if (now) now->hovered = true;
    hovered_ = mouse.over_button;
}

void UiSystem::update_typing() {
    Input& in = world_.input();
    TextInput* field = focused_.get();
    if (!field) return;
    if (!field->active()) {
        focused_ = Ref<TextInput>();
        return;
    }
    if (!in.typed_text().empty()) field->type(in.typed_text());
    if (in.key_went_down("backspace")) field->backspace();
    if (in.key_went_down("return") || in.key_went_down("enter")) {
        field->end_edit();
        focused_ = Ref<TextInput>();
    }
}

void UiSystem::process_input() {
    // The drag of the 3D view ends with the frame its pointer lifted in.
    if (view_dragged_) {
        const UiPointer* d = view_drag();
        if (!d || !d->state.held) view_dragged_ = false;
    }
    refresh_targets();
    const bool changed = targets_changed_;
    targets_changed_ = false;
    sync_pointers(changed);
    update_hover();

    for (UiPointer& p : pointers_)
        if (p.state.pressed) route_press(p);
    // A press on a slider drags its handle while held.
    for (const UiPointer& p : pointers_)
        if ((p.state.held || p.state.pressed) && (p.state.moved || changed)) drag_slider(p);
    for (UiPointer& p : pointers_)
        if (p.state.released) route_release(p);

    update_typing();
}

}  // namespace rm
