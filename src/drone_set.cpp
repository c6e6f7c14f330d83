#include "drone_set.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "chassis/chassis.h"
#include "drone_names.h"
#include "io/json_file.h"
#include "io/json_reader.h"
#include "modes/mode.h"
#include "services.h"
#include "ux/statusbar.h"

namespace fs = std::filesystem;

namespace {

// The seven stored values of a class, as the class shows them now (set on it or inherited).
OrderedJson class_as_json(const DroneClass& c) {
    OrderedJson j = OrderedJson::object();
    const ChassisKind* chassis = c.chassis_class();
    j["chassis_class"] = chassis ? OrderedJson(std::string(chassis->name)) : OrderedJson(nullptr);
    j["class_name"] = c.class_name();
    j["detect_distance"] = number_json(c.detect_distance());
    j["detonation_damage"] = number_json(c.detonation_damage());
    j["max_damage"] = number_json(c.max_damage());
    auto key = c.spawn_key();
    j["spawn_key"] = key ? OrderedJson(*key) : OrderedJson(nullptr);
    j["strategy_after_spawn"] = std::string(c.strategy_after_spawn().class_name);
    return j;
}

// A class as its record holds it: only the values it sets itself, as a class file gives them, so
// that the class read back from it is the same record (a value it inherits stays inherited). A
// replay's header keeps the player's classes so, for the battle to start from the same records.
OrderedJson class_record_as_json(const DroneClass& c) {
    const DroneClass::Fields& own = c.own;
    OrderedJson j = OrderedJson::object();
    if (own.chassis_class && *own.chassis_class) j["chassis_class"] = std::string((*own.chassis_class)->name);
    if (own.class_name) j["class_name"] = *own.class_name;
    if (own.detect_distance) j["detect_distance"] = number_json(*own.detect_distance);
    if (own.detonation_damage) j["detonation_damage"] = number_json(*own.detonation_damage);
    if (own.max_damage) j["max_damage"] = number_json(*own.max_damage);
    if (own.spawn_key) j["spawn_key"] = *own.spawn_key ? OrderedJson(**own.spawn_key) : OrderedJson(nullptr);
    if (own.strategy_after_spawn && *own.strategy_after_spawn)
        j["strategy_after_spawn"] = std::string((*own.strategy_after_spawn)->class_name);
    return j;
}

// Reads a finite number into `target`; an error text for a value of another type or out of range.
std::optional<std::string> read_number(const JsonReader& file, const char* key, bool must_be_positive,
                                       std::optional<double>& target) {
    auto number = file[key].finite_number();
    if (number.wrong()) return number.problem;
    if (!number) return std::nullopt;
    if (must_be_positive ? !(*number > 0) : *number < 0) return std::string(key) + " is out of range";
    target = *number;
    return std::nullopt;
}

// Takes the stored values of a class file into `fields`; an error text when a value has the wrong
// type. Names that are no chassis kind or no strategy kind keep the inherited value.
std::optional<std::string> read_class_json(const OrderedJson& j, DroneClass::Fields& fields) {
    JsonReader file(j);
    if (!file.is_object()) return "not a JSON object";
    auto chassis_class = file["chassis_class"].text();
    if (chassis_class.wrong()) return chassis_class.problem;
    if (chassis_class)
        if (const ChassisKind* kind = chassis_kinds::find(*chassis_class)) fields.chassis_class = kind;
    auto class_name = file["class_name"].text();
    if (class_name.wrong()) return class_name.problem;
    if (class_name) fields.class_name = *class_name;
    if (auto error = read_number(file, "detect_distance", false, fields.detect_distance)) return error;
    if (auto error = read_number(file, "detonation_damage", false, fields.detonation_damage)) return error;
    // A durability of 0 or less would make a drone that is born a wreck and divide by zero.
    if (auto error = read_number(file, "max_damage", true, fields.max_damage)) return error;
    JsonValue spawn_key = file["spawn_key"];
    if (spawn_key.is_null()) {
        fields.spawn_key.emplace(std::nullopt);
    } else if (auto code = spawn_key.integer(std::numeric_limits<Key>::min(), std::numeric_limits<Key>::max())) {
        fields.spawn_key.emplace(static_cast<Key>(*code));
    } else if (code.fault == JsonFault::out_of_range) {
        return code.problem;
    } else if (code.wrong()) {
        return "spawn_key is neither a key code nor null";
    }
    auto strategy = file["strategy_after_spawn"].text();
    if (strategy.wrong()) return strategy.problem;
    if (strategy)
        if (const StrategyKind* kind = find_strategy_kind(*strategy)) fields.strategy_after_spawn = kind;
    return std::nullopt;
}

// True for text in well-formed UTF-8, the JSON writer's own test: the files hold the name as JSON
// text, and a name a file system handed over as bytes may be none.
bool is_utf8(const std::string& text) {
    try {
        (void)OrderedJson(text).dump();
        return true;
    } catch (const OrderedJson::type_error&) {
        return false;
    }
}

}  // namespace

