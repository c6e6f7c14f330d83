/*
 * Ties menu indicators to single parameters of the drone class being shown. The base constructor
 * turns two member pointers into a getter and a setter, and the derived classes supply only keys,
 * label, step and limits. Both functions look the class up again on each call, so a setter follows
 * the gallery's selection.
 */
#include "ux/submenus/gallery_setters.h"

DroneGallerySetter::DroneGallerySetter(std::pair<Key, Key> keys, std::string name, ShownClass shown,
                                       double (DroneClass::*read)() const,
                                       std::optional<double> DroneClass::Fields::*field, double step, double min_value,
                                       double max_value)
    : Indicator(keys, std::move(name),
                NumberSetting{[shown, read]() -> std::optional<double> {
                                  DroneClassPtr drone_class = shown();
                                  // With no class shown there is no value to display, and the
                                  // setter below likewise reports failure.
                                  if (!drone_class) return std::nullopt;
                                  return ((*drone_class).*read)();
                              },
                              [shown, field](double value) {
                                  DroneClassPtr drone_class = shown();
                                  if (!drone_class) return false;
                                  // Reading goes through the accessor, but writing fills the
                                  // optional field in the class's own set, which holds a value
                                  // from then on.
                                  drone_class->own.*field = value;
                                  return true;
                              }},
                step) {
    // These belong to the Indicator base, so they can only be assigned once it is constructed.
    this->min_value = min_value;
    this->max_value = max_value;
    draw_value_offset = VALUE_OFFSET;
}

// The three closing numbers are step, minimum and maximum, in that order.
WarheadStrengthSetter::WarheadStrengthSetter(ShownClass shown)
    : DroneGallerySetter({keys::letter('Q'), keys::letter('A')}, "Warhead strength", std::move(shown),
                         &DroneClass::detonation_damage, &DroneClass::Fields::detonation_damage, 1000, 1000, 100000) {}

DurabilitySetter::DurabilitySetter(ShownClass shown)
    : DroneGallerySetter({keys::letter('W'), keys::letter('S')}, "Durability", std::move(shown),
                         &DroneClass::max_damage, &DroneClass::Fields::max_damage, 100, 100, 2000) {}

DetectDistanceSetter::DetectDistanceSetter(ShownClass shown)
    : DroneGallerySetter({keys::letter('E'), keys::letter('D')}, "Target detect. dist.", std::move(shown),
                         &DroneClass::detect_distance, &DroneClass::Fields::detect_distance, 10, 10, 500) {}
