#pragma once
// The car-controller switch on a car: in the garage the car on this object stands still, and
// buttons or events can switch its controller off and on again anywhere.
#include "engine/core/component.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class kapat : public Component {
public:
    static void describe(TypeBuilder<kapat>& t);
    void on_start() override;
    void kapatKontrol();
    void acKontrol();

private:
    void set_controller(bool on);
};

}  // namespace rm::game
