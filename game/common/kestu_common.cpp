/*
 * Gathers shared helpers behind one object: number texts, random draws, sound, localised text,
 * labels and calls into the host platform. Settings owned elsewhere (sound, video, push) reach it
 * as callbacks that are asked at the moment of use, so a change takes effect without telling this
 * class. Texts from the host choose the fonts and adjust their size, and its language helps pick
 * the store link. Random draws go through a replaceable source, so a seeded run can repeat.
 */
#include "game/common/kestu_common.h"

#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "host/host_activity.h"

namespace {

// Suffix of each power of a thousand. The doubled run skips "WW" on purpose.
const char* const kNumberPostfix[] = {
    "",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ", "KK",
    "LL", "MM", "NN", "OO", "PP", "QQ", "RR", "SS", "TT", "UU", "VV",
    "XX", "YY", "ZZ",
    "aaa", "bbb", "ccc", "ddd", "eee",
};
constexpr int kNumberPostfixCount = sizeof(kNumberPostfix) / sizeof(kNumberPostfix[0]);
// 1 plain entry + 26 single letters + 25 doubled + 5 tripled. A missing or extra suffix would
// relabel larger amounts, so it stops the build.
static_assert(kNumberPostfixCount == 57, "one suffix per power of a thousand up to 1000^56");

// "%.0lf" of a large negative value runs to hundreds of digits.
std::string FormatDouble(const char* format, double value) {
    // The first pass only measures. The extra byte takes the terminating zero, which resize drops
    // again.
    int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, value);
    text.resize(static_cast<size_t>(length));
    return text;
}

// Powers of a thousand as the doubles nearest to them: dividing by 1000 over and over leaves
// some of them just below 1 and drops them a suffix.
constexpr int kThousandPowerCount = 103;  // 1000^102 is the last below DBL_MAX
const std::array<double, kThousandPowerCount>& ThousandPowers() {
    static const std::array<double, kThousandPowerCount> table = [] {
        std::array<double, kThousandPowerCount> powers{};
        for (int i = 0; i < kThousandPowerCount; ++i) {
            // For i = 2 this parses "1e6": one rounding however large the power, where repeated
            // multiplication would gather error.
            powers[i] = std::strtod(("1e" + std::to_string(3 * i)).c_str(), nullptr);
        }
        return powers;
    }();
    return table;
}

const char* const kSoundEffects[] = {
    "fire.wav", "dragon.mp3", "fireball.mp3", "wind.wav", "thunder.wav", "ice.wav",
    "blackhole.wav", "long_atk.mp3", "safe_puck.mp3", "hit1.mp3", "detroy.mp3", "walk.mp3",
    "btn.wav", "btn1.wav", "change_direct.mp3", "dog1.mp3", "dog2.mp3", "zombie1.mp3",
    "zombie2.mp3", "zombie3.mp3", "zombie4.mp3", "lock.mp3", "bigsword.mp3",
};

const char* const kDefaultFont = "Thonburi";
// Height of the design resolution: label sizes are given for it.
constexpr float kDesignHeight = 700.0f;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

eng::Audio& Audio() { return eng::Audio::instance(); }

}  // namespace

KestuCommon* KestuCommon::getInstance() {
    // The static is a pointer, so no destructor runs at exit and code torn down late can still
    // call it.
    static KestuCommon* instance = new KestuCommon();
    return instance;
}

KestuCommon::KestuCommon() : random_(std::make_unique<SystemRandomSource>()) {}

// ---- Numbers and text ----

std::string KestuCommon::TransNumberPostfix(double value) {
    // The division loop below never ends for these.
    if (std::isnan(value)) return "0";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";

    // powers - 1 is the power of a thousand the value reaches.
    const auto& thousands = ThousandPowers();
    // Starts at 1 so that values below 1000, negative ones included, get the empty suffix. 1500
    // reaches 1000 but not 1000000, so powers ends at 2 and the text is 1500 / 1000 = "1.50" plus
    // "A".
    int powers = 1;
    while (powers < kThousandPowerCount && value >= thousands[powers]) ++powers;
    // From 1000^57 on there is no suffix, so the cap is shown. kLargestShownAmount must itself
    // stay below 1000^57, or this call would recurse without end.
    if (powers > kNumberPostfixCount) return TransNumberPostfix(kLargestShownAmount);

    std::string text;
    if (value < 1000) {
        std::string whole = FormatDouble("%.0lf", value);
        double fraction = value - std::strtod(whole.c_str(), nullptr);
        if (fraction == 0) {
            text = whole;
        } else {
            // Picks the decimals: 2.5 gives 50 hundredths and prints "2.5"; 2.05 gives 5 and
            // prints "2.05", as one decimal would blur it. The fraction is measured from the
            // rounded whole, so 2.97 makes it negative, hence fabs.
            double hundredths = std::floor((std::fabs(fraction) + 0.005) * 100);
            text = FormatDouble(hundredths >= 10 ? "%.1lf" : "%.2lf", value);
        }
    } else {
        text = FormatDouble("%.2lf", value / thousands[powers - 1]);
    }
    text += kNumberPostfix[powers - 1];
    return text;
}

