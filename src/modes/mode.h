#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/angle.h"

class Driver;
class Rover;
class SceneObject;
class Position;
class UX;
class Mode;
class StateArchive;
struct World;

// Every strategy class, numbered for a battle's snapshot: append new ones, never reorder.
enum class ModeClass : std::uint8_t {
    none,
    go_straight,
    go_straight_for_time,
    turn_left,
    turn_right,
    turn_180,
    turn,
    waypoints,
    to_position,
    tight_spiral,
    merry_go_round,
    roam_and_destroy,
    find_enemy_base,
    destroy_enemy_base,
    destroy_closest_enemy,
    // A strategy class of no number, which no snapshot can hold (a test's own).
    unknown = 255,
};
inline constexpr std::size_t MODE_CLASSES = 15;

// A strategy kind: a strategy class the driver can construct for itself, named by its exact class
// name (stored in drone class files) and shown in the strategy menu by its display name.
struct StrategyKind {
    std::string_view class_name;
    std::string_view display_name;  // empty for kinds the menu never offers
    std::unique_ptr<Mode> (*make)(Driver& driver);
};

// The kind of that class name among those made with the driver alone, or nullptr.
const StrategyKind* find_strategy_kind(std::string_view class_name);
// Every kind made with the driver alone, in catalogue order.
const std::vector<const StrategyKind*>& strategy_kinds();
// The kind of that class name; throws std::out_of_range for an unknown one.
const StrategyKind& strategy_kind(std::string_view class_name);
// A strategy of that class for the driver, made without announcing itself, for a restored battle to
// fill in through its walk.
std::unique_ptr<Mode> make_blank_mode(ModeClass mode_class, Driver& driver);

// The base of all strategies: on every call it looks at the current state, sets the drone's
// chassis and returns. It may run one sub-strategy on its own behalf.
class Mode {
public:
    explicit Mode(Driver& driver);
    virtual ~Mode();
    Mode(const Mode&) = delete;
    Mode& operator=(const Mode&) = delete;

    Driver& driver;
    std::unique_ptr<Mode> sub_mode;

    Rover& rover() const;
    // What the drone reaches outside the battlefield: clock, status bar, standard output.
    World& world() const;
    // Posts "{drone} strategy set to {strategy}".
    virtual void print_activation_message();
    // The per-frame step; the base drops a finished sub-strategy or runs it.
    virtual void do_();
    virtual bool finished() const { return false; }
    virtual void draw(UX& /*ux*/, const Position& /*map_centre*/) {}
    // The text form: the class name unless the kind says otherwise.
    virtual std::string text() const = 0;
    // The strategy's class, as snapshots name it; every strategy class of the game gives its own.
    virtual ModeClass mode_class() const { return ModeClass::unknown; }
    // Its state for a snapshot, the state hash or a restore: each class walks its own fields after its
    // base's; the base walks the sub-strategy.
    virtual void walk(StateArchive& archive);

    // Strategies that pick targets override these; the others offer nothing and ignore a target.
    virtual std::vector<SceneObject*> get_possible_targets() { return {}; }
    virtual void set_target(SceneObject* /*target*/) {}
};

// The heading a strategy steers towards, and the drone's current heading in [0, 360).
class DesiredDirectionMixin {
public:
    std::optional<Angle> desired_direction;

protected:
    Angle actual_direction(const Rover& rover) const;
};

// The idle strategy: announces nothing, does nothing, never finishes.
class ModeNone : public Mode {
public:
    using Mode::Mode;
    void print_activation_message() override {}
    void do_() override {}
    std::string text() const override { return "ModeNone"; }
    ModeClass mode_class() const override { return ModeClass::none; }
};
