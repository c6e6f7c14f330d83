/*
 * Each play loads its file afresh into one handle, which holds it until the next play.
 */
#include "platform/mixer_sound.h"

MixerSound::MixerSound(std::filesystem::path snd_dir, bool audio_open, Logger& log)
    : snd_dir_(std::move(snd_dir)), audio_open_(audio_open), log_(log) {}

MixerSound::~MixerSound() {
    // The handle is destroyed after this body, so playback stops first.
    if (music_) Mix_HaltMusic();
}

void MixerSound::play(const std::string& filename) {
    if (!audio_open_) {
        if (!warned_no_audio_) log_.warning("No audio device: sounds are not played");
        warned_no_audio_ = true;
        return;
    }
    if (music_) {
        Mix_HaltMusic();
        music_.reset();
    }
    std::filesystem::path path = snd_dir_ / filename;
    music_.reset(Mix_LoadMUS(path.c_str()));
    if (!music_) {
        // A name is inserted once, so loading and starting share one warning per file.
        if (warned_files_.insert(filename).second)
            log_.warning("Cannot play sound " + path.string() + ": " + Mix_GetError());
        return;
    }
    // In whole numbers 128 * 8 / 10 is 102; dividing 8 / 10 first would give 0.
    Mix_VolumeMusic(MIX_MAX_VOLUME * 8 / 10);
    if (Mix_PlayMusic(music_.get(), 1) != 0 && warned_files_.insert(filename).second)
        log_.warning("Cannot play sound " + path.string() + ": " + Mix_GetError());
}

bool MixerSound::playing() const { return music_ && Mix_PlayingMusic(); }