bool is_safe_class_name(const std::string& name) {
    // Room for ".json" and the temporary suffix of a safe write within a file name of 255 bytes.
    constexpr std::size_t longest = 200;
    if (name.empty() || name.size() > longest || name.front() == '.') return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return is_utf8(name);
}

DroneSet::DroneSet(Statusbar& status_bar, RandomSource& random, Logger& logger, fs::path drones_dir)
    : builtins(make_builtin_classes()),
      classes{builtins.TrackedRover,  builtins.FastTrackedRover, builtins.HeavyTrackedRover,
              builtins.ObserverRover, builtins.RunnerRover,      builtins.TransponderRover},
      drones_dir(std::move(drones_dir)),
      status_bar_(status_bar),
      random_(random),
      logger_(logger) {}

bool DroneSet::serialize_class(const DroneClass& drone_class) const {
    std::string name = drone_class.class_name();
    if (!is_safe_class_name(name)) {
        logger_.warning("Drone class \"" + name + "\" not saved: its name is no plain file name");
        return false;
    }
    fs::path path = drone_class.get_filename(drones_dir);
    if (!write_file_atomically(path, dump_json(class_as_json(drone_class)))) {
        logger_.warning("Could not write drone class file " + path.string());
        return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> DroneSet::class_files() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& c : classes) {
        std::string name = c->class_name();
        if (!c->user_defined() || !is_safe_class_name(name)) continue;
        // A class restored from a file of another name keeps that file's name: restoring reads the
        // files in the order of their names, which is then the order the classes have here.
        std::string file_name = name + ".json";
        if (auto origin = read_from_.find(c.get()); origin != read_from_.end())
            file_name = origin->second.filename().string();
        files.emplace_back(drones_dir.filename().string() + "/" + file_name, dump_json(class_record_as_json(*c)));
    }
    return files;
}

void DroneSet::serialize() const {
    for (const auto& c : classes)
        if (c->user_defined()) serialize_class(*c);
}

