/*
 * Exercises the set of drone classes, the built-in ones and those the player clones, together with
 * the JSON files that keep the latter. Each test builds a DroneSet on a temporary folder, changes
 * it, and looks at the classes, the files, the status bar or the log. Building a second set on the
 * same folder plays a restart: whatever it knows of the player's classes came through the files.
 * Names come from scripted draws, so the names a clone will get are known beforehand. A last test
 * covers the names accepted for a class by themselves.
 */
#include "drone_set.h"

#include <gtest/gtest.h>

#include <sstream>

#include "chassis/chassis.h"
#include "drone_names.h"
#include "modes/mode.h"
#include "support/fakes.h"
#include "ux/statusbar.h"

namespace fs = std::filesystem;

namespace {

// Hands out the given draws in turn (then counts on from the last), and remembers the ranges asked.
class DrawSequence : public RandomSource {
public:
    // Needs at least one draw, because the counting on starts from the last one.
    explicit DrawSequence(std::vector<int> draws) : draws(std::move(draws)) {}
    // The range is recorded but not applied, so a test has to give draws that fit it. With draws
    // {0} the results are 0, 1, 2 and so on; with {0, 101} they are 0, 101, 102.
    int uniform_int(int lo, int hi) override {
        ranges.emplace_back(lo, hi);
        int value = next < draws.size() ? draws[next] : draws.back() + static_cast<int>(next - draws.size()) + 1;
        ++next;
        return value;
    }
    std::vector<int> draws;
    std::size_t next = 0;
    std::vector<std::pair<int, int>> ranges;
};

// A drone set on a temporary drones directory, with the draws 0, 1, 2, ... (Alice, Amelia, ...).
struct DroneSetTest : ::testing::Test {
    TempDir dir;
    std::ostringstream out;
    // Writes to out, which therefore has to be declared before it.
    Statusbar status_bar{out};
    DrawSequence random{{0}};
    RecordingLogger logger;
    // Only a path: the folder does not exist until something is written into it.
    fs::path drones = dir.path() / "drones";

