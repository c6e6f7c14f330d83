/*
 * Draws the map onto a recording canvas and checks which operations come out, in what order and at
 * which pixels, and how the layer switches are saved to and read from map.json. Probe objects with
 * entries chosen by the test are added to a bare scene, and their colours tell their operations
 * apart from the rest of the frame. The file tests build the interface only after writing the
 * file, since that is when the switches are read. The last test moves a wreck across the window's
 * edges to show that leaving out distant wrecks never cuts off a visible one.
 */
#include "ux/map_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "io/json_file.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "ux/screen.h"
#include "ux_fixture.h"

namespace {

// A map object with the entries, texts, name and colour the test gives it; once visible it stays so.
class ProbeObject : public SceneObject {
public:
    // The layer name is kept as a view, so the caller must pass text that outlives the object, as
    // the string literals in these tests do. Entries, texts and name are moved in and owned here.
    ProbeObject(Vec2 at, std::string_view own_layer, DrawEntries entries, std::vector<std::string> texts,
                std::string name, std::optional<Color> c)
        : SceneObject(Position(at.x, at.y)),
          own_layer(own_layer),
          entries(std::move(entries)),
          texts(std::move(texts)),
          name(std::move(name)) {
        // The colour is a member of the base class, so it is assigned in the body rather than in
        // the initializer list. With nullopt the object has no colour.
        color = c;
        set_visible(true);
    }
    std::string_view own_layer;
    DrawEntries entries;
    std::vector<std::string> texts;
    std::string name;
    std::string_view name_layer = "entity_names";

    bool seen_forever() const override { return true; }
    std::string_view map_layer() const override { return own_layer; }
    std::string_view map_layer_for_name() const override { return name_layer; }
    std::vector<std::string> get_texts() const override { return texts; }
    std::string text() const override { return name; }
    // Appends to the list it is given and leaves what is already there, so that entries of several
    // objects can be gathered in one list.
    void get_drawing_functions(double, DrawEntries& out) const override {
        out.insert(out.end(), entries.begin(), entries.end());
    }
};

// A bare scene (border stones and the path only) that takes probe objects into its object list.
class ProbeScene : public Scene {
public:
    using Scene::Scene;
    // Takes ownership and returns a reference for the test to change the object later. The
    // reference is taken before the move and stays valid because the object itself does not move,
    // only the pointer to it. The visible objects are then worked out again, so that the newcomer
    // is there for the next drawing.
    ProbeObject& add(std::unique_ptr<ProbeObject> object) {
        ProbeObject& ref = *object;
        scene_.push_back(std::move(object));
        actualize_visible_objects();
        return ref;
    }
    // Lists the object among the visible ones, whatever the own drones see.
    void show(SceneObject& object) {
        // The flag must be set before the cache is rebuilt, or the rebuilt list would not take it
        // into account.
        object.set_visible(true);
        rebuild_visible_cache();
    }
};

constexpr Color A_COLOR{1, 2, 3};
constexpr Color B_COLOR{4, 5, 6};

}  // namespace

class MapDisplayTest : public UxTest {
protected:
    // The game is switched to the probe scene and the map centred on the world's origin, which the
    // pixel numbers in these tests rely on: at 5 pixels per metre (x, y) metres lands on (1280 +
    // 5x, 540 - 5y).
    MapDisplayTest() : probe_scene(world.game) {
        world.game.set_scene(&probe_scene);
        probe_scene.map_position.x = 0;
        probe_scene.map_position.y = 0;
    }
    MapDisplay& map() { return *ux().map_display; }
    // The name must be that of an existing layer: get_layer returns null for others, and the
    // result is used unchecked.
    void set_shown(std::string_view layer, bool shown) { map().get_layer(layer)->visible = shown; }
    // The operations of one colour: what the probe objects drew.
    std::vector<CanvasOp> ops_in(Color color) {
        // Returns copies in drawing order, so a result stays usable after the next draw_map has
        // cleared the canvas.
        std::vector<CanvasOp> out;
        for (const auto& op : canvas().ops)
            if (op.color == color) out.push_back(op);
        return out;
    }
    // Clearing first makes the recorded operations those of a single frame; otherwise counts and
    // orders would include earlier drawings.
    void draw_map() {
        canvas().clear();
        map().draw();
    }

