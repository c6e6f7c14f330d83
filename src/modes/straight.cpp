/*
 * Holds a drone on a heading by steering one step per frame along the shorter way round, with a
 * variant whose end depends on the game clock. do_() steers on past that end, so whoever runs the
 * strategy must ask finished().
 */
#include "modes/straight.h"

#include <cstdio>

#include "modes/heading.h"
#include "scene/scene.h"
#include "snapshot/state_archive.h"

ModeGoStraight::ModeGoStraight(Driver& driver, std::optional<Angle> heading) : Mode(driver) {
    desired_direction = heading ? *heading : actual_direction(rover());
}

void ModeGoStraight::do_() {
    // No dead band: a drone exactly on course steers right.
    if (modes::clockwise(actual_direction(rover()), *desired_direction) <= 180) {
        // Course 10 with heading 350 gives 20, so right; heading 30 gives 340, so left.
        rover().chassis.steer_right();
    } else {
        rover().chassis.steer_left();
    }
    Mode::do_();
}

ModeGoStraightForTime::ModeGoStraightForTime(Driver& driver, Angle heading, double timeout)
    : ModeGoStraight(driver, heading), timeout(timeout), end_time(world().clock.now() + timeout) {}

bool ModeGoStraightForTime::finished() const { return world().clock.now() >= end_time; }

std::string ModeGoStraightForTime::text() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "straight for %.1f s", timeout);
    return buf;
}

void ModeGoStraight::walk(StateArchive& archive) {
    Mode::walk(archive);
    archive.field(desired_direction);
    // The heading it holds is read on every frame.
    archive.check(desired_direction.has_value(), "a straight run without a heading");
}

// The end time is walked as well as the duration: finished() reads only the former, text() only
// the latter.
void ModeGoStraightForTime::walk(StateArchive& archive) {
    ModeGoStraight::walk(archive);
    archive.seconds(timeout);
    archive.seconds(end_time);
    archive.check(timeout >= 0, "a negative time");
}
