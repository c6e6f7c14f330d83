#include "platform/mixer_sound.h"

#include <thread>

#include "platform/sdl_fixture.h"
#include "platform/system_clock.h"

namespace {

class SoundTest : public SdlTest {
protected:
    RecordingLogger log;
};

TEST_F(SoundTest, DummyDriverOpensAudio) { EXPECT_TRUE(system->audio_open()); }

TEST_F(SoundTest, ShippedSoundFilesDecode) {
    for (const char* name : {"spawned_own.flac", "spawned_enemy.wav", "detonation.wav"}) {
        std::filesystem::path path = source_snd_dir() / name;
        MixMusicPtr music(Mix_LoadMUS(path.c_str()));
        EXPECT_NE(music, nullptr) << path << ": " << Mix_GetError();
        EXPECT_LT(std::filesystem::file_size(path), 100u * 1024) << path;
    }
}

TEST_F(SoundTest, PlayStartsTheSoundAndANewOneReplacesIt) {
    MixerSound sound(source_snd_dir(), true, log);
    sound.play("detonation.wav");
    EXPECT_TRUE(sound.playing());
    sound.play("spawned_own.flac");
    EXPECT_TRUE(sound.playing());
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME * 8 / 10);
    EXPECT_TRUE(log.records.empty());
}

TEST_F(SoundTest, MissingFileWarnsOnceAndTheGameGoesOn) {
    MixerSound sound(source_snd_dir(), true, log);
    for (int i = 0; i < 4; ++i) sound.play("no_such_sound.wav");
    EXPECT_FALSE(sound.playing());
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_NE(log.records[0].find("WARNING:"), std::string::npos);
    sound.play("spawned_enemy.wav");
    EXPECT_TRUE(sound.playing());
}

TEST_F(SoundTest, WithoutAudioNothingPlaysAndOneWarningIsLogged) {
    MixerSound sound(source_snd_dir(), false, log);
    for (int i = 0; i < 3; ++i) sound.play("detonation.wav");
    EXPECT_FALSE(sound.playing());
    EXPECT_EQ(log.records.size(), 1u);
}

TEST(SystemClockTest, SleepWaitsAndTimeMovesForward) {
    SystemClock clock;
    double t0 = clock.now();
    clock.sleep(0.05);
    double t1 = clock.now();
    EXPECT_GE(t1 - t0, 0.049);
    EXPECT_LT(t1 - t0, 1.0);
}

}  // namespace
