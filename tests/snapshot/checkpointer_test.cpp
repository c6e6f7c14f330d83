#include "snapshot/checkpointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "support/fakes.h"

namespace {

struct Step {
    double seconds;
    bool paused;
    bool focused;
    bool due;
};

}  // namespace

TEST(Checkpointer, IsDueAtTheStartEveryMinuteOfBattleAndWhenPausedOrLeft) {
    TempDir dir;
    Checkpointer checkpoints(dir.path() / "checkpoint.snapshot");
    const Step steps[] = {
        {0.04, false, true, true},     // the battle's first frame
        {30, false, true, false},      //
        {60.1, false, true, true},     // a minute after the last
        {100, false, true, false},     //
        {101, true, true, true},       // paused
        {101, true, true, false},      // still paused: the battle stands still
        {101, false, true, false},     // going on
        {110, false, false, true},     // the window lost the focus
        {111, false, false, false},    // still without it
        {112, false, true, false},     // back
        {113, false, false, true},     // lost again
        {172.9, false, false, false},  // a minute after the last is 173
        {173, false, false, true},
    };
    for (const Step& step : steps)
        EXPECT_EQ(checkpoints.due(step.seconds, step.paused, step.focused), step.due) << "at " << step.seconds;
}

TEST(Checkpointer, EachCheckpointReplacesTheLastWhole) {
    TempDir dir;
    const auto file = dir.path() / "checkpoint.snapshot";
    Checkpointer checkpoints(file);
    checkpoints.keep({}, [](const std::string&) { return std::string("first"); });
    checkpoints.wait();
    EXPECT_EQ(read_text_file(file), "first");
    checkpoints.keep({}, [](const std::string&) { return std::string(100000, 'x'); });
    checkpoints.wait();
    EXPECT_EQ(read_text_file(file), std::string(100000, 'x'));
    EXPECT_EQ(checkpoints.written(), 2);
    // A checkpoint that cannot be made leaves the last one as it was, and says why.
    checkpoints.keep({}, [](const std::string&) -> std::string { throw std::runtime_error("out of memory"); });
    checkpoints.wait();
    EXPECT_EQ(read_text_file(file), std::string(100000, 'x'));
    EXPECT_EQ(checkpoints.error(), "out of memory");
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

// The frame does not wait for the disk: while one checkpoint is being written, keep() returns at
// once, and of two that wait meanwhile only the newer is written.
TEST(Checkpointer, ANewerCheckpointReplacesOneThatWaits) {
    TempDir dir;
    const auto file = dir.path() / "checkpoint.snapshot";
    Checkpointer checkpoints(file);
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    checkpoints.keep({}, [&](const std::string&) {
        started.set_value();
        released.wait();
        return std::string("slow");
    });
    started.get_future().wait();
    std::atomic<bool> stale_made = false;
    checkpoints.keep({}, [&](const std::string&) {
        stale_made = true;
        return std::string("stale");
    });
    checkpoints.keep({}, [](const std::string&) { return std::string("newest"); });
    release.set_value();
    checkpoints.wait();
    EXPECT_EQ(read_text_file(file), "newest");
    EXPECT_FALSE(stale_made);
    EXPECT_EQ(checkpoints.written(), 2);
}

TEST(Checkpointer, ABattleThatEndsRemovesItsCheckpoint) {
    TempDir dir;
    const auto file = dir.path() / "checkpoint.snapshot";
    Checkpointer checkpoints(file);
    checkpoints.keep({}, [](const std::string&) { return std::string("kept"); });
    checkpoints.wait();
    ASSERT_TRUE(std::filesystem::exists(file));
    checkpoints.discard();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Checkpointer, WhatWasHandedOverIsWrittenBeforeItStops) {
    TempDir dir;
    const auto file = dir.path() / "checkpoint.snapshot";
    {
        Checkpointer checkpoints(file);
        checkpoints.keep({}, [](const std::string&) { return std::string("last"); });
    }
    EXPECT_EQ(read_text_file(file), "last");
}

TEST(Checkpointer, AFolderItCannotWriteToIsSaidAndNothingBreaks) {
    TempDir dir;
    write_text_file(dir.path() / "not-a-folder", "x");
    Checkpointer checkpoints(dir.path() / "not-a-folder" / "checkpoint.snapshot");
    checkpoints.keep({}, [](const std::string&) { return std::string("state"); });
    checkpoints.wait();
    EXPECT_EQ(checkpoints.written(), 0);
    EXPECT_NE(checkpoints.error().find("cannot write"), std::string::npos) << checkpoints.error();
}

// The file is made on the thread from the state handed over; once written, the state's memory comes
// back as the room for the next one, once.
TEST(Checkpointer, MakesTheFileFromTheStateAndGivesItsRoomBack) {
    TempDir dir;
    const auto file = dir.path() / "checkpoint.snapshot";
    Checkpointer checkpoints(file);
    EXPECT_EQ(checkpoints.room().capacity(), std::string().capacity()) << "nothing handed over yet";
    checkpoints.keep(std::string(100000, 's') + "tail", [](const std::string& state) { return state.substr(99998); });
    checkpoints.wait();
    EXPECT_EQ(read_text_file(file), "sstail");
    EXPECT_GE(checkpoints.room().capacity(), 100004u);
    EXPECT_EQ(checkpoints.room().capacity(), std::string().capacity()) << "given back once";
}
