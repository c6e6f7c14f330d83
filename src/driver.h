#pragma once

#include <memory>

class Rover;
class Mode;
class StateArchive;
struct StrategyKind;

// Runs a drone's current strategy once per frame, after its own auto-detonation rule: a drone whose
// foes nearby would take more damage than the drone costs detonates.
class Driver {
public:
    explicit Driver(Rover& rover);
    ~Driver();

    Rover& rover;
    bool mode_waypoints_loop = false;

    Mode& mode() const { return *mode_object_; }
    // The strategy is the fresh ModeNone that set_mode_to_none() made (which never takes a
    // sub-strategy), and nothing has replaced it since.
    bool idle() const { return idle_; }
    // A fresh strategy of that kind; it announces itself.
    void set_mode(const StrategyKind& kind);
    void set_mode_to_none();
    void draw(class UX& ux, const class Position& map_centre);
    void do_();
    // The loop flag, whether it is idle, and its strategy.
    void walk(StateArchive& archive);

private:
    std::unique_ptr<Mode> mode_object_;
    bool idle_ = false;
};
