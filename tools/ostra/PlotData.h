#pragma once

#include "Session.h"

#include <array>
#include <complex>
#include <vector>

namespace ostra::cli::plot
{
/** The four bands' complex responses at the crossovers a processor's settings give, measured by
    running a unit impulse through the shipped splitter (both channels, the cutoffs unramped) and
    taking the transform of each band's output. */
struct BandResponses
{
    double sampleRate = 48000.0;
    std::array<float, numCrossovers> crossovers {}; ///< as set, in Hz
    std::array<float, numCrossovers> effective {}; ///< as the splitter uses them, after its spacing rule
    std::vector<double> frequencies; ///< Hz, bin k at k sr / size, from bin 1 to below sr / 2
    std::array<std::vector<std::complex<double>>, numBands> bands; ///< H_b at each frequency
};

/** Measures the band responses for the crossovers in settings (applied to a fresh processor). */
BandResponses bandResponses (const ProcessorSettings& settings, double sampleRate = 48000.0);

/** The six LFO shapes over one cycle: shapes[s][i] at phase i / points, as the shipped LFO bank
    renders them for a band running at one cycle per points samples. */
struct ShapeCurves
{
    int points = 0;
    std::array<std::vector<float>, 6> shapes;
};

ShapeCurves shapeCurves (int points = 512);

/** A bar's length in samples: four beats at the tempo. */
inline double samplesPerBar (double bpm, double sampleRate)
{
    return 4 * 60.0 / bpm * sampleRate;
}

/** Each band's pan position (-1..1) over a number of bars, as the processor publishes it while
    it runs over silence at the tempo given (120 BPM without --bpm) in blocks of the given size:
    positions[b][k] after block k, which ends at sample ends[k]. */
struct Motion
{
    double sampleRate = 48000.0;
    double bpm = 120.0;
    int bars = 4;
    std::vector<int64_t> ends; ///< the sample after each block's last
    std::array<std::vector<float>, numBands> positions;
};

Motion motion (const ProcessorSettings& settings, int bars = 4, double sampleRate = 48000.0);

/** The left/right balance of mono tones (L = R, sines at -12 dBFS) run through the processor with
    these settings over a number of bars, at the tempo given (120 BPM without --bpm):
    decibels[t][k] = 20 log10 (rms left / rms right) over the k-th window of tone t, which ends at
    sample ends[t][k]. Each window spans a whole number of the tone's cycles, at least 50 ms, the
    windows a quarter of that apart; the first 100 ms (the filters settling) are left out. The
    motion starts where the motion plot's does. */
struct Balance
{
    double sampleRate = 48000.0;
    double bpm = 120.0;
    int bars = 4;
    std::vector<double> tones; ///< Hz
    std::vector<std::vector<int64_t>> ends;
    std::vector<std::vector<double>> decibels;

    /** The largest |balance| of tone t, in dB: how far it swings towards either side. */
    double swing (size_t t) const;
};

Balance balance (const ProcessorSettings& settings, const std::vector<double>& tones, int bars = 4, double sampleRate = 48000.0);
} // namespace ostra::cli::plot
