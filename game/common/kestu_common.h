#pragma once
// KestuCommon: the game's common services: record dictionary accessors,
// number and text formatting, random numbers, sound, fonts, localised text and
// the wrappers around the host activity.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/label.h"
#include "engine/core/sprite.h"
#include "game/common/game_links.h"
#include "game/common/random_source.h"

class Dictionary;  // game/persistence/dictionary.h
class DicArray;    // game/persistence/dictionary.h

class KestuCommon {
public:
    static KestuCommon* getInstance();

    // Record dictionary accessors (results for a missing member: -1, 0.0, "",
    // false, null). Implemented beside the dictionary in kestu_common_dictionary.cpp.
    static int GetIntFromDictionary(const std::string& key, const Dictionary* dic);
    static double GetDoubleFromDictionary(const std::string& key, const Dictionary* dic);
    static std::string GetStringFromDictionary(const std::string& key, const Dictionary* dic);
    static bool GetBoolFromDictionary(const std::string& key, const Dictionary* dic);
    static DicArray* GetArrayFromDictionary(const std::string& key, const Dictionary* dic);
    static Dictionary* GetDicFromDictionary(const std::string& key, const Dictionary* dic);
    static void SetIntForDictionary(const std::string& key, int value, Dictionary* dic);
    static void SetDoubleForDictionary(const std::string& key, double value, Dictionary* dic);
    static void SetStringForDictionary(const std::string& key, const std::string& value, Dictionary* dic);
    static void SetBoolForDictionary(const std::string& key, bool value, Dictionary* dic);
    static void SetArrayForDictionary(const std::string& key, DicArray* value, Dictionary* dic);
    static void SetDicForDictionary(const std::string& key, Dictionary* value, Dictionary* dic);

    // ---- Numbers and text ----
    // Big numbers in suffix notation: three significant figures and the suffix of
    // their power of a thousand ("1.50A", "123.46B"); below 1000 the number itself
    // ("12", "2.5", "2.04"). Negative values take no suffix ("-1500"). Not a number
    // prints "0", infinities "inf" and "-inf". Past the last suffix the largest
    // amount the notation writes stands in ("999.99eee"), never an unreadable one.
    static std::string TransNumberPostfix(double value);
    // That largest amount: the last suffix with the most "%.2lf" shows below 1000.
    static constexpr double kLargestShownAmount = 999.99e168;
    static std::string IntToString(int value);
    // The leading decimal integer of the text (blanks skipped, optional sign);
    // 0 when there is none; clamped to the int range when it is larger.
    static int StringToInt(const std::string& text);
    // The leading decimal number (blanks skipped, optional sign, fraction and
    // exponent); 0 when there is none. Hex, "inf" and "nan" are not numbers here.
    static double StringToDouble(const std::string& text);

    // ---- Random numbers ----
    // An int in [low, high], both included; low when low > high.
    int GetRandom(int low, int high);
    // Replace the source of raw draws (null goes back to the system source).
    void SetRandomSource(std::unique_ptr<RandomSource> source);
    // A reproducible sequence from now on.
    void SetRandomSeed(uint32_t seed);

    // ---- Host queries ----
    // The host's date as a number; 0 when the host cannot answer.
    static int getDayMMdd();
    // The player's rank on a leaderboard as digits; "" when the host cannot answer.
    static std::string GetMyRank(const std::string& leaderboardId);

    // ---- Sound ----
    // The game's sound switch and the video-showing flag live in records and
    // interface state owned elsewhere; they are read through these sources at
    // every call, so a switch takes effect at once. The app wires them at start
    // (bSound of GameHelperData, the video-showing flag of GameHelper). Unwired,
    // sound is on and no video is showing.
    void SetSoundOnSource(std::function<bool()> source);
    void SetVideoShowingSource(std::function<bool()> source);
    bool IsSoundOn() const;

    // Preloads the music and every common effect (once, at launch).
    void InitSound();
    void PlayBackGround(const std::string& file, bool loop);
    // The effect's id, or -1 when sound is off or a rewarded video is on screen.
    int PlayEffect(const std::string& file, float unused = 0.0f);
    void PauseBackGround();
    void ResumeBackGround();
    // The sound switch: silence everything now / bring it back (only with sound on).
    void SoundPause();
    void SoundResume();

    // ---- Texts and fonts ----
    // The host's text for key in the player's language (the default when it has
    // none); "" when the host cannot answer.
    static std::string GetStringFromKey(const std::string& key, const std::string& defaultText);
    // A localised format with its one placeholder ("%s", "%d", "%i") filled with
    // value. The format comes from the host, so it never reaches printf: any other
    // conversion stays as written and "%%" prints "%".
    static std::string FormatText(const std::string& format, const std::string& value);
    static std::string GetFont();
    static std::string GetFontForNumber();
    static std::string GetSystemFont();
    // Design size scaled to the visible height, plus the language's "font_adjust".
    static float GetFontSize(float designSize);
    // A label with the font file of that name, or the platform font of that name
    // when no such file loads. Size is final: pass it through GetFontSize first.
    static eng::RefPtr<eng::Label> LabelSystemOrTTF(const std::string& text, const std::string& fontName,
                                                    float fontSize, const eng::Size& boxSize,
                                                    eng::TextHAlignment hAlign, eng::TextVAlignment vAlign);
    // A boxed label whose lines need more height than its box has (a longer
    // language) steps down a point at a time, not below smallest, until they fit.
    static void FitLabelToBox(eng::Label* label, float smallest);
    // A sprite of the picture; "blank.png" when it is missing (an empty sprite if
    // even that is missing), never null.
    static eng::RefPtr<eng::Sprite> GetSprite(const std::string& pictureName);
    // The host's language code ("en" without an answer) and country ("US").
    static std::string GetLanguage();
    static std::string GetISOCountry();
    // The host's language is "ko" or "ko-KR", or the platform reports Korean.
    static bool IsKoreanLanguage();

    // ---- Host wrappers ----
    // "bPush" set means the player switched notifications off; read through this
    // source (wired by the app to GameHelperData). Unwired, notifications are on.
    void SetPushOffSource(std::function<bool()> source);
    static void OpenURL(const std::string& link);
    static void ShareSNS(const std::string& text, const std::string& picturePath);
    static void HideSystemLoadingUI();
    static void DelLocalPush(int id);
    // Replaces notification id by one in delaySeconds; nothing while "bPush" is set.
    void SetLocalPush(int delaySeconds, const std::string& text, int id);

    // The store link to share; the Korean one for a Korean player.
    std::string GetDownLink() const;
    const GameLinks& GetLinks() const { return links_; }
    void SetLinks(const GameLinks& links) { links_ = links; }

    // The share picture's file name, set at launch.
    void SetScreenShotFileName(const std::string& name) { screenShotFileName_ = name; }
    const std::string& GetScreenShotFileName() const { return screenShotFileName_; }
    // Saves the screen as "screenshot.png" in the writable folder. On failure
    // logs "Capture screen failed." and keeps the previous path.
    bool ScreenCapture();
    // Path of the last screen capture that succeeded ("" before the first).
    const std::string& GetScreenShotImgPath() const { return screenShotImgPath_; }

private:
    KestuCommon();
    bool IsVideoShowing() const;
    bool IsPushOff() const;

    std::unique_ptr<RandomSource> random_;
    std::function<bool()> soundOn_;
    std::function<bool()> videoShowing_;
    std::function<bool()> pushOff_;
    GameLinks links_;
    std::string screenShotFileName_;
    std::string screenShotImgPath_;
};
