#include "driver.h"

#include "modes/mode.h"
#include "rovers/rover.h"
#include "snapshot/state_archive.h"

Driver::Driver(Rover& rover) : rover(rover) { set_mode_to_none(); }

Driver::~Driver() = default;

void Driver::set_mode(const StrategyKind& kind) {
    mode_object_ = kind.make(*this);
    idle_ = false;
    mode_object_->print_activation_message();
}

void Driver::set_mode_to_none() {
    mode_object_ = std::make_unique<ModeNone>(*this);
    idle_ = true;
    mode_object_->print_activation_message();
}

void Driver::draw(UX& ux, const Position& map_centre) {
    if (idle_) return;  // the idle strategy draws nothing
    mode_object_->draw(ux, map_centre);
}

// The auto-detonation rule first: when the foes nearby would take more damage than the drone costs,
// it detonates and its strategy does not run this frame. A strategy that has done its job leaves
// the drone idle and stopped.
void Driver::do_() {
    if (!rover.alive()) return;
    auto foes = rover.get_nearby_foes();
    if (!foes.empty()) {
        double expected = 0;
        for (DamageableObject* object : foes) expected += object->get_expected_damage(rover, rover.detonation_damage);
        if (expected > static_cast<double>(rover.get_price())) rover.detonate();
    }
    if (!rover.alive()) return;
    mode_object_->do_();
    if (mode_object_->finished()) {
        set_mode_to_none();
        rover.stop();
    }
}

void Driver::walk(StateArchive& archive) {
    archive.field(mode_waypoints_loop);
    archive.field(idle_);
    archive.mode(mode_object_, *this, true);
}
