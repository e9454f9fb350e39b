/*
 * Hands each sound request to JavaScript functions and keeps no sounds or playing state on this
 * side. The constructor attaches once and stores the answer in available_, which guards every
 * later call, so without Web Audio each request does nothing.
 */
#include "platform/audio/web/WebAudio.h"

#include "platform/core/Log.h"

// AudioLibrary.js
extern "C" {
int orderup_audio_attach(const char* folder);
void orderup_audio_detach();
// DeviceState reads 1 as open, 0 as waiting for a press and any other value as unavailable.
int orderup_audio_state();
void orderup_audio_effect(const char* name, int repeats);
void orderup_audio_stop_effect(const char* name);
void orderup_audio_music(const char* name, double fadeSeconds);
void orderup_audio_end_music(double fadeSeconds);
void orderup_audio_pause();
void orderup_audio_resume();
}

namespace audio {

WebAudio::WebAudio(const std::string& soundsUrl) {
    available_ = orderup_audio_attach(soundsUrl.c_str()) != 0;
    if (!available_) core::Log::Info("audio: this browser has no Web Audio; the game plays silent");
}

WebAudio::~WebAudio() {
    // Detach runs only after an attach that succeeded.
    if (available_) orderup_audio_detach();
}

WebAudio::Device WebAudio::DeviceState() const {
    if (!available_) return Device::Unavailable;
    // Asked afresh each time, because a press on the page can start the device without any call
    // from here.
    switch (orderup_audio_state()) {
        case 1:
            return Device::Open;
        case 0:
            return Device::WaitingForPress;
        default:
            return Device::Unavailable;
    }
}

void WebAudio::StartEffect(const std::string& name, int repeats) {
    // The pointer belongs to the caller's string, so the text can be counted on only during the
    // call.
    if (available_) orderup_audio_effect(name.c_str(), repeats);
}

void WebAudio::EndEffect(const std::string& name) {
    if (available_) orderup_audio_stop_effect(name.c_str());
}

void WebAudio::StartMusic(const std::string& name, double fadeSeconds) {
    if (available_) orderup_audio_music(name.c_str(), fadeSeconds);
}

void WebAudio::EndMusic(double fadeSeconds) {
    if (available_) orderup_audio_end_music(fadeSeconds);
}

void WebAudio::PauseOutput() {
    if (available_) orderup_audio_pause();
}

void WebAudio::ResumeOutput() {
    if (available_) orderup_audio_resume();
}

}  // namespace audio
