#pragma once

#include <functional>
#include <optional>
#include <string>

#include "rovers/drone_class.h"
#include "ux/switches.h"

// The drone class the gallery shows, looked up anew at each use.
using ShownClass = std::function<DroneClassPtr()>;

// Steps one parameter of the shown player-made class, in whole numbers within fixed limits; the
// class changes at once (and with it its price), the file is written at the next clone, delete or
// program end.
class DroneGallerySetter : public Indicator {
public:
    static constexpr int VALUE_OFFSET = 150;

protected:
    DroneGallerySetter(std::pair<Key, Key> keys, std::string name, ShownClass shown, double (DroneClass::*read)() const,
                       std::optional<double> DroneClass::Fields::*field, double step, double min_value,
                       double max_value);
};

// "Warhead strength": Q lowers, A raises by 1000, from 1000 to 100000.
class WarheadStrengthSetter : public DroneGallerySetter {
public:
    explicit WarheadStrengthSetter(ShownClass shown);
};

// "Durability": W lowers, S raises by 100, from 100 to 2000.
class DurabilitySetter : public DroneGallerySetter {
public:
    explicit DurabilitySetter(ShownClass shown);
};

// "Target detect. dist.": E lowers, D raises by 10, from 10 to 500.
class DetectDistanceSetter : public DroneGallerySetter {
public:
    explicit DetectDistanceSetter(ShownClass shown);
};