    ProbeScene probe_scene;
};

TEST_F(MapDisplayTest, EveryLayerButHistoryIsShownAtFirst) {
    std::vector<std::string> names;
    for (const auto& layer : map().layers) {
        names.push_back(layer.name);
        EXPECT_EQ(layer.visible, layer.name != "history") << layer.name;
    }
    // The order is part of the check, as entries are stacked by it and the file is written in it.
    EXPECT_EQ(names, (std::vector<std::string>{"vision_circles", "rovers", "objects", "entity_names", "entity_data",
                                               "static_object_names", "geometry", "history", "paths_and_areas"}));
    EXPECT_EQ(map().get_layer("nothing"), nullptr);
}

TEST_F(MapDisplayTest, EntriesStackByLayerThenObjectThenEntry) {
    // Scene order: a before b. Each object puts entries on two layers, the upper one first.
    probe_scene.add(std::make_unique<ProbeObject>(Vec2{0, 0}, "objects",
                                                  DrawEntries{{CircleShape{10, A_COLOR}, {0, 0}, "objects"},
                                                              {CircleShape{20, A_COLOR}, {1, 2}, "vision_circles"}},
                                                  std::vector<std::string>{}, "", std::nullopt));
    probe_scene.add(std::make_unique<ProbeObject>(Vec2{10, 10}, "objects",
                                                  DrawEntries{{RectShape{3, 4, B_COLOR}, {0, 0}, "objects"},
                                                              {CircleShape{30, B_COLOR}, {0, 0}, "vision_circles"},
                                                              {CircleShape{40, B_COLOR}, {-5, 0}, "vision_circles"}},
                                                  std::vector<std::string>{}, "", std::nullopt));
    // Both objects' discs on vision_circles come first (20, then 30 and 40), although each object
    // listed its "objects" entry before them; the circle of 10 and the rectangle follow on the
    // higher layer. Within a layer the scene order decides, and within an object the order of its
    // entries.
    draw_map();
    std::vector<std::pair<double, Vec2>> drawn;  // radius (or -1 for the rectangle) and place
    for (const auto& op : canvas().ops) {
        // The border stones and the path are drawn in the same frame, so only the two probe
        // colours are kept.
        if (op.color == A_COLOR || op.color == B_COLOR)
            drawn.push_back({op.kind == CanvasOp::circle ? op.radius : -1, op.a});
    }
    // At zoom 5 with the map centred on the origin, (0, 0) is pixel (1280, 540) and (10, 10) m is (1330, 490).
    std::vector<std::pair<double, Vec2>> expected{
        {20, {1281, 542}}, {30, {1330, 490}}, {40, {1325, 490}}, {10, {1280, 540}}, {-1, {1330, 490}}};
    // An entry's offset is in pixels with y pointing down and is not scaled by the zoom: {1, 2}
    // moves the first disc from (1280, 540) to (1281, 542), and {-5, 0} moves the disc of 40 from
    // 1330 to 1325.
    EXPECT_EQ(drawn, expected);
}

TEST_F(MapDisplayTest, TextsAndNameSitBesideTheObject) {
    probe_scene.add(std::make_unique<ProbeObject>(Vec2{10, 10}, "objects", DrawEntries{},
                                                  std::vector<std::string>{"one", "two", "three"}, "Probe", A_COLOR));
    draw_map();
    auto ops = ops_in(A_COLOR);
    ASSERT_EQ(ops.size(), 4u);
    // The object's point is (1330, 490). Texts start 15 pixels to the right and 5 below it and
    // step down by 15, while the name stands 15 to the right and 10 above. The name is drawn last,
    // although entity_names comes before entity_data in the layer list.
    const std::pair<const char*, Vec2> expected[] = {
        {"one", {1345, 495}}, {"two", {1345, 510}}, {"three", {1345, 525}}, {"Probe", {1345, 480}}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(ops[k].str, expected[k].first);
        EXPECT_EQ(ops[k].a, expected[k].second) << expected[k].first;
        EXPECT_EQ(ops[k].font, 2);
        EXPECT_FALSE(ops[k].background.has_value());
    }
}