    // The set works with the fixture's own status bar, random source and logger. A second call
    // gives a set that shares the folder and goes on with the same draws, but starts with the
    // built-in classes alone.
    std::unique_ptr<DroneSet> make_set() { return std::make_unique<DroneSet>(status_bar, random, logger, drones); }
    std::vector<std::string> names(const DroneSet& set) {
        std::vector<std::string> out;
        for (const auto& c : set.classes) out.push_back(c->class_name());
        return out;
    }
    std::vector<std::string> files() {
        std::vector<std::string> out;
        // Iterating over a folder that does not exist would throw, and a test that has written
        // nothing has none.
        if (fs::exists(drones))
            for (const auto& entry : fs::directory_iterator(drones)) out.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// In the order of DroneSet's classes; the player's classes follow, so the first of them has index
// 6. "Peon" is the one the code calls TrackedRover.
const std::vector<std::string> builtin_names{"Peon", "Sprinter", "Bobby", "Falcon", "Runner", "Transponder"};

TEST_F(DroneSetTest, StartsWithTheSixBuiltinClassesInOrder) {
    auto set = make_set();
    EXPECT_EQ(names(*set), builtin_names);
    // Compares pointers: the list and builtins share one object, so a change through either is
    // seen in both.
    EXPECT_EQ(set->classes[0], set->builtins.TrackedRover);
    set->serialize();
    EXPECT_TRUE(files().empty());  // built-in classes are never written
}

TEST_F(DroneSetTest, CloningWritesTheClassFileExactly) {
    auto set = make_set();
    auto clone = set->clone(set->builtins.FastTrackedRover);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->class_name(), "Alice");
    EXPECT_EQ(clone->parent, set->builtins.FastTrackedRover);
    EXPECT_TRUE(clone->user_defined());
    EXPECT_EQ(set->classes.back(), clone);
    // The clone has changed nothing, yet the inherited values are written out in full. The
    // comparison also fixes the order of the keys, the indent of four spaces, whole numbers
    // without a decimal point and the lack of a line break at the end.
    EXPECT_EQ(read_text_file(drones / "Alice.json"),
              "{\n"
              "    \"chassis_class\": \"FastSimpleChassis\",\n"
              "    \"class_name\": \"Alice\",\n"
              "    \"detect_distance\": 40,\n"
              "    \"detonation_damage\": 10000,\n"
              "    \"max_damage\": 500,\n"
              "    \"spawn_key\": 97,\n"
              "    \"strategy_after_spawn\": \"DestroyClosestEnemy\"\n"
              "}");
    ASSERT_FALSE(status_bar.messages().empty());
    EXPECT_EQ(status_bar.messages()[0].message, "Created new drone class Alice. Adjust it's parameters.");
    EXPECT_EQ(status_bar.messages()[0].color, Statusbar::WARNING_COLOR);
}

TEST_F(DroneSetTest, FractionalValuesAreWrittenInTheirShortestForm) {
    auto set = make_set();
    auto clone = set->clone(set->builtins.TrackedRover);
    clone->own.detect_distance = 12.5;
    clone->own.detonation_damage = 0.1;
    // There are two layers of optional here: an empty outer one means "take the parent's key", an
    // outer one holding nothing means "no key". Assigning std::nullopt would clear the outer layer
    // and bring the parent's key back, so the inner one is emplaced.
    clone->own.spawn_key.emplace(std::nullopt);
    set->serialize();
    std::string text = read_text_file(drones / "Alice.json");
    EXPECT_NE(text.find("\"detect_distance\": 12.5,"), std::string::npos);
    EXPECT_NE(text.find("\"detonation_damage\": 0.1,"), std::string::npos);
    EXPECT_NE(text.find("\"max_damage\": 1000,"), std::string::npos);
    EXPECT_NE(text.find("\"spawn_key\": null,"), std::string::npos);
}

TEST_F(DroneSetTest, NamesAreDrawnAgainWhileTaken) {
    // The second clone uses up 0 and 33, the third 0, 43 and 199. Ines stands in the list twice,
    // at 33 and 43, so what is taken has to be decided by the name and not by its index.
    random.draws = {0, 0, 33, 0, 43, 199};  // Alice, Alice again, Ines, Alice, Ines again, Theodora
    auto set = make_set();
    EXPECT_EQ(set->clone(set->builtins.TrackedRover)->class_name(), "Alice");
    EXPECT_EQ(set->clone(set->builtins.TrackedRover)->class_name(), "Ines");
    EXPECT_EQ(set->clone(set->builtins.TrackedRover)->class_name(), "Theodora");
    // Both ends are included: 199 is the last name and was drawn above.
    for (const auto& range : random.ranges) EXPECT_EQ(range, (std::pair<int, int>{0, 199}));
    EXPECT_EQ(possible_drone_names[43], "Ines");
}

// The letter is sought among the classes present, not counted up, so deleting the class that holds
// A makes A free again for the next clone.
TEST_F(DroneSetTest, TheFirstFreeLetterIsTheSpawnKey) {
    auto set = make_set();
    auto first = set->clone(set->builtins.TrackedRover);
    auto second = set->clone(set->builtins.TrackedRover);
    EXPECT_EQ(first->spawn_key(), keys::letter('A'));
    EXPECT_EQ(second->spawn_key(), keys::letter('B'));
    set->delete_class(first);
    auto third = set->clone(second);  // a clone of a clone gets a letter of its own, not its parent's
    EXPECT_EQ(third->spawn_key(), keys::letter('A'));
}

TEST_F(DroneSetTest, CloningStopsAtThirtyClasses) {
    auto set = make_set();
    // Six built-in classes and 24 clones make the 30. The draws count up from 0, which gives every
    // clone a new name.
    for (int i = 0; i < 24; ++i) ASSERT_NE(set->clone(set->builtins.TrackedRover), nullptr);
    // Noted so that the refused clone below can be shown to have written nothing.
    auto before = files();
    ASSERT_EQ(before.size(), 24u);
    std::string alice = read_text_file(drones / "Alice.json");

    EXPECT_EQ(set->clone(set->builtins.TrackedRover), nullptr);
    EXPECT_EQ(set->classes.size(), 30u);
    EXPECT_EQ(status_bar.messages()[0].message,
              "You have reached maximum of 30 drone classes. Delete some old ones to add new.");
    EXPECT_EQ(status_bar.messages()[0].color, Statusbar::ERROR_COLOR);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(read_text_file(drones / "Alice.json"), alice);

    set->delete_class(set->classes.back());
    EXPECT_NE(set->clone(set->builtins.TrackedRover), nullptr);
}

TEST_F(DroneSetTest, DeletingRemovesTheClassAndItsFile) {
    auto set = make_set();
    auto alice = set->clone(set->builtins.TrackedRover);
    auto amelia = set->clone(set->builtins.TrackedRover);
    amelia->own.detonation_damage = 60000;  // an edit that only the delete writes
    // Deleting also writes the classes that remain, so Amelia's file gets the edit without a call
    // to serialize.
    set->delete_class(alice);
    EXPECT_EQ(names(*set).back(), "Amelia");
    EXPECT_EQ(set->classes.size(), 7u);
    EXPECT_EQ(files(), std::vector<std::string>{"Amelia.json"});
    EXPECT_NE(read_text_file(drones / "Amelia.json").find("\"detonation_damage\": 60000"), std::string::npos);
    EXPECT_EQ(status_bar.messages()[0].message, "Removed drone class Alice.");

    fs::remove(drones / "Amelia.json");  // a file that is already gone is no error
    set->delete_class(amelia);
    EXPECT_EQ(names(*set), builtin_names);
    EXPECT_EQ(status_bar.messages()[0].message, "Removed drone class Amelia.");

    set->delete_class(set->builtins.TrackedRover);  // built-in classes stay
    EXPECT_EQ(names(*set), builtin_names);
}

TEST_F(DroneSetTest, RestoresInFileNameOrderFromPeonSkippingBuiltinNames) {
    write_text_file(drones / "Zofia.json", R"({"class_name": "Zofia", "max_damage": 700})");
    write_text_file(drones / "Alice.json", R"({"class_name": "Alice", "spawn_key": 97})");
    // The name of a built-in class does not let a file change it: Peon keeps its 1000 instead of
    // taking 5.
    write_text_file(drones / "Peon.json", R"({"class_name": "Peon", "max_damage": 5})");
    write_text_file(drones / "notes.txt", "not a class");
    auto set = make_set();
    // The list gives the names of the JSON files without their ending. It still has Peon in it,
    // because built-in names are passed over only when the files are read.
    EXPECT_EQ(set->get_serialized_class_names(), (std::vector<std::string>{"Alice", "Peon", "Zofia"}));
    set->deserialize();
    auto expected = builtin_names;
    expected.insert(expected.end(), {"Alice", "Zofia"});
    EXPECT_EQ(names(*set), expected);
    EXPECT_EQ(set->builtins.TrackedRover->max_damage(), 1000);
    const auto& alice = *set->classes[6];
    const auto& zofia = *set->classes[7];
    EXPECT_EQ(alice.parent, set->builtins.TrackedRover);
    EXPECT_TRUE(alice.user_defined());
    // Alice.json says nothing of max_damage, so the value is Peon's.
    EXPECT_EQ(alice.max_damage(), 1000);
    EXPECT_EQ(zofia.max_damage(), 700);
    EXPECT_EQ(zofia.spawn_key(), keys::digit(1));  // a key the file lacks comes from Peon
    // Key 97 in Alice's file is the letter A, which leaves B as the first free one.
    EXPECT_EQ(set->get_free_spawn_key(), keys::letter('B'));

    set->deserialize();  // a second pass adds nothing
    EXPECT_EQ(set->classes.size(), 8u);
}

// A kind that is text but not known is no reason to skip a file: that one value is ignored and the
// rest is kept. A value of the wrong type is treated differently and costs the whole file, as
// SkippedFilesSayWhatWasWrong shows.
TEST_F(DroneSetTest, UnknownKindsKeepPeonsAndTheNameInsideTheFileWins) {
    write_text_file(drones / "Odd.json", R"({"chassis_class": "JetChassis", "class_name": "Margot",
        "strategy_after_spawn": "ModeTurn", "detect_distance": 7.5})");
    // Has no class_name, so the class is called after the file.
    write_text_file(drones / "Quick.json", R"({"chassis_class": "SuperFastSimpleChassis",
        "strategy_after_spawn": "MerryGoRound"})");
    auto set = make_set();
    set->deserialize();
    ASSERT_EQ(set->classes.size(), 8u);
    const auto& odd = *set->classes[6];
    EXPECT_EQ(odd.class_name(), "Margot");
    // Chassis kinds are compared by address; each is a single object.
    EXPECT_EQ(odd.chassis_class(), &chassis_kinds::SimpleChassis);
    EXPECT_EQ(odd.strategy_after_spawn().class_name, "RoamAndDestroy");  // ModeTurn needs more than a driver
    EXPECT_EQ(odd.detect_distance(), 7.5);
    const auto& quick = *set->classes[7];
    EXPECT_EQ(quick.class_name(), "Quick");
    EXPECT_EQ(quick.chassis_class(), &chassis_kinds::SuperFastSimpleChassis);
    EXPECT_EQ(quick.strategy_after_spawn().class_name, "MerryGoRound");
}

