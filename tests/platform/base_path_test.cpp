/*
 * Checks how the game's data folder is found from the program's folder, first as a plain list of
 * candidate paths, then against real folders under a temporary directory. Each fixture test makes
 * its tree first, then searches it and compares the answer with a path in the same tree. The share
 * folder is taken when it holds a sound or font folder, else the program folder on the same terms,
 * else nothing.
 */
#include "platform/base_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.h"

namespace {

namespace fs = std::filesystem;

TEST(DataDirCandidates, InstalledShareFolderFirstThenTheProgramFolder) {
    struct Case {
        std::string program_dir;
        std::vector<fs::path> expected;
    };
    // Each list holds the program folder's parent plus share/velmora, then the program folder,
    // both normalised: "/usr/local/bin/../bin/" becomes "/usr/local/bin", whose parent gives
    // "/usr/local/share/velmora". The root has no parent above it, so "/" yields "/share/velmora"
    // and "/".
    const Case cases[] = {
        {"/usr/bin", {"/usr/share/velmora", "/usr/bin"}},
        // SDL names the folder with a trailing slash.
        {"/usr/bin/", {"/usr/share/velmora", "/usr/bin"}},
        {"/opt/velmora/bin/", {"/opt/velmora/share/velmora", "/opt/velmora/bin"}},
        {"/home/ann/velmora/build/release/",
         {"/home/ann/velmora/build/share/velmora", "/home/ann/velmora/build/release"}},
        {"/usr/local/bin/../bin/", {"/usr/local/share/velmora", "/usr/local/bin"}},
        {"/", {"/share/velmora", "/"}},
    };
    for (const Case& c : cases) EXPECT_EQ(data_dir_candidates(c.program_dir), c.expected) << c.program_dir;
}

// A small tree of folders, each given relative to a fresh temporary directory.
class DataDirTest : public ::testing::Test {
protected:
    void make(const std::vector<std::string>& dirs) {
        // Missing parents are made too, and folders that already exist are no error, so lists may
        // overlap.
        for (const auto& d : dirs) fs::create_directories(tmp.path() / d);
    }
    // Pass a relative path: joining an absolute one would drop the temporary directory and search
    // the real system. A trailing slash survives the join.
    std::optional<fs::path> find(const std::string& program_dir) { return find_data_dir(tmp.path() / program_dir); }
    fs::path at(const std::string& dir) { return tmp.path() / dir; }

    TempDir tmp;
};

TEST_F(DataDirTest, InstalledGameFindsShareVelmoraBesideItsBinFolder) {
    make({"usr/bin", "usr/share/velmora/snd", "usr/share/velmora/fonts"});
    EXPECT_EQ(find("usr/bin/"), at("usr/share/velmora"));
}

TEST_F(DataDirTest, BuildTreeFindsTheCopyInTheProgramFolder) {
    make({"build/release/snd", "build/release/fonts"});
    EXPECT_EQ(find("build/release/"), at("build/release"));
}

TEST_F(DataDirTest, InstalledFolderWinsOverLeftoversBesideTheProgram) {
    // An older install put the data in bin/snd; the current layout is preferred.
    make({"usr/bin/snd", "usr/share/velmora/snd"});
    EXPECT_EQ(find("usr/bin/"), at("usr/share/velmora"));
}

TEST_F(DataDirTest, AFolderWithOnlyOneOfSoundsAndFontsCounts) {
    make({"a/bin", "a/share/velmora/fonts", "b/bin", "b/share/velmora/snd"});
    EXPECT_EQ(find("a/bin"), at("a/share/velmora"));
    EXPECT_EQ(find("b/bin"), at("b/share/velmora"));
}

TEST_F(DataDirTest, AShareFolderWithoutDataIsPassedOver) {
    make({"usr/share/velmora", "usr/bin/snd"});
    EXPECT_EQ(find("usr/bin"), at("usr/bin"));
}

TEST_F(DataDirTest, FilesNamedLikeTheFoldersDoNotCount) {
    make({"usr/bin", "usr/share/velmora"});
    write_text_file(at("usr/share/velmora/snd"), "");
    write_text_file(at("usr/bin/fonts"), "");
    EXPECT_EQ(find("usr/bin"), std::nullopt);
}

TEST_F(DataDirTest, NothingWhenNoDataFolderExists) {
    make({"usr/bin"});
    EXPECT_EQ(find("usr/bin"), std::nullopt);
    // The program folder need not exist either; the search must answer nothing instead of
    // throwing.
    EXPECT_EQ(find("no/such/folder"), std::nullopt);
}

}  // namespace
