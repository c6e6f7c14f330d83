// The battlefield's file, scene.json: the drawn path and the number of bases of each side.
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "game.h"
#include "io/json_file.h"
#include "io/json_reader.h"
#include "scene/scene.h"

namespace {

// Base counts the file may hold.
constexpr long long MAX_BASES_COUNT = 1000;

// A waypoint as the file holds it: a list of exactly two finite numbers.
std::optional<Vec2> read_point(const JsonValue& value) {
    auto pair = value.list();
    if (!pair || pair->size() != 2) return std::nullopt;
    auto x = (*pair)[0].finite_number();
    auto y = (*pair)[1].finite_number();
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

}  // namespace

std::filesystem::path Scene::filename() const { return game.services.data_dir / "scene.json"; }

void Scene::serialize() const {
    if (!write_file_atomically(filename(), file_text())) logger.warning("Could not write " + filename().string());
}

std::string Scene::file_text() const {
    OrderedJson points = OrderedJson::array();
    for (Vec2 p : waypoint_collection.as_json()) {
        // A number that is not finite has no JSON form; such a point cannot come from the mouse.
        if (std::isfinite(p.x) && std::isfinite(p.y)) points.push_back(OrderedJson::array({p.x, p.y}));
    }
    OrderedJson data = OrderedJson::object();
    data["waypoints"] = std::move(points);
    data["enemy_bases_count"] = enemy_bases_count;
    data["home_bases_count"] = home_bases_count;
    return dump_json(data);
}

void Scene::deserialize() {
    std::optional<OrderedJson> data = read_json_file(filename(), logger);
    if (!data) return;
    if (!data->is_object()) {
        keep_bad_copy(filename(), logger, "not a JSON object");
        return;
    }
    // What cannot be read keeps its default; the rest is taken. A copy of a file with such
    // parts is kept, since the end of the game writes the file anew without them.
    JsonReader file(*data);
    std::string problems;
    auto problem = [&](const std::string& text) { problems += (problems.empty() ? "" : "; ") + text; };

    for (auto [key, target] : {std::pair<const char*, int*>{"enemy_bases_count", &enemy_bases_count},
                               std::pair<const char*, int*>{"home_bases_count", &home_bases_count}}) {
        *target = 1;
        auto count = file[key].whole_number(1, MAX_BASES_COUNT);
        if (count)
            *target = static_cast<int>(*count);
        else if (count.wrong())
            problem(std::string(key) + " is not a whole number from 1 to 1000");
    }
    if (auto points = file["waypoints"].list()) {
        Color color = waypoint_collection.get_color().value_or(Path::COLOR);
        for (std::size_t i = 0; i < points->size(); ++i) {
            if (auto p = read_point((*points)[i]))
                waypoint_collection.waypoints->push_back(Waypoint{*p, color});
            else
                problem("waypoint " + std::to_string(i + 1) + " is not a pair of numbers");
        }
    } else if (points.wrong()) {
        problem(points.problem);
    }
    if (!problems.empty()) keep_bad_copy(filename(), logger, problems);
}