TEST_F(DroneSetTest, ADeletedClassReadFromAFileOfAnotherNameStaysDeleted) {
    write_text_file(drones / "x.json", R"({"class_name": "Bob", "detect_distance": 7.5})");
    write_text_file(drones / "Keep.json", R"({"detect_distance": 9.0})");
    {
        auto set = make_set();
        set->deserialize();
        // Bob is written under his own name while x.json stays, so two files now describe him.
        // Deleting the class has to remove both, or the next start would bring him back from
        // x.json.
        set->serialize();
        EXPECT_EQ(files(), (std::vector<std::string>{"Bob.json", "Keep.json", "x.json"}));
        ASSERT_EQ(names(*set).back(), "Bob");  // files are read in name order: Keep, then x
        set->delete_class(set->classes.back());
        EXPECT_EQ(files(), (std::vector<std::string>{"Keep.json"}));
    }
    auto next_start = make_set();
    next_start->deserialize();
    EXPECT_EQ(names(*next_start).back(), "Keep");
    EXPECT_EQ(next_start->classes.size(), 7u);
}

// A replay restores the player's classes from the class files its header keeps, read as the game
// reads the drones folder: in the order of the file names. So the files keep the names the classes
// were read from, and the classes come back in the order the game had them. Were they named after
// the classes, "Zulu" from a.json and "Alpha" from b.json would come back as Alpha, Zulu, and what
// acts on a class by its place (the gallery's Tab, the first of two classes with one spawn key)
// would reach the other one.
TEST_F(DroneSetTest, TheClassFilesRestoreTheClassesInTheirOrder) {
    write_text_file(drones / "a.json", R"({"class_name": "Zulu", "spawn_key": 120, "max_damage": 700})");
    write_text_file(drones / "b.json", R"({"class_name": "Alpha", "spawn_key": 120, "max_damage": 800})");
    // An unknown chassis and a distance of 0 are both accepted: the chassis falls back to Peon's,
    // and only a distance below 0 is out of range.
    write_text_file(
        drones / "Mike.json",
        R"({"class_name": "Mike", "spawn_key": 121, "chassis_class": "NoSuchChassis", "detect_distance": 0})");
    auto set = make_set();
    set->deserialize();
    auto expected = builtin_names;
    // Mike comes first because capital letters sort before small ones, so Mike.json stands before
    // a.json.
    expected.insert(expected.end(), {"Mike", "Zulu", "Alpha"});
    ASSERT_EQ(names(*set), expected);

    TempDir replayed_dir;
    // The names from class_files already begin with the drones folder: they are written below the
    // directory itself, and the new set reads from "drones" inside it.
    for (const auto& [name, text] : set->class_files()) write_text_file(replayed_dir.path() / name, text);
    DroneSet replayed(status_bar, random, logger, replayed_dir.path() / "drones");
    replayed.deserialize();
    EXPECT_EQ(names(replayed), expected);
    ASSERT_EQ(replayed.classes.size(), set->classes.size());
    for (std::size_t i = 0; i < set->classes.size(); ++i) {
        EXPECT_EQ(replayed.classes[i]->spawn_key(), set->classes[i]->spawn_key()) << i;
        EXPECT_EQ(replayed.classes[i]->max_damage(), set->classes[i]->max_damage()) << i;
        // The same records: what a class sets itself and what it inherits stay so.
        const DroneClass::Fields& own = replayed.classes[i]->own;
        const DroneClass::Fields& was = set->classes[i]->own;
        EXPECT_EQ(own.max_damage, was.max_damage) << i;
        EXPECT_EQ(own.detect_distance, was.detect_distance) << i;
        EXPECT_EQ(own.detonation_damage, was.detonation_damage) << i;
        EXPECT_EQ(own.chassis_class, was.chassis_class) << i;
        EXPECT_EQ(own.strategy_after_spawn, was.strategy_after_spawn) << i;
        EXPECT_EQ(own.spawn_key, was.spawn_key) << i;
    }
}