TEST_F(MapDisplayTest, LayerSwitchesDecideWhatShows) {
    auto& drone = probe_scene.add(std::make_unique<ProbeObject>(
        Vec2{0, 0}, "rovers",
        DrawEntries{{CircleShape{5, A_COLOR}, {0, 0}, "rovers"}, {CircleShape{50, A_COLOR}, {0, 0}, "vision_circles"}},
        std::vector<std::string>{"data"}, "Drone", A_COLOR));
    // Turns the frame into one list of short tags, "r" with the radius for a circle and the string
    // itself for a text, so that a single comparison covers both what was drawn and its order.
    auto kinds_drawn = [this] {
        std::vector<std::string> out;
        for (const auto& op : ops_in(A_COLOR))
            out.push_back(op.kind == CanvasOp::text ? op.str : "r" + std::to_string(int(op.radius)));
        return out;
    };
    draw_map();
    EXPECT_EQ(kinds_drawn(), (std::vector<std::string>{"r50", "r5", "data", "Drone"}));

    set_shown("entity_data", false);
    draw_map();
    EXPECT_EQ(kinds_drawn(), (std::vector<std::string>{"r50", "r5", "Drone"})) << "names stay without the data";

    // The switches keep their state between drawings, so each step puts the previous one back
    // before it changes another.
    set_shown("entity_data", true);
    // Hiding the object's own layer takes its texts and name along with its circle, even though
    // entity_data and entity_names are still shown.
    set_shown("rovers", false);
    draw_map();
    EXPECT_EQ(kinds_drawn(), (std::vector<std::string>{"r50"})) << "the vision disc has a layer of its own";

    set_shown("rovers", true);
    set_shown("entity_names", false);
    draw_map();
    EXPECT_EQ(kinds_drawn(), (std::vector<std::string>{"r50", "r5", "data"}));

    // An empty name shows nothing, nor does an object without a colour.
    set_shown("entity_names", true);
    // The scene holds this very object, so a change through the reference shows in the next
    // drawing without adding it again.
    drone.name = "";
    draw_map();
    EXPECT_EQ(kinds_drawn(), (std::vector<std::string>{"r50", "r5", "data"}));
}

TEST_F(MapDisplayTest, AnEntryOnNoLayerStopsTheProgram) {
    probe_scene.add(std::make_unique<ProbeObject>(Vec2{0, 0}, "objects",
                                                  DrawEntries{{CircleShape{5, A_COLOR}, {0, 0}, "clouds"}},
                                                  std::vector<std::string>{}, "", std::nullopt));
    try {
        // The wrong name is accepted when the object is added and is noticed only on drawing,
        // which throws; the FAIL below is reached when no exception comes.
        draw_map();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "'clouds' is not a valid MapDisplay layer name");
    }
}

TEST_F(MapDisplayTest, LayersAreWrittenInOrderAsFourSpaceJson) {
    // One switch is turned off and one on, both away from their defaults, so a file written from
    // the defaults would not match.
    set_shown("rovers", false);
    set_shown("history", true);
    ux().serialize();
    EXPECT_EQ(read_text_file(map().filename()),
              "{\n"
              "    \"vision_circles\": true,\n"
              "    \"rovers\": false,\n"
              "    \"objects\": true,\n"
              "    \"entity_names\": true,\n"
              "    \"entity_data\": true,\n"
              "    \"static_object_names\": true,\n"
              "    \"geometry\": true,\n"
              "    \"history\": true,\n"
              "    \"paths_and_areas\": true\n"
              "}");
}

// The map display reads map.json when the interface is built, so these tests write it first.
class MapFileTest : public UxTest {
protected:
    // With false the base fixture leaves the interface unbuilt, and ux() has nothing to offer
    // until build_with has run.
    MapFileTest() : UxTest(false) {}
    std::filesystem::path file() { return world.game.services.data_dir / "map.json"; }
    // Writes the file first and then builds the interface, which reads it. It may be called again
    // within a test: each call replaces the file and builds the interface anew.
    void build_with(const std::string& text) {
        write_text_file(file(), text);
        world.game.init_screen(world.window);
    }
    bool shown(std::string_view layer) { return ux().map_display->get_layer(layer)->visible; }
};

