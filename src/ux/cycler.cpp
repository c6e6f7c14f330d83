/*
 * Feeds the generic key cycler from the selected unit and hands the chosen target back to that
 * unit.
 */
#include "ux/cycler.h"

#include "game.h"
#include "scene/objects/scene_object.h"
#include "unit.h"

std::vector<SceneObject*> TargetCycler::get_possible_values() {
    Unit* unit = game.selected_unit();
    return unit ? unit->get_possible_targets() : std::vector<SceneObject*>{};
}

void TargetCycler::set_value(std::optional<SceneObject*> value) {
    Unit* unit = game.selected_unit();
    if (!unit) return;
    SceneObject* target = value.value_or(nullptr);
    unit->set_target(target);
    if (target) game.status_bar.message(unit->text() + " target set to " + target->text());
}

void TargetCycler::switch_value() {
    // Stopping here keeps values_index as it is; the base step would reset it to 0 on an empty
    // list.
    if (!game.selected_unit()) return;
    Cycler::switch_value();
}
