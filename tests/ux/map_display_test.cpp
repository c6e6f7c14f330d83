#include "ux/map_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "io/json_file.h"
#include "scene/scene.h"
#include "ux/screen.h"
#include "ux_fixture.h"

namespace {

// A map object with the entries, texts, name and colour the test gives it; once visible it stays so.
class ProbeObject : public SceneObject {
public:
    ProbeObject(Vec2 at, std::string_view own_layer, DrawEntries entries, std::vector<std::string> texts,
                std::string name, std::optional<Color> c)
        : SceneObject(Position(at.x, at.y)),
          own_layer(own_layer),
          entries(std::move(entries)),
          texts(std::move(texts)),
          name(std::move(name)) {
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
    void get_drawing_functions(double, DrawEntries& out) const override {
        out.insert(out.end(), entries.begin(), entries.end());
    }
};

// A bare scene (border stones and the path only) that takes probe objects into its object list.
class ProbeScene : public Scene {
public:
    using Scene::Scene;
    ProbeObject& add(std::unique_ptr<ProbeObject> object) {
        ProbeObject& ref = *object;
        scene_.push_back(std::move(object));
        actualize_visible_objects();
        return ref;
    }
};

constexpr Color A_COLOR{1, 2, 3};
constexpr Color B_COLOR{4, 5, 6};

}  // namespace

class MapDisplayTest : public UxTest {
protected:
    MapDisplayTest() : probe_scene(world.game) {
        world.game.set_scene(&probe_scene);
        probe_scene.map_position.x = 0;
        probe_scene.map_position.y = 0;
    }
    MapDisplay& map() { return *ux().map_display; }
    void set_shown(std::string_view layer, bool shown) { map().get_layer(layer)->visible = shown; }
    // The operations of one colour: what the probe objects drew.
    std::vector<CanvasOp> ops_in(Color color) {
        std::vector<CanvasOp> out;
        for (const auto& op : canvas().ops)
            if (op.color == color) out.push_back(op);
        return out;
    }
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
    draw_map();
    std::vector<std::pair<double, Vec2>> drawn;  // radius (or -1 for the rectangle) and place
    for (const auto& op : canvas().ops) {
        if (op.color == A_COLOR || op.color == B_COLOR)
            drawn.push_back({op.kind == CanvasOp::circle ? op.radius : -1, op.a});
    }
    // At zoom 5 with the map centred on the origin, (0, 0) is pixel (1280, 540) and (10, 10) m is (1330, 490).
    std::vector<std::pair<double, Vec2>> expected{
        {20, {1281, 542}}, {30, {1330, 490}}, {40, {1325, 490}}, {10, {1280, 540}}, {-1, {1330, 490}}};
    EXPECT_EQ(drawn, expected);
}

TEST_F(MapDisplayTest, TextsAndNameSitBesideTheObject) {
    probe_scene.add(std::make_unique<ProbeObject>(Vec2{10, 10}, "objects", DrawEntries{},
                                                  std::vector<std::string>{"one", "two", "three"}, "Probe", A_COLOR));
    draw_map();
    auto ops = ops_in(A_COLOR);
    ASSERT_EQ(ops.size(), 4u);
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

    set_shown("entity_data", true);
    set_shown("rovers", false);
    draw_map();
    EXPECT_EQ(kinds_drawn(), (std::vector<std::string>{"r50"})) << "the vision disc has a layer of its own";

    set_shown("rovers", true);
    set_shown("entity_names", false);
    draw_map();
    EXPECT_EQ(kinds_drawn(), (std::vector<std::string>{"r50", "r5", "data"}));

    // An empty name shows nothing, nor does an object without a colour.
    set_shown("entity_names", true);
    drone.name = "";
    draw_map();
    EXPECT_EQ(kinds_drawn(), (std::vector<std::string>{"r50", "r5", "data"}));
}

TEST_F(MapDisplayTest, AnEntryOnNoLayerStopsTheProgram) {
    probe_scene.add(std::make_unique<ProbeObject>(Vec2{0, 0}, "objects",
                                                  DrawEntries{{CircleShape{5, A_COLOR}, {0, 0}, "clouds"}},
                                                  std::vector<std::string>{}, "", std::nullopt));
    try {
        draw_map();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "'clouds' is not a valid MapDisplay layer name");
    }
}

TEST_F(MapDisplayTest, LayersAreWrittenInOrderAsFourSpaceJson) {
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
    MapFileTest() : UxTest(false) {}
    std::filesystem::path file() { return world.game.services.data_dir / "map.json"; }
    void build_with(const std::string& text) {
        write_text_file(file(), text);
        world.game.init_screen(world.window);
    }
    bool shown(std::string_view layer) { return ux().map_display->get_layer(layer)->visible; }
};

TEST_F(MapFileTest, SavedSwitchesComeBackAndUnknownMembersAreIgnored) {
    build_with(R"({"history": true, "rovers": false, "weather": false})");
    EXPECT_TRUE(shown("history"));
    EXPECT_FALSE(shown("rovers"));
    EXPECT_TRUE(shown("objects")) << "a layer without a member keeps its default";
    EXPECT_FALSE(world.game_log.contains("WARNING"));
    ux().serialize();
    auto json = OrderedJson::parse(read_text_file(file()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>(MapDisplay::layer_names.begin(), MapDisplay::layer_names.end())));
    EXPECT_EQ(json["history"], true);
    EXPECT_EQ(json["rovers"], false);
}

TEST_F(MapFileTest, UnreadableFileLeavesDefaultsAndIsKept) {
    for (const char* text : {"{\"rovers\": fal", "[true, false]"}) {
        std::filesystem::remove(file().string() + ".bad");
        build_with(text);
        EXPECT_TRUE(shown("rovers")) << text;
        EXPECT_FALSE(shown("history")) << text;
        EXPECT_TRUE(world.game_log.contains("WARNING")) << text;
        EXPECT_EQ(read_text_file(file().string() + ".bad"), text);
    }
}

TEST_F(MapFileTest, ValueThatIsNoBooleanKeepsItsDefault) {
    build_with(R"({"rovers": "no", "history": 1, "objects": false})");
    EXPECT_TRUE(shown("rovers"));
    EXPECT_FALSE(shown("history"));
    EXPECT_FALSE(shown("objects"));
    EXPECT_TRUE(world.game_log.contains("WARNING"));
}
