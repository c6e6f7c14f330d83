#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "platform/sdl_handles.h"
#include "services.h"

// Plays the game's sound files through the mixer's one music stream at 0.8 of full volume, once
// each; a new sound cuts off the one playing. A missing file or a missing audio device leaves the
// game silent with one warning, not one per sound.
class MixerSound : public SoundPlayer {
public:
    // `snd_dir` holds the sound files; `audio_open` is false when there is no audio device.
    MixerSound(std::filesystem::path snd_dir, bool audio_open, Logger& log);
    ~MixerSound() override;
    MixerSound(const MixerSound&) = delete;
    MixerSound& operator=(const MixerSound&) = delete;

    void play(const std::string& filename) override;
    // Whether a sound is playing right now.
    bool playing() const;

private:
    std::filesystem::path snd_dir_;
    bool audio_open_;
    Logger& log_;
    MixMusicPtr music_;
    bool warned_no_audio_ = false;
    std::set<std::string> warned_files_;
};
