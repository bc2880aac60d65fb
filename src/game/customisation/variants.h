#pragma once
// Rim and spoiler variants. Every variant is a set of objects that already exist on the car; a
// choice only shows some and hides the rest. Both apply the stored choice when they start,
// wherever the car is; only in the garage do they follow the buttons every frame.
//
// The two switches differ on purpose: rim 0 is a visible rim set while spoiler 0 is no spoiler; a
// rim value outside 0 to 5 hides every rim, while a spoiler value outside 0 to 7 changes nothing;
// the rim choice is stored again every frame in the garage, the spoiler choice only on a press.
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class JantDeistir : public Component {
public:
    // The objects of rim variants 0 to 5 (any number each; an empty list is skipped).
    std::vector<ObjectRef> jant0;
    std::vector<ObjectRef> jant1;
    std::vector<ObjectRef> jant2;
    std::vector<ObjectRef> jant3;
    std::vector<ObjectRef> jant4;
    std::vector<ObjectRef> jant5;

    static void describe(TypeBuilder<JantDeistir>& t);
    void on_start() override;
    void on_frame() override;
    void Butn0() { choose(0); }
    void Butn1() { choose(1); }
    void Butn2() { choose(2); }
    void Butn3() { choose(3); }
    void Butn4() { choose(4); }
    void Butn5() { choose(5); }

private:
    void choose(int variant);
    void apply(float value);
    float jant = 0;  // the rim variant shown, as stored under "jant"
};

class SpoilerDeis : public Component {
public:
    // spoiler0 is never shown: value 0 means no spoiler.
    ObjectRef spoiler0;
    ObjectRef spoiler1;
    ObjectRef spoiler2;
    ObjectRef spoiler3;
    ObjectRef spoiler4;
    ObjectRef spoiler5;
    ObjectRef spoiler6;
    ObjectRef spoiler7;

    static void describe(TypeBuilder<SpoilerDeis>& t);
    void on_start() override;
    void on_frame() override;
    void Butn0() { choose(0); }
    void Butn1() { choose(1); }
    void Butn2() { choose(2); }
    void Butn3() { choose(3); }
    void Butn4() { choose(4); }
    void Butn5() { choose(5); }
    void Butn6() { choose(6); }
    void Butn7() { choose(7); }

private:
    void choose(int variant);
    void apply(float value);
    float spoiler = 0;  // the spoiler value, as stored under "Spoiler"
};

}  // namespace rm::game