TEST_F(DroneSetTest, SkippedFilesSayWhatWasWrong) {
    // One fault for each file, with the reason that its warning must end in.
    struct Case {
        const char* file;
        const char* text;
        const char* why;
    } cases[] = {
        {"a.json", R"({"max_damage": "lots"})", "max_damage is not a number"},
        {"b.json", R"({"max_damage": 1e400})", "not valid JSON"},  // the parser refuses an overflow
        {"c.json", R"({"max_damage": 0})", "max_damage is out of range"},
        {"d.json", R"({"detect_distance": -1})", "detect_distance is out of range"},
        {"e.json", R"({"class_name": 42})", "class_name is not a text"},
        {"f.json", R"({"chassis_class": []})", "chassis_class is not a text"},
        {"g.json", R"({"spawn_key": 97.5})", "spawn_key is neither a key code nor null"},
        {"h.json", R"({"spawn_key": 9999999999})", "spawn_key is out of range"},
        {"i.json", R"({"spawn_key": -9999999999})", "spawn_key is out of range"},
        {"j.json", R"({"strategy_after_spawn": true})", "strategy_after_spawn is not a text"},
        {"k.json", "[1]", "not a JSON object"},
    };
    // All are in the folder before the one deserialize, so a file that is refused must not keep
    // the later ones from being read and reported.
    for (const Case& c : cases) write_text_file(drones / c.file, c.text);
    auto set = make_set();
    set->deserialize();
    EXPECT_EQ(names(*set), builtin_names);
    for (const Case& c : cases) {
        std::string warning = "Skipped drone class file " + (drones / c.file).string() + ": " + c.why;
        EXPECT_TRUE(logger.contains(warning)) << warning;
    }
}

