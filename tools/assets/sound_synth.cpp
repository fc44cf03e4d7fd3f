/*
 * Builds sounds from simple oscillators and filtered noise and packs them as WAV data. A recipe
 * function describes voices with Tone or Hiss, adjusts their fields, mixes them into a Track with
 * add, and gets 16-bit samples from finish, which sets the final loudness. MakeAllSounds runs the
 * recipes and pairs the results with the names the game asks for; StoredFileName and WavBytes then
 * serve whoever writes the files. A Track's voices share one seeded noise stream, so the order of
 * add calls is part of the result.
 */
#include "tools/assets/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zdsound {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEndFade = 0.005;  // seconds; every voice ends at zero, so nothing clicks

// xorshift32: the same noise on every machine, unlike std::rand or the
// standard distributions.
class Noise {
public:
    // Zero is a fixed point of xorshift: a zero state would return zero for good, hence the
    // replacement by 1.
    explicit Noise(uint32_t seed) : state_(seed != 0 ? seed : 1u) {}
    uint32_t bits() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // bits() is never 0, so the result lies just above -1 and reaches 1 at the largest value.
    double next() { return bits() / 4294967295.0 * 2.0 - 1.0; }  // -1..1
    double between(double low, double high) { return low + (high - low) * (bits() / 4294967295.0); }

private:
    uint32_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One layer of a sound, rendered by Track::add. Gain is relative to the other voices of the same
// track, since finish rescales the whole mix.
struct Voice {
    Wave wave = Wave::Sine;
    double start = 0.0;   // seconds into the sound
    double length = 0.1;  // seconds
    double freqFrom = 440.0, freqTo = 440.0;  // Hz, glides exponentially
    double gain = 1.0;
    double attack = 0.003;  // seconds
    double decay = 0.0;     // time constant of the decay after the attack; 0 holds
    double vibratoHz = 0.0, vibratoDepth = 0.0;  // depth as a fraction of the frequency
    double tremoloHz = 0.0, tremoloDepth = 0.0;
    double lowpassFrom = 0.0, lowpassTo = 0.0;  // Hz, one-pole; 0 leaves the voice unfiltered
    double highpass = 0.0;                      // Hz, one-pole; 0 for none
};

Voice Tone(Wave wave, double start, double length, double from, double to, double gain, double decay) {
    Voice v;
    v.wave = wave;
    v.start = start;
    v.length = length;
    v.freqFrom = from;
    v.freqTo = to;
    v.gain = gain;
    v.decay = decay;
    return v;
}

// Noise whose lowpass cutoff sweeps from lowFrom to lowTo. The 1 Hz frequency is a filler, as the
// noise wave ignores the phase.
Voice Hiss(double start, double length, double lowFrom, double lowTo, double gain, double decay) {
    Voice v = Tone(Wave::Noise, start, length, 1.0, 1.0, gain, decay);
    v.lowpassFrom = lowFrom;
    v.lowpassTo = lowTo;
    return v;
}

// Moves by equal ratios in equal times, which the ear hears as an even slide: 900 to 620 Hz passes
// 747 at u = 0.5, not 760. If either end is not positive the ratio is meaningless, so the value
// stays at from.
double Glide(double from, double to, double u) {
    return (from > 0.0 && to > 0.0) ? from * std::pow(to / from, u) : from;
}

class Track {
public:
    Track(double seconds, uint32_t seed)
        : buffer_(static_cast<size_t>(std::lround(seconds * kSampleRate)), 0.0), noise_(seed) {}

