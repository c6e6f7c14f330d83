#include "scene/objects/damageable.h"

#include <algorithm>
#include <cmath>

double DamageableObject::health_percentage() const { return std::max(0.0, max_damage() - damage) / max_damage(); }

std::string DamageableObject::health_percentage_string() const {
    // Worked out as remaining * 100 / max_damage rather than from the fraction, so that 495 of 500
    // shows 99% and not 100% through the rounding noise of 0.99 * 100.
    double percent = std::max(0.0, max_damage() - damage) * 100 / max_damage();
    return std::to_string(static_cast<long long>(std::ceil(percent))) + "%";
}

double DamageableObject::get_expected_damage(const SceneObject& other, double strength) const {
    double d = distance_to(other);
    if (d > 1) return strength / (d * d);
    return strength;
}

std::vector<std::string> DamageableObject::get_texts() const {
    if (!alive()) return {"wreck"};
    auto lines = SceneObject::get_texts();
    lines.push_back("Health: " + health_percentage_string());
    return lines;
}

void DamageableObject::get_drawing_functions(double scale, DrawEntries& out) const {
    if (alive()) {
        SceneObject::get_drawing_functions(scale, out);
        return;
    }
    // The wreck cross: two diagonals, s pixels from the centre each way.
    double s = wreck_cross_size();
    Color c = get_color().value_or(colors::white);
    out.push_back({LineShape{{-s, -s}, {s, s}, c}, {0, 0}, map_layer()});
    out.push_back({LineShape{{-s, s}, {s, -s}, c}, {0, 0}, map_layer()});
}
