#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ostra::cli
{
/** What a stereo signal measures: integrated loudness and true peak per EBU R 128 (through
    libebur128), the sample peak, the stereo correlation and the level lost when it is folded to
    mono. Fed in blocks, it keeps only running sums. */
class SignalReport
{
public:
    struct Figures
    {
        double loudnessLufs; ///< integrated loudness; -inf for silence, NaN for less than one 400 ms block
        double truePeakDbtp; ///< highest true peak of either channel
        double samplePeakDbfs;
        double correlation; ///< sum (l r) / sqrt (sum l^2 sum r^2): 1 for l = r, -1 for l = -r, 0 for silence
        double monoLossDb; ///< level of (l + r) / 2 against the stereo level sqrt ((l^2 + r^2) / 2); -inf when nothing is left
        int64_t frames;
    };

    explicit SignalReport (double rate);
    ~SignalReport();

    SignalReport (const SignalReport&) = delete;
    SignalReport& operator= (const SignalReport&) = delete;

    /** Adds n frames. */
    void add (const float* left, const float* right, int n);

    Figures figures() const;

private:
    struct Meter;
    std::unique_ptr<Meter> meter;
    double sampleRate;
    double sumLeft = 0.0, sumRight = 0.0, sumProduct = 0.0, sumMono = 0.0;
    float peak = 0.0f;
    int64_t count = 0;
};

/** A level in dB as a short text: "-23.0", "0.0" (never "-0.0"), "-inf"; "n/a" for NaN. */
std::string decibelText (double decibels);

/** The figures as JSON members, "frames":N,"seconds":S,"loudnessLufs":L,"truePeakDbtp":T,
    "samplePeakDbfs":P,"correlation":C,"monoLossDb":M: seconds rounded to 0.001, levels in dB to
    0.01 and the correlation to 0.0001, each the shortest text that reads back as its rounded value
    (0, never -0); null for a figure that cannot be measured or is infinite. */
std::string jsonMembers (const SignalReport::Figures& figures, double sampleRate);
} // namespace ostra::cli
