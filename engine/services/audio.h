#pragma once
// The audio facade: looping music and one-shot effects. The backend is
// replaceable: a recording backend for tests and the headless runner, SDL_mixer
// in the desktop player.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void preloadMusic(const std::string& file) = 0;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void preloadEffect(const std::string& file) = 0;
    // Returns an effect id > 0, or 0 when the effect cannot be played.
    virtual int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

// Plays nothing and keeps nothing: for long runs with no speaker (the headless
// runner, benchmarks), where recording every effect would grow without end.
class SilentAudioBackend : public AudioBackend {
public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void preloadEffect(const std::string&) override {}
    int playEffect(const std::string&, bool, float, float, float) override { return 1; }
    void stopEffect(int) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
};

// Records every call as one text line: the call's name, then its file, id or
// volume ("%g"), e.g. "playEffect btn.wav", "pauseMusic", "setEffectsVolume 0".
// The parameters of each effect played are kept in effects.
class RecordingAudioBackend : public AudioBackend {
public:
    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void preloadEffect(const std::string& file) override;
    int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;

    struct EffectPlay {
        std::string file;
        bool loop;
        float pitch;
        float pan;
        float gain;
    };

    std::vector<std::string> calls;
    std::vector<EffectPlay> effects;
    std::string currentMusic;
    bool musicLoop = false;
    bool musicPaused = false;
    bool effectsPaused = false;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;

private:
    int nextId_ = 1;
};

class Audio {
public:
    static Audio& instance();
    // Takes ownership; a null backend installs a fresh recording backend.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend();
    // The recording backend when one is installed, else null.
    RecordingAudioBackend* recording();

    void preloadBackgroundMusic(const std::string& file) { backend().preloadMusic(file); }
    void playBackgroundMusic(const std::string& file, bool loop = true) { backend().playMusic(file, loop); }
    void stopBackgroundMusic() { backend().stopMusic(); }
    void pauseBackgroundMusic() { backend().pauseMusic(); }
    void resumeBackgroundMusic() { backend().resumeMusic(); }
    void setBackgroundMusicVolume(float v) { backend().setMusicVolume(v); }
    void preloadEffect(const std::string& file) { backend().preloadEffect(file); }
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f) {
        return backend().playEffect(file, loop, pitch, pan, gain);
    }
    void stopEffect(int id) { backend().stopEffect(id); }
    void pauseAllEffects() { backend().pauseAllEffects(); }
    void resumeAllEffects() { backend().resumeAllEffects(); }
    void stopAllEffects() { backend().stopAllEffects(); }
    void setEffectsVolume(float v) { backend().setEffectsVolume(v); }

private:
    friend class Context;
    Audio();
    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace eng