TEST_F(MapFileTest, SavedSwitchesComeBackAndUnknownMembersAreIgnored) {
    // The members stand in another order than the layers and leave most of them out. The later
    // save still holds every layer in the order of layer_names, and "weather" is gone from it.
    build_with(R"({"history": true, "rovers": false, "weather": false})");
    EXPECT_TRUE(shown("history"));
    EXPECT_FALSE(shown("rovers"));
    EXPECT_TRUE(shown("objects")) << "a layer without a member keeps its default";
    EXPECT_FALSE(world.game_log.contains("WARNING"));
    ux().serialize();
    // The ordered JSON type keeps members as they stand in the file; a sorting one would hide a
    // wrong order.
    auto json = OrderedJson::parse(read_text_file(file()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>(MapDisplay::layer_names.begin(), MapDisplay::layer_names.end())));
    EXPECT_EQ(json["history"], true);
    EXPECT_EQ(json["rovers"], false);
}

TEST_F(MapFileTest, UnreadableFileLeavesDefaultsAndIsKept) {
    // The first text breaks off in the middle of a value and cannot be parsed; the second is valid
    // JSON but an array instead of an object. Both count as unreadable.
    for (const char* text : {"{\"rovers\": fal", "[true, false]"}) {
        // Removed so that each round starts without a kept copy and has to produce its own.
        std::filesystem::remove(file().string() + ".bad");
        build_with(text);
        EXPECT_TRUE(shown("rovers")) << text;
        EXPECT_FALSE(shown("history")) << text;
        EXPECT_TRUE(world.game_log.contains("WARNING")) << text;
        EXPECT_EQ(read_text_file(file().string() + ".bad"), text);
    }
}

TEST_F(MapFileTest, ValueThatIsNoBooleanKeepsItsDefault) {
    // The 1 is not taken as true: history keeps its default of false, as rovers keeps true beside
    // the string. The valid "objects" in the same file still takes effect, so one bad member does
    // not discard the others.
    build_with(R"({"rovers": "no", "history": 1, "objects": false})");
    EXPECT_TRUE(shown("rovers"));
    EXPECT_FALSE(shown("history"));
    EXPECT_FALSE(shown("objects"));
    EXPECT_TRUE(world.game_log.contains("WARNING"));
}

// A wreck far outside the window is left out before its texts are made; one that reaches into the
// window with any part (its cross, "wreck" or a long name) is drawn whole. Both when the wreck is
// listed as it is and when the fog of war shows it, which keeps a sketch of it that the map reads
// instead of the drone.
class WreckAtTheEdgeTest : public MapDisplayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WreckAtTheEdgeTest, WreckIsLeftOutOnlyWhenNothingOfItReachesTheWindow) {
    const bool through_fog = GetParam();
    auto drone_class = std::make_shared<DroneClass>(world.game.own_drone_set.builtins.TrackedRover);
    // The long name stretches the label: sixty letters alone measure 420 pixels at 7 pixels each,
    // so a wreck well left of the window can still reach into it.
    drone_class->own.class_name = std::string(60, 'L');
    drone_class->own.wreck_cross_size = 30;
    Rover& wreck =
        probe_scene.add_rover(std::make_unique<Rover>(drone_class, Position(0, 0), "#7", probe_scene, false));
    // Damage equal to the maximum is what makes it a wreck; the assertion after it guards the rest
    // of the test against drawing a live drone.
    wreck.damage = wreck.max_damage();
    ASSERT_FALSE(wreck.alive());
    // An own drone that sees the whole battlefield, for the fog of war to show the wreck.
    auto eye_class = std::make_shared<DroneClass>(world.game.own_drone_set.builtins.TrackedRover);
    eye_class->own.class_name = "Eye";
    eye_class->own.detect_distance = 1e6;
    probe_scene.add_rover(std::make_unique<Rover>(eye_class, Position(0, 0), "#8", probe_scene, false));
    const std::string name = wreck.name();
    const Color color = *wreck.get_color();
    // Origin and scale are read from the screen so that drawn_at can turn the mapping round and
    // place the wreck at a wanted pixel.
    const Vec2 origin = ux().screen.world_to_screen({0, 0}, {0, 0});
    const double scale = ux().screen.pixels_per_meter();
    const Size window = canvas().size();

