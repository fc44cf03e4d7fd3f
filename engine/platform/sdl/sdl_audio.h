#pragma once
// The player's audio: SDL_mixer behind eng::AudioBackend. Files are found by
// name in a list of folders (the first that holds the file wins; a name such as
// "main.mp3" also finds "main.wav" or "main.ogg"). A file that is
// missing or cannot be decoded plays nothing and is logged once. Without an audio
// device every call is silent and the backend still answers; one line says so,
// verbose or not, and the audio library's own lines become log lines.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/services/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng::sdl {

class SdlAudioBackend : public AudioBackend {
public:
    // With no folders given, the asset tree's "sounds" folder (looked up when a
    // sound loads, so the program may set the asset root after this).
    explicit SdlAudioBackend(std::vector<std::string> searchDirs = {});
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // True when an audio device was opened.
    bool deviceOpen() const { return open_; }
    // Full path of a sound file, or "" when no folder holds it. Names that
    // would leave the folders ("../x", "/x") are never found.
    std::string resolve(const std::string& file) const;

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void preloadEffect(const std::string& file) override;
    // Pitch is not supported by the mixer and is ignored.
    int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    // True while the effect with that id plays (not stopped, ended or taken over).
    bool effectPlaying(int id) const;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    template <class T, class Load>
    T* loadOnce(std::map<std::string, T*>& cache, const std::string& file, Load load);
    Mix_Music* music(const std::string& file);
    Mix_Chunk* chunk(const std::string& file);
    void reportMissing(const std::string& file, const char* why);
    void applyVolume(int channel);
    // The mixer channel playing that effect id, or -1.
    int channelOf(int id) const;

    std::vector<std::string> dirs_;
    bool open_ = false;
    std::map<std::string, Mix_Music*> music_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> reported_;
    // Per mixer channel: the id of the effect it plays and that effect's gain.
    std::vector<int> channelIds_;
    std::vector<float> channelGains_;
    float effectsVolume_ = 1.0f;
    int nextId_ = 1;
};

}  // namespace eng::sdl