TEST_F(DroneSetTest, HostileFilesAreSkippedLeftUntouchedAndNeverWrittenElsewhere) {
    // Some have names that would lead out of the folder or hide the file, some have values of the
    // wrong type or range, and some are not a JSON object at all. twin.json is sound by itself,
    // but Good.json sorts before it and has taken the name by then.
    const std::pair<const char*, const char*> bad_files[] = {
        {"dots.json", R"({"class_name": "../x"})"},
        {"slash.json", R"({"class_name": "a/b"})"},
        {"hidden.json", R"({"class_name": ".hidden"})"},
        {".secret.json", R"({"max_damage": 100})"},
        {"empty_name.json", R"({"class_name": ""})"},
        {"control.json", "{\"class_name\": \"bell\\u0007\"}"},
        {"text_damage.json", R"({"max_damage": "lots"})"},
        {"zero_damage.json", R"({"max_damage": 0})"},
        {"name_number.json", R"({"class_name": 42})"},
        {"float_key.json", R"({"spawn_key": 97.5})"},
        {"huge_key.json", R"({"spawn_key": 9999999999})"},
        {"chassis_list.json", R"({"chassis_class": ["SimpleChassis"]})"},
        {"array.json", R"([1, 2, 3])"},
        {"broken.json", R"({"class_name": "Broken",)"},
        {"blank.json", ""},
        {"twin.json", R"({"class_name": "Good"})"},
    };
    for (const auto& [name, text] : bad_files) write_text_file(drones / name, text);
    write_text_file(drones / "Good.json", R"({"max_damage": 900})");

    auto set = make_set();
    set->deserialize();
    auto expected = builtin_names;
    expected.push_back("Good");
    EXPECT_EQ(names(*set), expected);
    for (const auto& [name, text] : bad_files) {
        SCOPED_TRACE(name);
        // The text must be the same to the last character, so a skipped file stays as the player
        // left it and can still be mended by hand.
        EXPECT_EQ(read_text_file(drones / name), text);
        EXPECT_TRUE(logger.contains(name)) << "no warning for " << name;
    }

    // Cloning and serializing make the set write its files, the moment at which a bad name would
    // become a path: "../x" would end up beside the drones folder, and "a/b" in a folder of its
    // own.
    set->clone(set->classes.back());
    set->serialize();
    EXPECT_FALSE(fs::exists(dir.path() / "x.json"));
    EXPECT_FALSE(fs::exists(drones / "a"));
    EXPECT_FALSE(fs::exists(drones / ".hidden.json"));
    auto listed = files();
    // A skipped file is not set aside under another name either.
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const std::string& f) { return f.ends_with(".bad"); }), 0);
    // 16 bad files, Good and the clone: 18.
    EXPECT_EQ(listed.size(), std::size(bad_files) + 2);  // the bad ones, Good and the new clone
}

