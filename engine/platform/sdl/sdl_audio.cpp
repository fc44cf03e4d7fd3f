/*
 * Plays music and effects through SDL_mixer, loading a file on first use and caching it, or the
 * fact that it failed, until the backend is destroyed. The constructor opens the device; if that
 * fails, open_ stays false and the mixer is left alone from then on. An effect's id is tied to a
 * mixer channel through channelIds_, so stopping or querying an effect starts with a search of
 * that table. The gain kept per channel lets a new effects volume be applied to sounds that are
 * already playing.
 */
#include "engine/platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#ifdef ZD_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/core/file_utils.h"
#include "engine/services/log.h"

namespace eng::sdl {

namespace {

constexpr int kChannels = 32;

// Maps 0..1 to the mixer's range, rounded to nearest: with a maximum of 128, 0.3 gives 38.4 + 0.5,
// cut to 38. Clamping comes first because the mixer takes a negative volume as a query and changes
// nothing.
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

#ifdef ZD_HAVE_ALSA
// ALSA writes its own lines to stderr (eight of them where there is no sound
// card) from inside SDL's attempt to open a device. SDL loads the same libasound,
// so its handler is process-wide: the lines become ordinary log lines, shown
// with --verbose, and the player reads the one line the backend says instead.
__attribute__((format(printf, 5, 6))) void OnAlsaMessage(const char*, int, const char*, int err, const char* format,
                                                         ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (err != 0) {
        eng::log("audio: ALSA: %s: %s", text, snd_strerror(err));
    } else {
        eng::log("audio: ALSA: %s", text);
    }
}
#endif

// Without sound the game plays on: said once, plainly, whatever the verbosity;
// SDL's reason is for whoever asks with --verbose.
void sayNoSound(const char* why) {
    eng::log("audio: SDL opens none: %s", why);
    eng::logNotice("audio: no audio device; sounds are silent");
}

}  // namespace

SdlAudioBackend::SdlAudioBackend(std::vector<std::string> searchDirs) : dirs_(std::move(searchDirs)) {
#ifdef ZD_HAVE_ALSA
    // Installed before SDL touches audio, so messages from the first attempt to open a device are
    // caught too.
    snd_lib_error_set_handler(&OnAlsaMessage);
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sayNoSound(SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        sayNoSound(Mix_GetError());
        // Undone here because the destructor returns at once while open_ is false.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    // Both tables are indexed by mixer channel, so they need kChannels entries; id 0 means there
    // is no effect to find on that channel.
    channelIds_.assign(kChannels, 0);
    channelGains_.assign(kChannels, 1.0f);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (!open_) return;
    // Playback stops before the sounds are freed, and the sounds are freed before the device
    // closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, c] : chunks_) {
        if (c) Mix_FreeChunk(c);
    }
    for (auto& [name, m] : music_) {
        if (m) Mix_FreeMusic(m);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioBackend::resolve(const std::string& file) const {
    FileUtils* files = FileUtils::getInstance();
    if (!FileUtils::isSafeRelativeName(file)) return "";
    const std::vector<std::string> assetDirs{files->getAssetRoot() + "/sounds"};
    const std::vector<std::string>& dirs = dirs_.empty() ? assetDirs : dirs_;
    for (const auto& dir : dirs) {
        std::string path = dir + "/" + file;
        if (files->isFileExist(path)) return path;
    }
    // The content ships every sound as <stem>.wav, whatever name the game asks for.
    size_t dot = file.rfind('.');
    // A dot in a folder name is no extension: "a.b/c" ends the search here.
    if (dot == std::string::npos || file.find('/', dot) != std::string::npos) return "";
    std::string stem = file.substr(0, dot);
    // One extension is tried in all folders before the next: "hit.mp3" looks for hit.wav
    // everywhere, then for hit.ogg.
    for (const char* ext : {".wav", ".ogg"}) {
        if (file.compare(dot, std::string::npos, ext) == 0) continue;
        for (const auto& dir : dirs) {
            std::string path = dir + "/" + stem + ext;
            if (files->isFileExist(path)) return path;
        }
    }
    return "";
}

void SdlAudioBackend::reportMissing(const std::string& file, const char* why) {
    // insert tells whether the name is new, which limits the log to one line per file.
    if (reported_.insert(file).second) eng::log("audio: %s: %s; it plays nothing", file.c_str(), why);
}

template <class T, class Load>
T* SdlAudioBackend::loadOnce(std::map<std::string, T*>& cache, const std::string& file, Load load) {
    // Tested before the cache, so a request made without a device is not recorded as a failed
    // load.
    if (!open_) return nullptr;
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    T* sound = nullptr;
    std::string path = resolve(file);
    if (path.empty()) {
        reportMissing(file, "not found");
    } else if ((sound = load(path)) == nullptr) {
        reportMissing(file, Mix_GetError());
    }
    cache[file] = sound;  // a name that does not load is not looked for again
    return sound;
}

Mix_Music* SdlAudioBackend::music(const std::string& file) {
    return loadOnce(music_, file, [](const std::string& path) { return Mix_LoadMUS(path.c_str()); });
}

Mix_Chunk* SdlAudioBackend::chunk(const std::string& file) {
    return loadOnce(chunks_, file, [](const std::string& path) {
        // Mix_LoadWAV leaks its file handle when the data does not decode; close it here.
        Mix_Chunk* c = nullptr;
        if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
            // The 0 tells the mixer to leave rw open, so the close below is right whether or not
            // decoding worked.
            c = Mix_LoadWAV_RW(rw, 0);
            SDL_RWclose(rw);
        }
        return c;
    });
}

void SdlAudioBackend::preloadMusic(const std::string& file) { music(file); }

void SdlAudioBackend::playMusic(const std::string& file, bool loop) {
    // Here 1 means play once; Mix_PlayChannel counts repeats instead, so playEffect passes 0 for
    // the same thing.
    if (Mix_Music* m = music(file)) Mix_PlayMusic(m, loop ? -1 : 1);
}

void SdlAudioBackend::stopMusic() {
    if (open_) Mix_HaltMusic();
}

void SdlAudioBackend::pauseMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
    if (open_) Mix_ResumeMusic();
}

void SdlAudioBackend::setMusicVolume(float volume) {
    if (open_) Mix_VolumeMusic(mixVolume(volume));
}

void SdlAudioBackend::preloadEffect(const std::string& file) { chunk(file); }

void SdlAudioBackend::applyVolume(int channel) {
    // Gain and effects volume are multiplied before clamping: a gain of 2 at volume 0.4 gives 0.8.
    Mix_Volume(channel, mixVolume(channelGains_[channel] * effectsVolume_));
}

// Returns an id above 0 for stopEffect and effectPlaying, or 0 when the file did not load or no
// channel could be had. Callers get an id and not a channel because channels are reused: once
// another sound takes the channel, the old id is no longer found.
int SdlAudioBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch;
    Mix_Chunk* c = chunk(file);
    if (!c) return 0;
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: the newest sound wins over the one playing longest.
        int oldest = Mix_GroupOldest(-1);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            channel = Mix_PlayChannel(oldest, c, loop ? -1 : 0);
        }
    }
    if (channel < 0 || channel >= kChannels) return 0;
    int id = nextId_++;
    if (nextId_ <= 0) nextId_ = 1;
    channelIds_[channel] = id;
    channelGains_[channel] = gain;
    // Comes after the gain is stored, which it reads. It is needed at gain 1 too, since a channel
    // keeps the volume of its previous sound.
    applyVolume(channel);
    float p = std::clamp(pan, -1.0f, 1.0f);
    // The side away from the pan is turned down and the other stays full: 0.5 gives left 127 and
    // right 255, and 0 gives 255 on both.
    auto left = static_cast<Uint8>(255 * std::min(1.0f, 1.0f - p));
    auto right = static_cast<Uint8>(255 * std::min(1.0f, 1.0f + p));
    Mix_SetPanning(channel, left, right);
    return id;
}

int SdlAudioBackend::channelOf(int id) const {
    // Free channels hold id 0, so searching for 0 would match one of them.
    if (!open_ || id <= 0) return -1;
    auto it = std::find(channelIds_.begin(), channelIds_.end(), id);
    return it == channelIds_.end() ? -1 : static_cast<int>(it - channelIds_.begin());
}

bool SdlAudioBackend::effectPlaying(int id) const {
    int channel = channelOf(id);
    // A sound that ends by itself leaves its id in the table, so the mixer is asked as well. A
    // paused channel still counts as playing.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlAudioBackend::stopEffect(int id) {
    int channel = channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelIds_[channel] = 0;
}

void SdlAudioBackend::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlAudioBackend::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlAudioBackend::stopAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0);
}

void SdlAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!open_) return;
    for (int ch = 0; ch < kChannels; ++ch) applyVolume(ch);
}

}  // namespace eng::sdl