std::string KestuCommon::IntToString(int value) { return std::to_string(value); }

int KestuCommon::StringToInt(const std::string& text) {
    // Reads the leading number and ignores the rest: "12abc" gives 12, text without a number 0.
    // Where long has 32 bits, strtol saturates by itself.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double KestuCommon::StringToDouble(const std::string& text) {
    // Take only the decimal form: strtod alone would also read hex, "inf" and "nan".
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    const size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent counts when a digit follows it; otherwise i stays at the end of the
        // mantissa, so "3e+" reads as 3.
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    // The cut keeps strtod from reading past the checked part: for "0x10" it gets "0" and returns
    // 0, not 16.
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

// ---- Random numbers ----

int KestuCommon::GetRandom(int low, int high) {
    if (low > high) return low;
    // Every modulo is unsigned 32-bit; the span fits because low and high share a sign.
    const uint32_t span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
    if (low >= 0) return low + static_cast<int>(random_->Next() % span);
    if (high <= 0) return static_cast<int>(static_cast<int64_t>(high) - random_->Next() % span);

    // Across zero: pick a side, then a magnitude; both sides can give 0.
    const uint32_t side = random_->Next();
    // Remainders 2 and 3 take the positive side. For (-3, 5) the magnitude is 0 to 4 and extra
    // adds 0 or 1, giving 0 to 5. The spread is uneven: here 1 to 4 come up twice as often as 0 or
    // 5.
    if (side % 4 >= 2) {
        const uint32_t magnitude = random_->Next() % static_cast<uint32_t>(high);
        const uint32_t extra = random_->Next() % 2;
        return static_cast<int>(magnitude + extra);
    }
    // The unsigned subtraction gives the size of low without the overflow of -low at INT_MIN. For
    // -3 the magnitude is 0 to 2, and with extra the result is 0 to -3.
    const uint32_t magnitude = random_->Next() % (0u - static_cast<uint32_t>(low));
    const uint32_t extra = random_->Next() % 2;
    return static_cast<int>(-static_cast<int64_t>(magnitude) - static_cast<int64_t>(extra));
}

void KestuCommon::SetRandomSource(std::unique_ptr<RandomSource> source) {
    // Takes ownership. Null brings back the system source, because GetRandom uses random_ without
    // testing it.
    random_ = source ? std::move(source) : std::make_unique<SystemRandomSource>();
}

// GetRandom takes one draw for a range on one side of zero and three across it; changing that
// number shifts all later results of a given seed.
void KestuCommon::SetRandomSeed(uint32_t seed) { random_ = std::make_unique<SeededRandomSource>(seed); }

// ---- Host queries ----

int KestuCommon::getDayMMdd() { return StringToInt(host::current().getDayMMdd().value_or("0")); }

std::string KestuCommon::GetMyRank(const std::string& leaderboardId) {
    return host::current().GetMyRank(leaderboardId).value_or("");
}

// ---- Sound ----

void KestuCommon::SetSoundOnSource(std::function<bool()> source) { soundOn_ = std::move(source); }
void KestuCommon::SetVideoShowingSource(std::function<bool()> source) { videoShowing_ = std::move(source); }
bool KestuCommon::IsSoundOn() const { return soundOn_ ? soundOn_() : true; }
bool KestuCommon::IsVideoShowing() const { return videoShowing_ ? videoShowing_() : false; }

void KestuCommon::InitSound() {
    Audio().preloadBackgroundMusic("main.mp3");
    for (const char* effect : kSoundEffects) Audio().preloadEffect(effect);
}

void KestuCommon::PlayBackGround(const std::string& file, bool loop) {
    // A call made with sound off is dropped, not remembered: the file has to be played again once
    // sound is on.
    if (!IsSoundOn()) return;
    Audio().setBackgroundMusicVolume(1.0f);
    Audio().playBackgroundMusic(file, loop);
}

int KestuCommon::PlayEffect(const std::string& file, float) {
    if (!IsSoundOn() || IsVideoShowing()) return -1;
    return Audio().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void KestuCommon::PauseBackGround() { Audio().pauseBackgroundMusic(); }

void KestuCommon::ResumeBackGround() {
    if (IsSoundOn()) Audio().resumeBackgroundMusic();
}

void KestuCommon::SoundPause() {
    // This volume is shared by all effects. PlayEffect does not reset it, so it stays at 0 until
    // SoundResume raises it.
    Audio().setEffectsVolume(0.0f);
    Audio().pauseAllEffects();
    Audio().pauseBackgroundMusic();
}

void KestuCommon::SoundResume() {
    if (!IsSoundOn()) return;
    Audio().setEffectsVolume(1.0f);
    Audio().resumeAllEffects();
    Audio().resumeBackgroundMusic();
}

// ---- Texts and fonts ----

std::string KestuCommon::GetStringFromKey(const std::string& key, const std::string& defaultText) {
    return host::current().getStringFromKey(key, defaultText).value_or("");
}

// Fills the text by hand, not through printf, so a translated format with a surplus conversion
// cannot read a missing argument. "%d%% of %s" with "50" gives "50% of %s": the first placeholder
// takes the value, later ones stay.
std::string KestuCommon::FormatText(const std::string& format, const std::string& value) {
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const char next = format[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
        } else if (!filled && (next == 's' || next == 'd' || next == 'i')) {
            out += value;
            filled = true;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string KestuCommon::GetFont() { return GetStringFromKey("font_name", kDefaultFont); }
std::string KestuCommon::GetFontForNumber() { return GetStringFromKey("font_name_number", kDefaultFont); }
std::string KestuCommon::GetSystemFont() { return GetStringFromKey("font_system_name", kDefaultFont); }

float KestuCommon::GetFontSize(float designSize) {
    float visibleHeight = eng::Director::getInstance()->getVisibleSize().height;
    // No screen yet: a zero height would make every size infinite.
    if (!(visibleHeight > 0)) visibleHeight = kDesignHeight;
    // At a visible height of 1400 a design size of 20 becomes 10, and a "font_adjust" of "2" makes
    // it 12. An empty adjustment adds 0.
    return designSize * kDesignHeight / visibleHeight + StringToInt(GetStringFromKey("font_adjust", "0"));
}

eng::RefPtr<eng::Label> KestuCommon::LabelSystemOrTTF(const std::string& text, const std::string& fontName,
                                                      float fontSize, const eng::Size& boxSize,
                                                      eng::TextHAlignment hAlign, eng::TextVAlignment vAlign) {
    auto label = eng::Label::createWithTTF(text, fontName, fontSize, boxSize, hAlign, vAlign);
    if (label) return label;
    return eng::Label::createWithSystemFont(text, fontName, fontSize, boxSize, hAlign, vAlign);
}

void KestuCommon::FitLabelToBox(eng::Label* label, float smallest) {
    if (label == nullptr) return;
    const float room = label->getDimensions().height;
    if (!(room > 0)) return;
    // Measured again after each step, since a smaller font may also wrap into fewer lines. Three
    // lines of 20 with spacing 2 need 64. The loop stops before going below smallest, so long text
    // can still exceed the box.
    auto needed = [label] {
        const size_t n = label->getLines().size();
        return n == 0 ? 0.0f : n * label->getLineHeight() + (n - 1) * label->getLineSpacing();
    };
    while (needed() > room && label->getFontSize() - 1 >= smallest) label->setFontSize(label->getFontSize() - 1);
}

eng::RefPtr<eng::Sprite> KestuCommon::GetSprite(const std::string& pictureName) {
    auto sprite = eng::Sprite::create(pictureName);
    // A missing picture becomes the blank one, then a sprite without a picture, so callers need
    // not handle a missing file.
    if (!sprite) sprite = eng::Sprite::create("blank.png");
    if (!sprite) sprite = eng::Sprite::create();
    return sprite;
}

std::string KestuCommon::GetLanguage() { return host::current().GetPreferredLanguage().value_or("en"); }
std::string KestuCommon::GetISOCountry() { return host::current().GetISOCountry().value_or("US"); }

bool KestuCommon::IsKoreanLanguage() {
    const std::string language = GetLanguage();
    if (language == "ko" || language == "ko-KR") return true;
    // The platform may name a region or script after the language: "ko_KR", "ko-Kore".
    const std::string platform = eng::Application::getCurrentLanguageCode();
    // The third character must be a separator, which keeps out longer codes such as "kok". The
    // size test comes first, so a bare "ko" is accepted without looking further.
    return platform.compare(0, 2, "ko") == 0 && (platform.size() == 2 || platform[2] == '-' || platform[2] == '_');
}

// ---- Host wrappers ----

void KestuCommon::SetPushOffSource(std::function<bool()> source) { pushOff_ = std::move(source); }
bool KestuCommon::IsPushOff() const { return pushOff_ ? pushOff_() : false; }

void KestuCommon::OpenURL(const std::string& link) { host::current().OpenURL(link); }

void KestuCommon::ShareSNS(const std::string& text, const std::string& picturePath) {
    host::current().ShareSNS(text, picturePath);
}

void KestuCommon::HideSystemLoadingUI() { host::current().hideLoading(); }

void KestuCommon::DelLocalPush(int id) { host::current().cancelLocalNotification(id); }

void KestuCommon::SetLocalPush(int delaySeconds, const std::string& text, int id) {
    if (IsPushOff()) return;
    // Cancelling first keeps a repeated id from leaving two notifications pending. The host call
    // takes text before delay, the reverse of this method's order.
    DelLocalPush(id);
    host::current().showLocalNotification(text, delaySeconds, id);
}

std::string KestuCommon::GetDownLink() const {
    return IsKoreanLanguage() ? links_.downLinkKorean : links_.downLink;
}

bool KestuCommon::ScreenCapture() {
    std::string savedPath;
    if (!eng::Director::getInstance()->captureScreen("screenshot.png", &savedPath)) {
        eng::logLine("Capture screen failed.");
        return false;
    }
    // Stored after success only, so a failed capture keeps the path of the previous picture.
    screenShotImgPath_ = savedPath;
    return true;
}
