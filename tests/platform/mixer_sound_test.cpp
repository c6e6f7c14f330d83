/*
 * Plays intact, missing and damaged sound files through MixerSound and checks what it says is
 * playing and what it logs. The recording logger makes warnings countable: a file that cannot be
 * played costs one warning however often it is asked for, and the next good sound must still
 * start. A last test holds the system clock against a short sleep.
 */
#include "platform/mixer_sound.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/sdl_fixture.h"
#include "platform/system_clock.h"

namespace {

class SoundTest : public SdlTest {
protected:
    // Googletest builds a new fixture for each test, so the records start empty.
    RecordingLogger log;
};

TEST_F(SoundTest, DummyDriverOpensAudio) { EXPECT_TRUE(system->audio_open()); }

TEST_F(SoundTest, ShippedSoundFilesDecode) {
    for (const char* name : {"spawned_own.flac", "spawned_enemy.wav", "detonation.wav"}) {
        std::filesystem::path path = source_snd_dir() / name;
        MixMusicPtr music(Mix_LoadMUS(path.c_str()));
        EXPECT_NE(music, nullptr) << path << ": " << Mix_GetError();
        // Keeps each shipped sound below 100 KiB, 102400 bytes.
        EXPECT_LT(std::filesystem::file_size(path), 100u * 1024) << path;
    }
}

TEST_F(SoundTest, PlayStartsTheSoundAndANewOneReplacesIt) {
    MixerSound sound(source_snd_dir(), true, log);
    sound.play("detonation.wav");
    EXPECT_TRUE(sound.playing());
    sound.play("spawned_own.flac");
    EXPECT_TRUE(sound.playing());
    // An argument of -1 asks for the volume without changing it. With MIX_MAX_VOLUME at 128 the
    // expected value is 128 * 8 / 10 = 102 in whole numbers.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME * 8 / 10);
    EXPECT_TRUE(log.records.empty());
}

TEST_F(SoundTest, MissingFileWarnsOnceAndTheGameGoesOn) {
    MixerSound sound(source_snd_dir(), true, log);
    // Four attempts but one record below: the failure is remembered and not logged again.
    for (int i = 0; i < 4; ++i) sound.play("no_such_sound.wav");
    EXPECT_FALSE(sound.playing());
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_NE(log.records[0].find("WARNING:"), std::string::npos);
    sound.play("spawned_enemy.wav");
    EXPECT_TRUE(sound.playing());
}

TEST_F(SoundTest, WithoutAudioNothingPlaysAndOneWarningIsLogged) {
    // The fixture's audio device is open, so the silence here comes from the false passed in.
    MixerSound sound(source_snd_dir(), false, log);
    for (int i = 0; i < 3; ++i) sound.play("detonation.wav");
    EXPECT_FALSE(sound.playing());
    EXPECT_EQ(log.records.size(), 1u);
}

// Sound files that are cut short or are not what their names say: each is played twice, then a
// good sound. A file the mixer cannot take gives one warning that names it and silence; a cut-off
// file it takes plays what there is. Either way the next sound plays.
TEST_F(SoundTest, BrokenSoundFilesWarnOnceAndTheNextSoundPlays) {
    TempDir dir;
    auto bytes_of = [](const std::filesystem::path& path) { return read_text_file(path); };
    const std::string wav = bytes_of(source_snd_dir() / "detonation.wav");
    const std::string flac = bytes_of(source_snd_dir() / "spawned_own.flac");
    // Makes sure the cuts below really shorten the files; a tiny source would pass through some of
    // them whole.
    ASSERT_GT(wav.size(), 1000u);
    ASSERT_GT(flac.size(), 1000u);
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty.wav", ""},
        {"header_only.wav", wav.substr(0, 44)},
        {"half.wav", wav.substr(0, wav.size() / 2)},
        {"cut_header.wav", wav.substr(0, 20)},
        {"half.flac", flac.substr(0, flac.size() / 2)},
        {"cut_header.flac", flac.substr(0, 30)},
        {"text.wav", "this is not a sound\n"},
        {"font.flac", bytes_of(fallback_font()).substr(0, 50000)},
        {"wav_named.flac", wav},
        {"noise.wav", std::string("RIFF\xff\xff\xff\x7fWAVEfmt ") + std::string(400, '\x7f')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text_file(dir.path() / c.name, c.content);
        // A logger for each case, apart from the fixture's, so that one file's warning is not
        // counted against the next.
        RecordingLogger sound_log;
        MixerSound sound(dir.path(), true, sound_log);
        sound.play(c.name);
        // Playing goes on in the mixer's own thread, so damage further into a file may show only
        // after play() has returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the mixer decode
        sound.play(c.name);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Whether a cut-off file is accepted is left open here: no record passes, but if there is
        // one, it must be the single warning naming this file.
        if (!sound_log.records.empty()) {
            ASSERT_EQ(sound_log.records.size(), 1u) << "one warning per file, not one per sound";
            EXPECT_TRUE(sound_log.records[0].starts_with("WARNING:Cannot play sound")) << sound_log.records[0];
            EXPECT_NE(sound_log.records[0].find(c.name), std::string::npos) << sound_log.records[0];
        }
        // The good sound has to lie in the folder this MixerSound was given. From the second case
        // on the copy already exists, and without overwrite_existing copy_file would throw.
        std::filesystem::copy_file(source_snd_dir() / "detonation.wav", dir.path() / "good.wav",
                                   std::filesystem::copy_options::overwrite_existing);
        sound.play("good.wav");
        EXPECT_TRUE(sound.playing());
        EXPECT_LE(sound_log.records.size(), 1u);
    }
    // The files the mixer cannot take at all were refused with their warning.
    for (const char* refused : {"empty.wav", "text.wav", "cut_header.wav"}) {
        // A new MixerSound remembers no earlier refusal, so each file must bring its warning
        // again.
        RecordingLogger sound_log;
        MixerSound sound(dir.path(), true, sound_log);
        sound.play(refused);
        EXPECT_FALSE(sound.playing()) << refused;
        EXPECT_EQ(sound_log.records.size(), 1u) << refused;
    }
}

TEST(SystemClockTest, SleepWaitsAndTimeMovesForward) {
    SystemClock clock;
    double t0 = clock.now();
    clock.sleep(0.05);
    double t1 = clock.now();
    // Leaves 1 ms for rounding below the 0.05 s asked for; the upper bound is wide because a busy
    // machine may wake the thread late.
    EXPECT_GE(t1 - t0, 0.049);
    EXPECT_LT(t1 - t0, 1.0);
}

}  // namespace