    // Renders a voice sample by sample and adds it to what is already there: oscillator, lowpass,
    // highpass, then envelope. Phase and filter states are local, so each voice starts fresh; only
    // the noise stream carries on from one voice to the next.
    Track& add(const Voice& v) {
        const size_t first = static_cast<size_t>(std::lround(v.start * kSampleRate));
        const size_t count = static_cast<size_t>(std::lround(v.length * kSampleRate));
        const double fadeSamples = kEndFade * kSampleRate;
        double phase = 0.0, low = 0.0, highLow = 0.0;
        // Samples beyond the track are dropped. The end fade is measured from the voice's own
        // length, so a voice that overruns is cut before it fades and may click; keep start +
        // length within the track.
        for (size_t i = 0; i < count && first + i < buffer_.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // Runs from 0 on the first sample to exactly 1 on the last; a one-sample voice would
            // otherwise divide by zero.
            const double u = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
            double freq = Glide(v.freqFrom, v.freqTo, u);
            if (v.vibratoDepth > 0.0) freq *= 1.0 + v.vibratoDepth * std::sin(2.0 * kPi * v.vibratoHz * t);
            // The phase, in cycles, is accumulated rather than computed as frequency times t,
            // since with a gliding frequency that product would give the wrong pitch. Dropping
            // whole cycles keeps it in 0..1 for the wave shapes below.
            phase += freq / kSampleRate;
            phase -= std::floor(phase);

            double s = 0.0;
            switch (v.wave) {
                case Wave::Sine: s = std::sin(2.0 * kPi * phase); break;
                case Wave::Square: s = phase < 0.5 ? 1.0 : -1.0; break;
                case Wave::Saw: s = 2.0 * phase - 1.0; break;
                case Wave::Triangle: s = 4.0 * std::fabs(phase - 0.5) - 1.0; break;
                case Wave::Noise: s = noise_.next(); break;
            }
            if (v.lowpassFrom > 0.0) {
                // A lowpassTo of 0 means no sweep: the cutoff stays at lowpassFrom, as in Denied,
                // which sets only the first.
                const double cutoff = Glide(v.lowpassFrom, v.lowpassTo > 0.0 ? v.lowpassTo : v.lowpassFrom, u);
                // Each sample closes a fixed share of the gap to the input: at 1200 Hz the factor
                // is about 0.29. A lower cutoff gives a smaller share and a duller sound.
                low += (1.0 - std::exp(-2.0 * kPi * cutoff / kSampleRate)) * (s - low);
                s = low;
            }
            if (v.highpass > 0.0) {
                // highLow follows the slow part of the signal; subtracting it leaves the fast
                // part. It runs after the lowpass, so setting both leaves a band.
                highLow += (1.0 - std::exp(-2.0 * kPi * v.highpass / kSampleRate)) * (s - highLow);
                s -= highLow;
            }

            double env = (v.attack > 0.0 && t < v.attack) ? t / v.attack : 1.0;
            // The level falls to about 37% for every decay seconds after the attack.
            if (v.decay > 0.0 && t > v.attack) env *= std::exp(-(t - v.attack) / v.decay);
            // Reaches 0 on the last sample and takes effect over the final 110 or so (0.005 s at
            // 22050 Hz).
            env *= std::min(1.0, static_cast<double>(count - 1 - i) / fadeSamples);
            // Swings the level between 1 and 1 - tremoloDepth, starting at 1: a depth of 0.8 dips
            // to 0.2.
            if (v.tremoloDepth > 0.0) env *= 1.0 - v.tremoloDepth * 0.5 * (1.0 - std::cos(2.0 * kPi * v.tremoloHz * t));
            buffer_[first + i] += v.gain * env * s;
        }
        return *this;
    }

    // The same stream that add draws from, so a value taken here shifts the noise of voices added
    // later.
    Noise& noise() { return noise_; }

