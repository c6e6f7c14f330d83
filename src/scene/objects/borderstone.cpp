/*
 * Colours the stone and raises its visibility flag, which seen_forever() then locks.
 */
#include "scene/objects/borderstone.h"

Borderstone::Borderstone(double x, double y) : SceneObject(Position(x, y)) {
    color = COLOR;
    set_visible(true);
}
