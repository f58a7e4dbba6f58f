// Writes Memvora's three sounds as 16-bit mono PCM wave files into the folder given:
//   reminder.wav  - a rising three-note chime: something is due
//   rusure.wav    - two soft notes, the second higher, like a question: delete?
//   timetogo.wav  - a falling three-note chime: the program ends
// Each note is a bell-like tone (a few harmonics under a quick attack and a gentle decay).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start; // seconds
    double hertz;
    double length; // seconds until it has died away
    double loudness; // 0..1
};

std::vector<double> render(const std::vector<Note> &notes, double seconds)
{
    std::vector<double> samples(static_cast<size_t>(seconds * kRate), 0.0);
    for (const Note &n : notes) {
        const size_t first = static_cast<size_t>(n.start * kRate);
        const size_t count = static_cast<size_t>(n.length * kRate);
        for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
            const double t = double(i) / kRate;
            const double attack = std::min(1.0, t / 0.006);
            const double decay = std::exp(-4.5 * t / n.length);
            // A fade over the last 20 ms so that no note ends in a click.
            const double tail = std::min(1.0, (n.length - t) / 0.02);
            const double tone = std::sin(2 * kPi * n.hertz * t)
                + 0.35 * std::sin(2 * kPi * 2 * n.hertz * t) * std::exp(-3 * t)
                + 0.12 * std::sin(2 * kPi * 3 * n.hertz * t) * std::exp(-6 * t);
            samples[first + i] += n.loudness * attack * decay * tail * tone;
        }
    }
    double peak = 0;
    for (double s : samples)
        peak = std::max(peak, std::fabs(s));
    // Leave head room: a pleasant sound is not a loud one.
    const double scale = peak > 0 ? 0.55 / peak : 0;
    for (double &s : samples)
        s *= scale;
    return samples;
}

void put16(std::ofstream &out, uint16_t v)
{
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream &out, uint32_t v)
{
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    out.write(b, 4);
}

bool writeWave(const std::string &path, const std::vector<double> &samples)
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        const uint32_t dataBytes = uint32_t(samples.size() * 2);
        out.write("RIFF", 4);
        put32(out, 36 + dataBytes);
        out.write("WAVE", 4);
        out.write("fmt ", 4);
        put32(out, 16);
        put16(out, 1); // PCM
        put16(out, 1); // mono
        put32(out, kRate);
        put32(out, kRate * 2); // bytes per second
        put16(out, 2); // bytes per frame
        put16(out, 16); // bits per sample
        out.write("data", 4);
        put32(out, dataBytes);
        for (double s : samples)
            put16(out, uint16_t(int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32767))));
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mvsoundgen FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // C6, E6, G6 rising.
    const auto reminder =
        render({{0.00, 1046.50, 0.70, 0.9}, {0.14, 1318.51, 0.70, 0.8}, {0.28, 1567.98, 0.90, 0.8}}, 1.2);
    // E5 then B5: the rise of a question.
    const auto rusure = render({{0.00, 659.26, 0.45, 0.8}, {0.20, 987.77, 0.60, 0.9}}, 0.8);
    // G5, E5, C5 falling, the last one held longest.
    const auto timetogo =
        render({{0.00, 783.99, 0.60, 0.8}, {0.20, 659.26, 0.60, 0.8}, {0.40, 523.25, 1.00, 0.9}}, 1.4);
    const bool ok = writeWave(folder + "/reminder.wav", reminder) && writeWave(folder + "/rusure.wav", rusure)
        && writeWave(folder + "/timetogo.wav", timetogo);
    if (!ok) {
        std::fprintf(stderr, "mvsoundgen: cannot write the sounds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
