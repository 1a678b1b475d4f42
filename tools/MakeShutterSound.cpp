// lumigrab-make-shutter-sound OUT: writes the shutter sound (paizhao.wav), a short mechanical
// click made from two decaying noise bursts over a low thump, as 16-bit mono PCM WAV.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 0.16;

void PutLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::vector<std::int16_t> Click() {
    const int count = static_cast<int>(kRate * kSeconds);
    std::vector<double> samples(count, 0.0);
    std::mt19937 random(20260101u);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    // The shutter opening and, 70 ms later, closing: a sharp burst each.
    for (const double start : {0.0, 0.07}) {
        double smoothed = 0.0;
        for (int i = static_cast<int>(start * kRate); i < count; ++i) {
            const double t = double(i) / kRate - start;
            smoothed = 0.55 * smoothed + 0.45 * noise(random);  // takes the hiss off the top
            samples[i] += 0.55 * smoothed * std::exp(-t / 0.006);
            samples[i] += 0.35 * std::sin(2 * M_PI * 180.0 * t) * std::exp(-t / 0.012);
        }
    }
    std::vector<std::int16_t> pcm(count);
    for (int i = 0; i < count; ++i) {
        const double fade = std::min(1.0, double(count - i) / (0.01 * kRate));
        const double value = std::clamp(samples[i] * fade, -1.0, 1.0);
        pcm[i] = static_cast<std::int16_t>(std::lround(value * 30000.0));
    }
    return pcm;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lumigrab-make-shutter-sound OUT\n";
        return 2;
    }
    const std::vector<std::int16_t> pcm = Click();
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);         // format chunk size
    PutLittleEndian(out, 1, 2);          // PCM
    PutLittleEndian(out, 1, 2);          // mono
    PutLittleEndian(out, kRate, 4);      // samples per second
    PutLittleEndian(out, kRate * 2, 4);  // bytes per second
    PutLittleEndian(out, 2, 2);          // bytes per sample frame
    PutLittleEndian(out, 16, 2);         // bits per sample
    out.write("data", 4);
    PutLittleEndian(out, dataBytes, 4);
    for (const std::int16_t sample : pcm)
        PutLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
    out.close();
    if (!out) {
        std::cerr << "lumigrab-make-shutter-sound: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