    // Where the wreck's parts lie with its point at p, measured as the recording canvas measures.
    auto reaches_window = [&](Vec2 p) {
        const RectF parts[] = {{p.x - 30, p.y - 30, 60, 60},
                               {p.x + 15, p.y - 10, 7.0 * double(name.size()), 15},
                               {p.x + 15, p.y + 5, 7.0 * 5, 15}};
        // A part that merely touches an edge counts as reaching the window, so the map has to draw
        // the wreck there too.
        for (const RectF& r : parts)
            if (r.x + r.w >= 0 && r.y + r.h >= 0 && r.x <= window.w && r.y <= window.h) return true;
        return false;
    };
    auto drawn_at = [&](Vec2 p) {
        // With the origin at (1280, 540) and 5 pixels per metre, pixel (1900, 500) becomes 620 / 5
        // = 124 m and 40 / 5 = 8 m; y is subtracted the other way round because it grows upwards
        // in the world.
        wreck.position().x = (p.x - origin.x) / scale;
        wreck.position().y = (origin.y - p.y) / scale;
        probe_scene.show(wreck);  // lists it, and forgets what the fog of war knew of it
        if (through_fog) {
            // This has to follow the move and show: the sketch is made from what the seeing drone
            // finds now, and one made earlier would belong to the previous place.
            probe_scene.actualize_visible_objects();
            const auto& visible = probe_scene.get_all_visible_objects();
            // Sketches are stored in step with the visible objects, so the wreck's index in one
            // list finds its sketch in the other. A non-null sketch proves that the drawing below
            // takes the fog of war's path.
            const auto at = std::find(visible.begin(), visible.end(), &wreck) - visible.begin();
            EXPECT_NE(probe_scene.get_visible_wreck_sketches().at(std::size_t(at)), nullptr);
        }
        draw_map();
        EXPECT_EQ(ux().screen.world_to_screen(wreck.position().vector2(), {0, 0}), p);
        return std::pair{canvas().has_text(name) && canvas().has_text("wreck"), ops_in(color).size()};
    };

    int left_out = 0;
    std::vector<Vec2> points;
    // One row crosses the left and right edges, and two columns cross the top and bottom. At x =
    // -200 the cross ends at -170 and "wreck" at -150, so only the name can reach the window; at x
    // = 1900 the cross spans 1870 to 1930 and the texts begin at 1915.
    for (double x = -2500; x <= 4000; x += 9.5) points.push_back({x, 500});
    for (double y = -1500; y <= 2500; y += 3.5) points.push_back({-200, y});
    for (double y = -1500; y <= 2500; y += 3.5) points.push_back({1900, y});
    for (Vec2 p : points) {
        auto [texts, ops] = drawn_at(p);
        // The check is one-sided. A wreck that reaches the window must be drawn with its four
        // operations, while one just outside may be drawn or left out, which gives the map room
        // for a cautious estimate.
        if (reaches_window(p)) {
            EXPECT_TRUE(texts) << "wreck at " << p.x << ", " << p.y;
            EXPECT_EQ(ops, 4u) << "wreck at " << p.x << ", " << p.y;
        } else if (ops == 0) {
            ++left_out;
        }
    }
    // Far away on every side, nothing at all is drawn.
    for (Vec2 p : {Vec2{-3000, 500}, Vec2{5000, 500}, Vec2{900, -1000}, Vec2{900, 2500}}) {
        auto [texts, ops] = drawn_at(p);
        EXPECT_FALSE(texts);
        EXPECT_EQ(ops, 0u) << "wreck at " << p.x << ", " << p.y;
    }
    // Without this bound a map that left out nothing near the window would pass the sweep. More
    // than 300 of its 2971 points must have drawn nothing.
    EXPECT_GT(left_out, 300);
}

// Bool runs the test twice, with false for the wreck listed as it is and true for the wreck seen
// through the fog of war.
INSTANTIATE_TEST_SUITE_P(ListedOrSeen, WreckAtTheEdgeTest, ::testing::Bool());
