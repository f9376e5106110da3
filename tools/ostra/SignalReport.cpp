/*
 * Measures a stereo signal that is fed in block by block. add keeps running sums of squares, of
 * the cross product and of the mono fold, along with the sample peak. It also copies each block
 * into an interleaved buffer for libebur128, which tracks integrated loudness and true peak.
 * figures reads that state without changing it, so it can be called at any point, and turns it
 * into decibels and a correlation. decibelText and jsonMembers format those figures as text and as
 * JSON.
 */
#include "SignalReport.h"

#include "Cli.h"
#include "Json.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ostra::cli
{
// Holds the libebur128 state behind the header's forward declaration, together with a scratch
// buffer that add reuses for every block.
struct SignalReport::Meter
{
    ebur128_state* state = nullptr;
    std::vector<float> interleaved;

    // The state is destroyed only when ebur128_init succeeded. If the constructor throws after a
    // failed init, the unique_ptr still destroys this Meter with state left null.
    ~Meter()
    {
        if (state != nullptr)
            ebur128_destroy (&state);
    }
};

SignalReport::SignalReport (double rate)
    : meter (std::make_unique<Meter>()), sampleRate (rate)
{
    // Two channels, with only integrated loudness and true peak modes. The rate is truncated to
    // whole hertz, so 44100.5 is measured as 44100.
    meter->state = ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);

    if (meter->state == nullptr)
        throw Error ("cannot measure loudness at " + std::to_string ((int) sampleRate) + " Hz");
}

SignalReport::~SignalReport() = default;

void SignalReport::add (const float* left, const float* right, int n)
{
    // resize keeps the existing capacity, so a block no larger than an earlier one does not
    // reallocate.
    meter->interleaved.resize ((size_t) n * 2);

    for (int i = 0; i < n; ++i)
    {
        // Samples are promoted to double before squaring, so the running sums accumulate at double
        // precision.
        const double l = left[i], r = right[i];
        sumLeft += l * l;
        sumRight += r * r;
        sumProduct += l * r;
        // The mono fold cancels opposite channels: l = 1 and r = -1 give mono 0, which is what
        // drives monoLossDb to -inf.
        const auto mono = (l + r) * 0.5;
        sumMono += mono * mono;
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
        meter->interleaved[(size_t) (2 * i)] = left[i];
        meter->interleaved[(size_t) (2 * i + 1)] = right[i];
    }

    ebur128_add_frames_float (meter->state, meter->interleaved.data(), (size_t) n);
    count += n;
}

SignalReport::Figures SignalReport::figures() const
{
    const auto minusInfinity = -std::numeric_limits<double>::infinity();
    const auto toDb = [minusInfinity] (double linear)
    { return linear > 0.0 ? 20.0 * std::log10 (linear) : minusInfinity; };

    double loudness = minusInfinity;
    ebur128_loudness_global (meter->state, &loudness);

    double truePeak = 0.0;
    // Each channel's true peak is linear, and the louder one is kept. For example, 0.5 becomes
    // about -6.02 dB after toDb.
    for (unsigned channel = 0; channel < 2; ++channel)
    {
        double channelPeak = 0.0;
        ebur128_true_peak (meter->state, channel, &channelPeak);
        truePeak = std::max (truePeak, channelPeak);
    }

    // Example: l = r = 1 gives sumMono 1 against stereoPower 1, so 0 dB of mono loss. l = 1 and r
    // = 0 give 0.25 against 0.5, about -3.01 dB.
    const auto stereoPower = (sumLeft + sumRight) * 0.5;
    const auto denominator = std::sqrt (sumLeft * sumRight);

    // Integrated loudness needs one 400 ms block at least; below that it cannot be measured.
    const auto measurable = (double) count >= 0.4 * sampleRate;

    // The brace order must match Figures: loudness, true peak, sample peak, correlation, mono
    // loss, frames. At 48000 Hz, loudness is NaN until 19200 frames have been added. Correlation
    // is 0 if either channel is silent, and mono loss is 0 if both are.
    return { ! measurable ? std::numeric_limits<double>::quiet_NaN() : (std::isfinite (loudness) ? loudness : minusInfinity),
             toDb (truePeak),
             toDb (peak),
             denominator > 0.0 ? sumProduct / denominator : 0.0,
             stereoPower > 0.0 ? (sumMono > 0.0 ? 10.0 * std::log10 (sumMono / stereoPower) : minusInfinity) : 0.0,
             count };
}

std::string decibelText (double decibels)
{
    if (std::isnan (decibels))
        return "n/a";

    if (! std::isfinite (decibels))
        return decibels < 0 ? "-inf" : "inf";

    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", decibels);
    // snprintf rounds -0.04 to "-0.0", which is shown as "0.0"; -23.04 gives "-23.0".
    return std::string (text) == "-0.0" ? "0.0" : text;
}

std::string jsonMembers (const SignalReport::Figures& f, double sampleRate)
{
    // Divided by a whole scale, so that the result is the double nearest the decimal (-9.04).
    const auto rounded = [] (double v, double scale)
    { return std::isfinite (v) ? std::round (v * scale) / scale : v; };

    // Example: 72000 frames at 48000 Hz give 1.5 seconds. A loudness of -9.0449 becomes
    // round(-904.49) / 100 = -9.04.
    return "\"frames\":" + std::to_string (f.frames) + ",\"seconds\":" + json::number (rounded ((double) f.frames / sampleRate, 1000.0))
           + ",\"loudnessLufs\":" + json::number (rounded (f.loudnessLufs, 100.0)) + ",\"truePeakDbtp\":" + json::number (rounded (f.truePeakDbtp, 100.0))
           + ",\"samplePeakDbfs\":" + json::number (rounded (f.samplePeakDbfs, 100.0)) + ",\"correlation\":" + json::number (rounded (f.correlation, 10000.0))
           + ",\"monoLossDb\":" + json::number (rounded (f.monoLossDb, 100.0));
}
} // namespace ostra::cli
