#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rovers/drone_class.h"
#include "rovers/tracked.h"

class Statusbar;
class RandomSource;
class Logger;

// The player's drone classes in order: the six built-in ones, then the player's own, each of which
// is kept in a file of its own in the drones directory.
class DroneSet {
public:
    static constexpr std::size_t MAX_LIST_LENGTH = 30;

    DroneSet(Statusbar& status_bar, RandomSource& random, Logger& logger, std::filesystem::path drones_dir);

    BuiltinClasses builtins;
    std::vector<DroneClassPtr> classes;
    const std::filesystem::path drones_dir;

    // Writes the file of every player-made class.
    void serialize() const;
    // The player's class files, in the order of the classes, each with the values its record sets
    // itself (read back, it is the same record; serialize writes every value) and its path from the
    // data folder: "drones/Hornet.json", or for a class restored
    // from a file of another name that file's name, so that restoring them (which reads the files in
    // the order of their names) gives the classes back in this order.
    std::vector<std::pair<std::string, std::string>> class_files() const;
    // Restores the player's classes from the drones directory; bad files are skipped with a warning.
    void deserialize();
    // The first letter key A..Z that no class uses, or none.
    std::optional<Key> get_free_spawn_key() const;
    // A random name from possible_drone_names that no class has.
    std::string get_drone_name() const;
    // A new player class derived from `parent`, or nullptr at the limit of 30 classes.
    DroneClassPtr clone(const DroneClassPtr& parent);
    void delete_class(const DroneClassPtr& drone_class);

    // Writes one class file through a safe write; false when the name is no plain file name.
    bool serialize_class(const DroneClass& drone_class) const;
    // Base names of the *.json files in the drones directory, sorted.
    std::vector<std::string> get_serialized_class_names() const;

private:
    // The file each restored class came from where its name inside differs from the file's: deleting
    // the class removes that file too, or the class would come back at the next start.
    std::map<const DroneClass*, std::filesystem::path> read_from_;
    Statusbar& status_bar_;
    RandomSource& random_;
    Logger& logger_;
};

// True for a class name that may become a file name: not empty, no path separator, no leading dot,
// no control character, and well-formed UTF-8.
bool is_safe_class_name(const std::string& name);