    // Scales the mix so its loudest sample reaches peak (of full scale).
    std::vector<int16_t> finish(double peak = 0.8) const {
        // A silent track gets scale 0 instead of a division by zero. With a loudest sample of 1.6
        // and peak 0.8, that sample becomes 26214.
        double loudest = 0.0;
        for (double s : buffer_) loudest = std::max(loudest, std::fabs(s));
        const double scale = loudest > 0.0 ? peak * 32767.0 / loudest : 0.0;
        std::vector<int16_t> out;
        out.reserve(buffer_.size());
        for (double s : buffer_) {
            const long v = std::lround(s * scale);
            // Matters only for a peak above 1, where the cast to 16 bits would otherwise wrap
            // round.
            out.push_back(static_cast<int16_t>(std::clamp(v, -32767L, 32767L)));
        }
        return out;
    }

private:
    std::vector<double> buffer_;
    Noise noise_;
};

// Equal-tempered pitch in Hz: note 69 is 440, and twelve notes down, 57, is 220.
double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// --- interface ---------------------------------------------------------------

std::vector<int16_t> ButtonClick() {  // scene buttons: a round pop
    // A short falling sine gives the pop; 10 ms of noise on top sharpens its start.
    Track k(0.09, 11);
    k.add(Tone(Wave::Sine, 0.0, 0.08, 900.0, 620.0, 1.0, 0.02));
    k.add(Hiss(0.0, 0.01, 5000.0, 2000.0, 0.3, 0.003));
    return k.finish(0.7);
}

std::vector<int16_t> ListClick() {  // list buttons: a lighter tick
    Track k(0.06, 12);
    k.add(Tone(Wave::Triangle, 0.0, 0.05, 1500.0, 1250.0, 1.0, 0.012));
    return k.finish(0.6);
}

std::vector<int16_t> Denied() {  // a locked button: two low buzzes
    Track k(0.3, 13);
    // Each buzz lasts 0.1 s, leaving 40 ms of silence between them. With no decay they hold their
    // level until the end fade.
    for (double at : {0.0, 0.14}) {
        Voice v = Tone(Wave::Square, at, 0.1, 185.0, 175.0, 0.6, 0.0);
        v.lowpassFrom = 1200.0;
        k.add(v);
    }
    return k.finish(0.45);
}

std::vector<int16_t> Chime() {  // a panel opens, the summoner catches a dog
    Track k(0.6, 14);
    const double notes[] = {660.0, 880.0, 1320.0};
    // Notes start 90 ms apart but last 0.4 s, so they ring over one another; the third ends at
    // 0.58, inside the 0.6 s track.
    for (int i = 0; i < 3; ++i) k.add(Tone(Wave::Triangle, 0.09 * i, 0.4, notes[i], notes[i], 0.8, 0.15));
    Voice shimmer = Hiss(0.0, 0.5, 9000.0, 9000.0, 0.15, 0.2);
    shimmer.highpass = 4000.0;
    k.add(shimmer);
    return k.finish(0.7);
}

// --- combat --------------------------------------------------------------------

std::vector<int16_t> Hit() {
    // Noise that darkens quickly makes the smack, and a sine falling from 180 to 70 Hz the thump
    // under it.
    Track k(0.16, 21);
    k.add(Hiss(0.0, 0.12, 3500.0, 700.0, 1.0, 0.03));
    k.add(Tone(Wave::Sine, 0.0, 0.14, 180.0, 70.0, 0.9, 0.05));
    return k.finish(0.8);
}

std::vector<int16_t> Destroy() {
    Track k(0.5, 22);
    k.add(Hiss(0.0, 0.48, 4000.0, 250.0, 1.0, 0.13));
    Voice body = Tone(Wave::Square, 0.0, 0.36, 220.0, 50.0, 0.35, 0.1);
    body.lowpassFrom = 900.0;
    k.add(body);
    return k.finish(0.85);
}

std::vector<int16_t> CircleHit() {  // a zombie strikes the magic circle
    Track k(0.35, 23);
    k.add(Tone(Wave::Sine, 0.0, 0.32, 660.0, 640.0, 0.6, 0.09));
    // 1015 is not a whole multiple of 660, so the pair rings like struck metal rather than a
    // musical note.
    k.add(Tone(Wave::Sine, 0.0, 0.32, 1015.0, 990.0, 0.4, 0.07));
    k.add(Hiss(0.0, 0.06, 900.0, 300.0, 0.8, 0.02));
    return k.finish(0.75);
}

std::vector<int16_t> Footsteps() {
    Track k(0.42, 24);
    for (double at : {0.0, 0.22}) {
        k.add(Hiss(at, 0.07, 500.0, 250.0, 0.8, 0.02));
        k.add(Tone(Wave::Sine, at, 0.08, 95.0, 70.0, 0.6, 0.03));
    }
    return k.finish(0.6);
}

// Splits the time into equal breaths, each repeating the whole pitch slide from from to to.
// breaths must be at least 1, as it divides the length. Zombie4 has three breaths in 0.6 s: 0.2 s
// apart, each 0.19 s of voice, which leaves a small gap.
std::vector<int16_t> Groan(uint32_t seed, double seconds, double from, double to, double wobbleHz, int breaths) {
    Track k(seconds, seed);
    const double part = seconds / breaths;
    for (int i = 0; i < breaths; ++i) {
        Voice v = Tone(Wave::Saw, part * i, part * 0.95, from, to, 0.8, part * 0.6);
        v.attack = 0.08;
        v.vibratoHz = wobbleHz;
        v.vibratoDepth = 0.05;
        v.lowpassFrom = 700.0;
        v.lowpassTo = 350.0;
        k.add(v);
        Voice breath = Hiss(part * i, part * 0.9, 1200.0, 500.0, 0.25, part * 0.5);
        breath.attack = 0.05;
        k.add(breath);
    }
    return k.finish(0.8);
}

// Barks start 0.2 s apart, and the growl follows the first bark by 20 ms, so it would overlap a
// second one. The track length is fixed: a growl fits only while barkLength + 0.37 stays within
// 0.55 s, and dog2 ends at 0.51.
std::vector<int16_t> Bark(uint32_t seed, int barks, double from, double to, double barkLength, bool growl) {
    Track k(growl ? 0.55 : 0.42, seed);
    for (int i = 0; i < barks; ++i) {
        const double at = 0.2 * i;
        Voice v = Tone(Wave::Square, at, barkLength, from, to, 0.6, barkLength * 0.5);
        v.lowpassFrom = 2600.0;
        v.lowpassTo = 1200.0;
        k.add(v);
        k.add(Hiss(at, barkLength * 0.8, 3000.0, 1200.0, 0.5, barkLength * 0.4));
    }
    if (growl) {
        Voice g = Tone(Wave::Saw, barkLength + 0.02, 0.35, 125.0, 105.0, 0.4, 0.2);
        g.tremoloHz = 24.0;
        g.tremoloDepth = 0.8;
        g.lowpassFrom = 600.0;
        k.add(g);
    }
    return k.finish(0.8);
}

// --- the man's dash and the woman's magics -----------------------------------------

std::vector<int16_t> Dash() {
    Track k(0.5, 31);
    // The cutoff rises from 700 to 4500 Hz, so the noise brightens as it goes, like something
    // rushing past.
    Voice w = Hiss(0.0, 0.48, 700.0, 4500.0, 1.0, 0.0);
    w.attack = 0.12;
    k.add(w);
    k.add(Tone(Wave::Sine, 0.0, 0.4, 200.0, 420.0, 0.3, 0.2));
    return k.finish(0.75);
}

std::vector<int16_t> Fire() {  // comets: a crackling blaze
    Track k(0.9, 32);
    Voice bed = Hiss(0.0, 0.88, 1800.0, 900.0, 0.5, 0.5);
    bed.attack = 0.05;
    k.add(bed);
    for (int i = 0; i < 18; ++i) {
        // Crackle times come from the track's own noise, after the bed has used its share.
        // Changing the bed's length therefore moves the crackles. The latest start, 0.8, still
        // leaves room for its 20 ms.
        const double at = k.noise().between(0.0, 0.8);
        k.add(Hiss(at, 0.02, 6000.0, 3000.0, 0.9, 0.006));
    }
    return k.finish(0.8);
}

std::vector<int16_t> Fireball() {
    Track k(1.1, 33);
    Voice whoosh = Hiss(0.0, 0.55, 400.0, 3000.0, 0.6, 0.0);
    // The slow attack makes the whoosh swell up to the blast, whose two voices start at 0.5 s
    // while the whoosh is still fading at 0.55.
    whoosh.attack = 0.4;
    k.add(whoosh);
    k.add(Tone(Wave::Sine, 0.5, 0.55, 95.0, 38.0, 1.0, 0.22));
    k.add(Hiss(0.5, 0.55, 1500.0, 300.0, 0.9, 0.2));
    return k.finish(0.85);
}

std::vector<int16_t> Wind() {
    Track k(1.0, 34);
    Voice gust = Hiss(0.0, 1.0, 350.0, 1600.0, 1.0, 0.0);
    gust.attack = 0.35;
    // Two cycles in the one-second sound, dipping to 0.4 at 0.25 and 0.75 s, make the gust come
    // and go.
    gust.tremoloHz = 2.0;
    gust.tremoloDepth = 0.6;
    k.add(gust);
    Voice whistle = Tone(Wave::Sine, 0.1, 0.85, 700.0, 1100.0, 0.12, 0.5);
    whistle.vibratoHz = 3.0;
    whistle.vibratoDepth = 0.03;
    k.add(whistle);
    return k.finish(0.7);
}

std::vector<int16_t> Thunder() {
    Track k(1.3, 35);
    k.add(Hiss(0.0, 0.09, 9000.0, 4000.0, 1.0, 0.03));
    // The rumble enters 40 ms in, under the tail of the 90 ms crack, so no gap separates them.
    Voice rumble = Hiss(0.04, 1.25, 380.0, 160.0, 1.0, 0.5);
    rumble.tremoloHz = 7.0;
    rumble.tremoloDepth = 0.5;
    k.add(rumble);
    k.add(Tone(Wave::Sine, 0.04, 1.0, 55.0, 42.0, 0.5, 0.4));
    return k.finish(0.9);
}

std::vector<int16_t> Ice() {
    Track k(0.8, 36);
    const double bells[] = {1760.0, 2349.0, 2637.0, 3136.0};
    for (int i = 0; i < 4; ++i) k.add(Tone(Wave::Sine, 0.08 * i, 0.5, bells[i], bells[i], 0.6, 0.18));
    Voice frost = Hiss(0.0, 0.7, 10000.0, 10000.0, 0.2, 0.3);
    // Lowpass at 10000 and highpass at 5000 Hz leave only a thin, airy band above the bells.
    frost.highpass = 5000.0;
    k.add(frost);
    return k.finish(0.7);
}

std::vector<int16_t> BlackHole() {
    Track k(1.3, 37);
    // Both voices slide steeply down with no decay, so the sinking pitch, not a fading level,
    // carries the effect.
    Voice pull = Tone(Wave::Sine, 0.0, 1.25, 600.0, 55.0, 0.8, 0.0);
    pull.attack = 0.2;
    pull.tremoloHz = 6.0;
    pull.tremoloDepth = 0.4;
    k.add(pull);
    Voice hum = Tone(Wave::Saw, 0.0, 1.25, 300.0, 30.0, 0.3, 0.0);
    hum.attack = 0.2;
    hum.lowpassFrom = 800.0;
    hum.lowpassTo = 200.0;
    k.add(hum);
    return k.finish(0.6);
}

std::vector<int16_t> Dragon() {
    Track k(1.2, 38);
    Voice roar = Tone(Wave::Saw, 0.0, 1.15, 75.0, 52.0, 0.8, 0.6);
    roar.attack = 0.15;
    // Eight wobbles a second of 6% roughen the low saw into a roar; the noise below shares its
    // attack and decay so the two move as one.
    roar.vibratoHz = 8.0;
    roar.vibratoDepth = 0.06;
    roar.lowpassFrom = 900.0;
    roar.lowpassTo = 500.0;
    k.add(roar);
    Voice rasp = Hiss(0.0, 1.15, 1300.0, 700.0, 0.6, 0.6);
    rasp.attack = 0.15;
    k.add(rasp);
    return k.finish(0.85);
}

std::vector<int16_t> GreatSword() {
    Track k(0.8, 39);
    Voice swish = Hiss(0.0, 0.35, 600.0, 5000.0, 0.7, 0.0);
    swish.attack = 0.25;
    swish.highpass = 300.0;
    k.add(swish);
    // Three partials at unrelated pitches make a blade-like ring. They start at 0.3 s, just before
    // the swish ends at 0.35, and sink by 1%.
    for (double f : {523.0, 1231.0, 1867.0}) k.add(Tone(Wave::Sine, 0.3, 0.48, f, f * 0.99, 0.45, 0.25));
    return k.finish(0.8);
}

// --- music ---------------------------------------------------------------------------

// Eight seconds at 120 beats a minute in A minor (Am F C G), looping seamlessly:
// every note ends inside the loop.
std::vector<int16_t> MenuMusic() {
    constexpr double kBeat = 0.5;
    Track k(16 * kBeat, 41);
    const int roots[] = {45, 41, 48, 43};  // A2 F2 C3 G2
    // One row per bar, in step with roots; both need an entry for each of the four bars.
    const int chords[][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        const double at = bar * 4 * kBeat;
        for (int beat = 0; beat < 4; ++beat) {
            // Beats 0 and 2 play the root, beats 1 and 3 the fifth, seven semitones up.
            const int note = roots[bar] + (beat % 2 == 0 ? 0 : 7);
            k.add(Tone(Wave::Triangle, at + beat * kBeat, kBeat * 0.9, Midi(note), Midi(note), 0.45, 0.3));
            // Falls halfway between beats, against the low drum thump that sounds on beats 0 and
            // 2.
            Voice hat = Hiss(at + (beat + 0.5) * kBeat, 0.03, 12000.0, 12000.0, 0.12, 0.01);
            hat.highpass = 6000.0;
            k.add(hat);
            if (beat % 2 == 0) k.add(Tone(Wave::Sine, at + beat * kBeat, 0.16, 120.0, 45.0, 0.5, 0.05));
        }
        for (int n : chords[bar]) {
            // Lasts 1.94 s of the 2 s bar, so a chord has faded out before the next begins. The
            // gain is low because three notes sound at once.
            Voice pad = Tone(Wave::Sine, at, 4 * kBeat * 0.97, Midi(n), Midi(n), 0.07, 0.0);
            pad.attack = 0.25;
            k.add(pad);
        }
    }
    // Start and length are in beats from the start of the loop, not seconds.
    struct Note { double beat; int midi; double beats; };
    const Note melody[] = {
        {0, 76, 0.5}, {0.5, 69, 0.5}, {1, 72, 0.5}, {1.5, 76, 0.5}, {2, 74, 0.5}, {2.5, 72, 0.5}, {3, 69, 1},
        {4, 72, 0.5}, {4.5, 69, 0.5}, {5, 65, 0.5}, {5.5, 69, 0.5}, {6, 72, 1}, {7, 74, 1},
        {8, 76, 0.5}, {8.5, 79, 0.5}, {9, 76, 0.5}, {9.5, 72, 0.5}, {10, 74, 0.5}, {10.5, 76, 0.5}, {11, 72, 1},
        {12, 74, 0.5}, {12.5, 71, 0.5}, {13, 67, 0.5}, {13.5, 71, 0.5}, {14, 74, 1}, {15, 71, 0.5}, {15.5, 69, 0.5},
    };
    for (const Note& n : melody) {
        // Sounding 90% of the written length separates repeated notes. The last one ends at beat
        // 15.95, or 7.975 s, before the loop point at 8 s.
        Voice lead = Tone(Wave::Square, n.beat * kBeat, n.beats * kBeat * 0.9, Midi(n.midi), Midi(n.midi), 0.16, 0.25);
        lead.lowpassFrom = 2400.0;
        k.add(lead);
    }
    return k.finish(0.75);
}

// Lowest byte first, as WAV requires whatever the host's byte order: 22050 in four bytes is 22 56
// 00 00 in hex.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

// Only the last dot counts, so "a.b.mp3" becomes "a.b.wav"; a name without a dot just gains the
// extension.
std::string StoredFileName(const std::string& name) {
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".wav";
}

// Names must differ before the extension: "x.mp3" and "x.wav" would both be stored as "x.wav", one
// overwriting the other. Seeds are fixed per sound, so reordering this list changes no samples.
std::vector<Sound> MakeAllSounds() {
    return {
        {"main.mp3", MenuMusic()},
        {"btn.wav", ButtonClick()},
        {"btn1.wav", ListClick()},
        {"lock.mp3", Denied()},
        {"change_direct.mp3", Chime()},
        {"hit1.mp3", Hit()},
        {"detroy.mp3", Destroy()},
        {"safe_puck.mp3", CircleHit()},
        {"walk.mp3", Footsteps()},
        {"zombie1.mp3", Groan(51, 0.8, 110.0, 82.0, 5.0, 1)},
        {"zombie2.mp3", Groan(52, 0.9, 95.0, 120.0, 3.5, 2)},
        {"zombie3.mp3", Groan(53, 1.0, 78.0, 66.0, 6.5, 1)},
        {"zombie4.mp3", Groan(54, 0.6, 145.0, 100.0, 9.0, 3)},
        {"dog1.mp3", Bark(61, 2, 540.0, 300.0, 0.09, false)},
        {"dog2.mp3", Bark(62, 1, 420.0, 240.0, 0.14, true)},
        {"long_atk.mp3", Dash()},
        {"fireball.mp3", Fireball()},
        {"wind.wav", Wind()},
        {"thunder.wav", Thunder()},
        {"ice.wav", Ice()},
        {"dragon.mp3", Dragon()},
        {"fire.wav", Fire()},
        {"bigsword.mp3", GreatSword()},
        {"blackhole.wav", BlackHole()},
    };
}

std::string WavBytes(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 of the 44 header bytes plus the data.
    // Chime's 13230 samples make 26460 data bytes, a size field of 26496 and a file of 26504.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLittleEndian(out, 16, 4);                // fmt chunk size
    PutLittleEndian(out, 1, 2);                 // PCM
    PutLittleEndian(out, 1, 2);                 // mono
    PutLittleEndian(out, kSampleRate, 4);
    PutLittleEndian(out, kSampleRate * 2, 4);   // bytes per second
    PutLittleEndian(out, 2, 2);                 // block align
    PutLittleEndian(out, 16, 2);                // bits per sample
    out += "data";
    PutLittleEndian(out, dataBytes, 4);
    // Negative samples go out in two's complement: -2 is written as FE FF.
    for (int16_t s : samples) PutLittleEndian(out, static_cast<uint16_t>(s), 2);
    return out;
}

}  // namespace zdsound