std::vector<std::string> DroneSet::get_serialized_class_names() const {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(drones_dir, ec);
    if (ec) return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        std::string filename = it->path().filename().string();
        const std::string suffix = ".json";
        if (filename.size() >= suffix.size() && filename.ends_with(suffix))
            names.push_back(filename.substr(0, filename.size() - suffix.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every class file becomes a player class derived from Peon, in the order of the file names. A file
// that cannot be used is skipped with a warning and left on disk as it is; the rest still restore.
void DroneSet::deserialize() {
    auto taken = [this](const std::string& name) {
        return std::any_of(classes.begin(), classes.end(), [&](const auto& c) { return c->class_name() == name; });
    };
    for (const std::string& name : get_serialized_class_names()) {
        if (taken(name)) continue;
        fs::path path = drones_dir / (name + ".json");
        auto skip = [&](const std::string& why) {
            logger_.warning("Skipped drone class file " + path.string() + ": " + why);
        };
        if (!is_safe_class_name(name)) {
            skip("its name is no plain file name");
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            skip("it cannot be read");
            continue;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        OrderedJson j = OrderedJson::parse(text, nullptr, false);
        if (j.is_discarded()) {
            skip("not valid JSON");
            continue;
        }
        auto record = std::make_shared<DroneClass>(builtins.TrackedRover);
        record->own.class_name = name;
        record->own.user_defined = true;
        if (auto error = read_class_json(j, record->own)) {
            skip(*error);
            continue;
        }
        // The name inside the file wins; it still has to be a plain file name and a free one.
        std::string class_name = record->class_name();
        if (!is_safe_class_name(class_name)) {
            skip("class name \"" + class_name + "\" is no plain file name");
            continue;
        }
        if (taken(class_name)) {
            skip("class name " + class_name + " is already taken");
            continue;
        }
        classes.push_back(record);
        if (class_name != name) read_from_[record.get()] = path;
    }
}

std::optional<Key> DroneSet::get_free_spawn_key() const {
    for (char c = 'a'; c <= 'z'; ++c) {
        Key key = keys::letter(c);
        bool used = std::any_of(classes.begin(), classes.end(), [&](const auto& d) { return d->spawn_key() == key; });
        if (!used) return key;
    }
    return std::nullopt;
}

std::string DroneSet::get_drone_name() const {
    auto taken = [this](std::string_view name) {
        return std::any_of(classes.begin(), classes.end(), [&](const auto& c) { return c->class_name() == name; });
    };
    // Drawing again until a free name comes up ends only if there is one.
    if (std::all_of(possible_drone_names.begin(), possible_drone_names.end(), taken))
        throw std::logic_error("every drone name is taken");
    int last = static_cast<int>(possible_drone_names.size()) - 1;
    while (true) {
        std::string_view name = possible_drone_names[random_.uniform_int(0, last)];
        if (!taken(name)) return std::string(name);
    }
}

DroneClassPtr DroneSet::clone(const DroneClassPtr& parent) {
    if (classes.size() >= MAX_LIST_LENGTH) {
        status_bar_.error("You have reached maximum of " + std::to_string(MAX_LIST_LENGTH) +
                          " drone classes. Delete some old ones to add new.");
        return nullptr;
    }
    std::string name = get_drone_name();
    auto record = std::make_shared<DroneClass>(parent);
    record->own.class_name = name;
    record->own.spawn_key.emplace(get_free_spawn_key());
    record->own.user_defined = true;
    classes.push_back(record);
    serialize();
    status_bar_.warning("Created new drone class " + name + ". Adjust it's parameters.");
    return record;
}

void DroneSet::delete_class(const DroneClassPtr& which) {
    // Hold the record: the caller may pass the very element that is erased below.
    DroneClassPtr drone_class = which;
    auto it = std::find(classes.begin(), classes.end(), drone_class);
    // Only player classes of this set can go; the built-in ones stay.
    if (it == classes.end() || !drone_class->user_defined()) return;
    classes.erase(it);
    std::string name = drone_class->class_name();
    if (is_safe_class_name(name)) {
        std::error_code ec;
        fs::remove(drone_class->get_filename(drones_dir), ec);  // a file already gone is no error
        if (ec) logger_.warning("Could not delete drone class file of " + name + ": " + ec.message());
    }
    if (auto origin = read_from_.find(drone_class.get()); origin != read_from_.end()) {
        std::error_code ec;
        fs::remove(origin->second, ec);
        if (ec) logger_.warning("Could not delete drone class file " + origin->second.string() + ": " + ec.message());
        read_from_.erase(origin);
    }
    serialize();
    status_bar_.warning("Removed drone class " + name + ".");
}
