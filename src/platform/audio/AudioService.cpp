/*
 * Turns requests, switches and pauses into backend calls by keeping two names apart: the loop
 * wanted and the loop the backend was last told to play. While paused, music requests and switch
 * changes are only recorded; Reconcile closes the difference at once when unpaused, or when the
 * last Resume arrives.
 */
#include "platform/audio/AudioService.h"

#include <utility>

namespace audio {

void AudioService::PlayEffect(const std::string& name, int repeats) {
    if (!soundOn_ || Paused() || name.empty()) return;
    // Dropping the oldest name before adding keeps the record at kPlayedKept at most.
    if (played_.size() >= kPlayedKept) played_.pop_front();
    played_.push_back(name);
    StartEffect(name, repeats < 0 ? 0 : repeats);
}

void AudioService::StopEffect(const std::string& name) {
    if (!name.empty()) EndEffect(name);
}

void AudioService::PlayMusic(const std::string& name, double fadeSeconds) {
    wanted_ = name;
    if (!Paused()) Reconcile(fadeSeconds);
}

void AudioService::StopMusic(double fadeSeconds) {
    PlayMusic({}, fadeSeconds);
}

void AudioService::Pause() {
    if (pauses_++ == 0) PauseOutput();
}

void AudioService::Resume() {
    // A Resume without a Pause is ignored, so the count never goes below zero. After two pauses
    // the first Resume leaves 1 and returns; the second goes on.
    if (pauses_ == 0 || --pauses_ > 0) return;
    // The paused loop is not the one wanted now: it must not come back for a moment.
    const std::string target = musicOn_ ? wanted_ : std::string();
    const bool changed = target != sounding_;
    if (changed && !sounding_.empty()) {
        EndMusic(0);
        // With the old loop marked as gone, Reconcile below only starts the new one, or does
        // nothing if none is wanted.
        sounding_.clear();
    }
    ResumeOutput();
    if (changed) Reconcile(kAfterPauseFade);
}

void AudioService::SetSoundOn(bool on) {
    soundOn_ = on;
}

void AudioService::SetMusicOn(bool on) {
    musicOn_ = on;
    if (!Paused()) Reconcile(kSwitchFade);
}

std::optional<std::string> AudioService::Music() const {
    if (Paused() || sounding_.empty()) return std::nullopt;
    return sounding_;
}

std::vector<std::string> AudioService::TakePlayed() {
    std::vector<std::string> out(std::make_move_iterator(played_.begin()),
                                 std::make_move_iterator(played_.end()));
    played_.clear();
    return out;
}

void AudioService::Reconcile(double fadeSeconds) {
    const std::string target = musicOn_ ? wanted_ : std::string();
    if (target == sounding_) return;
    if (target.empty())
        EndMusic(fadeSeconds);
    else
        StartMusic(target, fadeSeconds);
    sounding_ = target;
}

}  // namespace audio