TEST_F(DroneSetTest, AMissingDronesDirectoryMeansNoPlayerClasses) {
    auto set = make_set();
    EXPECT_TRUE(set->get_serialized_class_names().empty());
    set->deserialize();
    EXPECT_EQ(names(*set), builtin_names);
}

TEST_F(DroneSetTest, ClonesFollowTheirParentUntilEditedAndStandAloneAfterARestart) {
    random.draws = {0, 101};  // Alice, Zofia, then Julia
    auto set = make_set();
    auto a = set->clone(set->builtins.TrackedRover);
    a->own.detonation_damage = 60000;
    auto b = set->clone(a);
    ASSERT_EQ(b->class_name(), "Zofia");
    EXPECT_EQ(b->detonation_damage(), 60000);
    // The clone has no value of its own yet, so it looks the value up in its parent each time and
    // sees the edit at once. After its own 40000 is set, the parent's next change passes it by.
    a->own.detonation_damage = 70000;
    EXPECT_EQ(b->detonation_damage(), 70000);
    b->own.detonation_damage = 40000;
    a->own.detonation_damage = 75000;
    EXPECT_EQ(b->detonation_damage(), 40000);
    // Put back so that the file holds 70000, which is what the restarted set is asked for.
    a->own.detonation_damage = 70000;
    auto transponder_clone = set->clone(set->builtins.TransponderRover);
    EXPECT_EQ(transponder_clone->downlink_connection_distance(), 300);
    set->serialize();

    auto restarted = make_set();
    restarted->deserialize();
    // Six built-in classes and three clones. They come back sorted by file name and not by age:
    // Alice, then Julia, the Transponder's clone, then Zofia.
    ASSERT_EQ(restarted->classes.size(), 9u);
    auto& alice = restarted->classes[6];
    auto& third = restarted->classes[7];
    auto& zofia = restarted->classes[8];
    EXPECT_EQ(alice->class_name(), "Alice");
    EXPECT_EQ(zofia->class_name(), "Zofia");
    EXPECT_EQ(alice->detonation_damage(), 70000);
    EXPECT_EQ(zofia->detonation_damage(), 40000);
    // The parent is not in the file, so each restored class hangs directly on Peon. An edit of
    // Alice therefore no longer reaches Zofia.
    EXPECT_EQ(zofia->parent, restarted->builtins.TrackedRover);
    alice->own.max_damage = 2000;
    EXPECT_EQ(zofia->max_damage(), 1000);
    // The relay range is not stored: a Transponder clone relays no more after a restart.
    EXPECT_EQ(third->downlink_connection_distance(), std::nullopt);
    // The chassis is in the file, so it survives the restart although the parent it came from does
    // not.
    EXPECT_EQ(third->chassis_class(), &chassis_kinds::FastSimpleChassis);
}

// A class name becomes a file name, so it has to stay a plain one: no separators, no dot in front,
// no control characters and only well-formed UTF-8. Dots inside the name, spaces and letters of
// other scripts are fine, and 200 letters pass where 201 do not.
TEST(SafeClassNameTest, OnlyPlainFileNamesAreSafe) {
    const std::vector<std::string> safe{"Alice", "Zofia 2", "a.b", "Élodie", "x..y", std::string(200, 'a'), "Ζωή 😀"};
    for (const std::string& name : safe) EXPECT_TRUE(is_safe_class_name(name)) << name;
    // The name with a zero byte is built with its length of 5, since a plain literal would end at
    // "nul" and count as a good name.
    const std::vector<std::string> unsafe{"",
                                          ".",
                                          "..",
                                          "../x",
                                          "a/b",
                                          "a\\b",
                                          ".hidden",
                                          "tab\there",
                                          "del\x7f",
                                          std::string("nul\0x", 5),
                                          std::string(201, 'a'),
                                          "\xff\xffPeon",       // bytes that are no UTF-8 text
                                          "Ren\xc3",            // a sequence cut short
                                          "\xc0\xaf",           // an overlong "/"
                                          "\xed\xa0\x80",       // a surrogate
                                          "\xf4\x90\x80\x80"};  // beyond U+10FFFF
    for (const std::string& name : unsafe) EXPECT_FALSE(is_safe_class_name(name)) << name;
}

}  // namespace
