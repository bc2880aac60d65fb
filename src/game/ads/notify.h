#pragma once
// The return reminder: when the app goes to the background, every pending notification is
// withdrawn and one reminder is scheduled for twelve hours later; when the app comes back, the
// withdrawal alone takes the reminder away. Nothing is kept and nothing is stored.
#include <string>

#include "engine/core/component.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class Notify : public Component {
public:
    static void describe(TypeBuilder<Notify>&) {}
    void on_create() override;
    void on_app_pause(bool paused) override;

    static constexpr double kDelayS = 43200;  // 12 hours from leaving the app

private:
    std::string title = "Roadmere";
    std::string content = "Süper Hızlı Arabalar Seni Bekliyor ! ";
};

}  // namespace rm::game
