/*
 * Stands in for a sound device by writing down what it is asked to do, and holds the backend that
 * the audio facade forwards to. Recording methods append a text line to calls, and several also
 * update public fields, so a test can check the order of calls or the state they leave. A new
 * facade starts with a recording backend until setBackend replaces it.
 */
#include "engine/services/audio.h"

#include <cstdio>

#include "engine/services/context.h"

namespace eng {
namespace {

// %g drops trailing zeros: 0.5f gives "setMusicVolume 0.5" and 1.0f gives "setMusicVolume 1".
std::string withVolume(const char* name, float volume) {
    char text[32];
    std::snprintf(text, sizeof text, " %g", static_cast<double>(volume));
    return name + std::string(text);
}

}  // namespace

void RecordingAudioBackend::preloadMusic(const std::string& file) { calls.push_back("preloadMusic " + file); }

void RecordingAudioBackend::playMusic(const std::string& file, bool loop) {
    calls.push_back("playMusic " + file);
    currentMusic = file;
    musicLoop = loop;
    musicPaused = false;
}

void RecordingAudioBackend::stopMusic() {
    calls.push_back("stopMusic");
    currentMusic.clear();
    musicPaused = false;
}

void RecordingAudioBackend::pauseMusic() {
    calls.push_back("pauseMusic");
    musicPaused = true;
}

void RecordingAudioBackend::resumeMusic() {
    calls.push_back("resumeMusic");
    musicPaused = false;
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    calls.push_back(withVolume("setMusicVolume", volume));
    musicVolume = volume;
}

void RecordingAudioBackend::preloadEffect(const std::string& file) { calls.push_back("preloadEffect " + file); }

int RecordingAudioBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    calls.push_back("playEffect " + file);
    // The refused call stays in calls but adds no effects entry and uses up no id: plays of a
    // good, an empty and a good name return 1, 0 and 2.
    if (file.empty()) return 0;
    effects.push_back({file, loop, pitch, pan, gain});
    return nextId_++;
}

void RecordingAudioBackend::stopEffect(int id) { calls.push_back("stopEffect " + std::to_string(id)); }

void RecordingAudioBackend::pauseAllEffects() {
    calls.push_back("pauseAllEffects");
    effectsPaused = true;
}

void RecordingAudioBackend::resumeAllEffects() {
    calls.push_back("resumeAllEffects");
    effectsPaused = false;
}

void RecordingAudioBackend::stopAllEffects() { calls.push_back("stopAllEffects"); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
    calls.push_back(withVolume("setEffectsVolume", volume));
    effectsVolume = volume;
}

Audio::Audio() : backend_(std::make_unique<RecordingAudioBackend>()) {}

Audio& Audio::instance() { return Context::current().audio(); }

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend is destroyed here, so references taken from backend() or recording() before
    // this are dead; backend_ itself is never left null.
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
}

AudioBackend& Audio::backend() { return *backend_; }

RecordingAudioBackend* Audio::recording() { return dynamic_cast<RecordingAudioBackend*>(backend_.get()); }

}  // namespace eng
