// Compares sounds the way they are heard: for each pair of 16-bit mono WAV
// files read from stdin ("original<TAB>candidate" a line) prints
//   samples<TAB>samples<TAB>snr<TAB>peak<TAB>bands<TAB>original<TAB>candidate
// samples: each file's length in samples;
// snr: signal-to-noise ratio of the candidate's waveform, dB;
// peak: the largest difference of one sample, 0..65535;
// bands: the largest band-level difference, dB: in 46 ms frames, the level of
//   each critical band, the absolute difference of the two, averaged over the
//   bands weighted by their energy; the largest over the frames that are within
//   40 dB of the sound's loudest (quieter moments are not heard under it).
//   Levels below the loudest band's minus 60 dB count as that floor, so silence
//   against faint noise is no difference but an audible pre-echo is.
// A lossy codec codes noise by its spectrum, not its waveform: a hiss that
// sounds the same can have an SNR of 15 dB, which is why the band levels are
// the measure of "sounds the same" and the SNR only a figure.
// A pair that does not read prints "error" in place of the numbers.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compare_pairs.h"

namespace {

constexpr size_t kFrame = 1024;
constexpr size_t kHop = kFrame / 2;
constexpr double kJudgedRangeDb = 40.0;
constexpr double kFloorDb = 60.0;
// Upper edges of the critical bands (Zwicker), Hz; the last takes the rest.
constexpr double kBandEdges[] = {100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270, 1480, 1720,
                                 2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 1e12};
constexpr size_t kBands = std::size(kBandEdges);

struct Wav {
    unsigned rate = 0;
    std::vector<double> samples;
};

uint32_t littleEndian(const std::string& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    return v;
}

// PCM 16-bit mono only: that is what the game's sounds and oggdec's output are.
bool readWav(const std::string& path, Wav* out) {
    std::ifstream in(path, std::ios::binary);
    const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) return false;
    bool format = false;
    for (size_t at = 12; at + 8 <= d.size();) {
        const std::string id = d.substr(at, 4);
        const size_t size = littleEndian(d, at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= d.size()) {
            format = littleEndian(d, body, 2) == 1 && littleEndian(d, body + 2, 2) == 1 &&
                     littleEndian(d, body + 14, 2) == 16;
            out->rate = littleEndian(d, body + 4, 4);
        } else if (id == "data" && format) {
            const size_t end = std::min(d.size(), body + size);
            for (size_t i = body; i + 1 < end; i += 2) {
                out->samples.push_back(static_cast<int16_t>(littleEndian(d, i, 2)));
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Energy per critical band of each Hann-windowed frame; frames start half a
// frame before the sound so its first samples weigh as much as the rest.
std::vector<std::vector<double>> bandEnergies(const Wav& wav, size_t frames) {
    std::vector<std::vector<double>> out(frames, std::vector<double>(kBands, 0.0));
    std::vector<std::complex<double>> buf(kFrame);
    for (size_t f = 0; f < frames; ++f) {
        for (size_t i = 0; i < kFrame; ++i) {
            const long at = static_cast<long>(f * kHop + i) - static_cast<long>(kHop);
            const bool inside = at >= 0 && at < static_cast<long>(wav.samples.size());
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kFrame);
            buf[i] = inside ? wav.samples[static_cast<size_t>(at)] * window : 0.0;
        }
        fft(buf);
        size_t band = 0;
        for (size_t bin = 1; bin <= kFrame / 2; ++bin) {
            const double hz = static_cast<double>(bin) * wav.rate / kFrame;
            while (hz >= kBandEdges[band]) ++band;
            out[f][band] += std::norm(buf[bin]);
        }
    }
    return out;
}

double largestBandDifference(const Wav& a, const Wav& b) {
    const size_t frames = std::max(a.samples.size(), b.samples.size()) / kHop + 2;
    const auto x = bandEnergies(a, frames);
    const auto y = bandEnergies(b, frames);
    double loudestBand = 0.0;
    double loudestFrame = 0.0;
    for (size_t f = 0; f < frames; ++f) {
        double total = 0.0;
        for (size_t k = 0; k < kBands; ++k) {
            loudestBand = std::max(loudestBand, x[f][k]);
            total += x[f][k] + y[f][k];
        }
        loudestFrame = std::max(loudestFrame, total);
    }
    // 1e-9: a silent original still has a floor, and any sound against it shows.
    const double floor = std::max(loudestBand * std::pow(10.0, -kFloorDb / 10.0), 1e-9);
    const double judged = loudestFrame * std::pow(10.0, -kJudgedRangeDb / 10.0);
    double worst = 0.0;
    for (size_t f = 0; f < frames; ++f) {
        double weight = 0.0;
        double sum = 0.0;
        for (size_t k = 0; k < kBands; ++k) {
            const double w = x[f][k] + y[f][k];
            weight += w;
            sum += w * std::fabs(10.0 * std::log10(std::max(y[f][k], floor) / std::max(x[f][k], floor)));
        }
        if (weight > 0.0 && weight >= judged) worst = std::max(worst, sum / weight);
    }
    return worst;
}

}  // namespace

int main() {
    return forEachPair([](const std::string& a, const std::string& b) {
        Wav x;
        Wav y;
        if (!readWav(a, &x) || !readWav(b, &y) || x.rate == 0 || x.rate != y.rate || x.samples.empty()) {
            std::printf("error\terror\terror\terror\terror\t%s\t%s\n", a.c_str(), b.c_str());
            return false;
        }
        double signal = 0.0;
        double noise = 0.0;
        double peak = 0.0;
        for (size_t i = 0; i < std::max(x.samples.size(), y.samples.size()); ++i) {
            const double s = i < x.samples.size() ? x.samples[i] : 0.0;
            const double d = s - (i < y.samples.size() ? y.samples[i] : 0.0);
            signal += s * s;
            noise += d * d;
            peak = std::max(peak, std::fabs(d));
        }
        const double snr = noise == 0.0 ? 999.0 : signal == 0.0 ? -999.0 : 10.0 * std::log10(signal / noise);
        std::printf("%zu\t%zu\t%.1f\t%.0f\t%.2f\t%s\t%s\n", x.samples.size(), y.samples.size(), snr, peak,
                    largestBandDifference(x, y), a.c_str(), b.c_str());
        return true;
    });
}
