/*
 * Holds the factory preset table. Each entry is a name, a one-line description and a list of
 * "ID=VALUE" settings. PresetFiles applies those settings in order on top of a default processor,
 * so an empty list, as in Init, gives the defaults themselves. Values may contain spaces, as in
 * "Saw Up" or "1 bar", because each string is one whole assignment. The table's order is the order
 * in which the presets are listed.
 */
#include "FactoryPresets.h"

namespace ostra::presets
{
// The table is a function-local static, built once on the first call and kept for the life of the
// program, so the returned reference stays valid. Names become file names through slugOf, which
// lowercases them and collapses punctuation and spaces into single dashes. "Hat Ping-Pong" gives
// "hat-ping-pong", so two names differing only in case or punctuation would map to the same file.
// Within one preset, a later setting for the same ID is applied after, and so over, an earlier
// one.
const std::vector<FactoryPreset>& factoryPresets()
{
    // Each preset starts from the defaults: synced LFOs, the low band mono, bands 2..4 moving. A
    // description says only what the preset tests measure (tests/tools/PresetTests.cpp).
    static const std::vector<FactoryPreset> table {
        { "Init",
          "The defaults: the upper three bands sway gently in time over a mono, centred band 1; a 60 Hz tone still sways up to 8 dB.",
          {} },
        { "Slow Pad Drift",
          "Slow, wide, free-running drift in the upper three bands, for pads and strings.",
          { "sync=off", "b2Rate=0.05", "b3Rate=0.07", "b4Rate=0.11", "b2Depth=60", "b3Depth=75", "b4Depth=90", "b3Phase=120", "b4Phase=240", "b4Shape=Sine", "b2Width=120", "b3Width=140", "b4Width=160" } },
        { "Hat Ping-Pong",
          "The top band jumps hard left and right on eighths, the others nearly still: for hi-hats and shakers.",
          { "xover3=6000", "b2Depth=0", "b3Depth=20", "b3Division=1/2", "b4Shape=Square", "b4Division=1/4", "b4Depth=100" } },
        { "Mono Bass, Moving Highs",
          "A steadier low end (a 60 Hz tone sways less than 3 dB), the low mids nearly still, the top band sweeping once a beat.",
          { "xover1=120", "lowMono=on", "b2Depth=10", "b3Depth=50", "b3Division=1/2", "b4Depth=85", "b4Division=1/4", "b4Shape=Triangle" } },
        { "Subtle Widener",
          "No motion: the upper bands widened, band 1 kept mono.",
          { "b2Depth=0", "b3Depth=0", "b4Depth=0", "b2Width=115", "b3Width=135", "b4Width=150" } },
        { "Random Stutter",
          "Random Hold in bands 3 and 4, too fast to follow: sixteen held positions per cycle, two cycles a beat in band 3, four in band 4.",
          { "b2Depth=0", "b3Shape=Random Hold", "b3Division=1/8", "b3Depth=70", "b4Shape=Random Hold", "b4Division=1/16", "b4Depth=100" } },
        { "Rotary Sweep",
          "Free-running sines at 0.8 Hz in all four bands, each a quarter cycle ahead of the one below, like a spinning speaker.",
          { "sync=off", "lowMono=off", "b1Rate=0.8", "b2Rate=0.8", "b3Rate=0.8", "b4Rate=0.8", "b1Depth=40", "b2Depth=60", "b3Depth=80", "b4Depth=90", "b2Phase=90", "b3Phase=180", "b4Phase=270", "b4Shape=Sine", "b1Width=100" } },
        { "Vocal Air",
          "Only the top band drifts, once a bar; the voice stays put (a 1 kHz tone moves less than 1 dB).",
          { "xover3=8000", "b2Depth=0", "b3Depth=0", "b4Depth=70", "b4Shape=Sine", "b4Division=1 bar", "b4Width=140" } },
        { "Drum Bus Spread",
          "Bar-long sways, bands 2 and 3 in opposite phase and band 4 a quarter bar ahead: a gentle spread, mixed in at 70 %.",
          { "b2Shape=Triangle", "b3Shape=Triangle", "b2Division=1 bar", "b3Division=1 bar", "b3Phase=180", "b4Phase=90", "b2Depth=30", "b3Depth=40", "b4Depth=50", "mix=70" } },
        { "Band Chase",
          "All four bands rise across each bar and jump back, each a quarter bar ahead of the one below.",
          { "lowMono=off", "b1Shape=Saw Up", "b2Shape=Saw Up", "b3Shape=Saw Up", "b4Shape=Saw Up", "b1Division=1 bar", "b2Division=1 bar", "b3Division=1 bar", "b4Division=1 bar", "b2Phase=90", "b3Phase=180", "b4Phase=270", "b1Depth=60", "b2Depth=70", "b3Depth=80", "b4Depth=90", "b1Width=100" } },
        { "Guitar Double",
          "Band 2 held left and band 3 right, drifting a little in opposite phase over two bars, like a double-tracked guitar.",
          { "b2Pan=-35", "b3Pan=35", "b2Depth=15", "b3Depth=15", "b2Division=2 bars", "b3Division=2 bars", "b3Phase=180", "b2Width=130", "b3Width=130", "b4Depth=20" } },
        { "Fast Swirl",
          "Fast free-running swirl in the upper three bands, three to six cycles a second: effects, risers, transitions.",
          { "sync=off", "b2Rate=3.1", "b3Rate=4.3", "b4Rate=5.7", "b2Depth=80", "b3Depth=90", "b4Depth=100", "b4Shape=Sine", "b2Width=150", "b3Width=150", "b4Width=150" } },
        { "Narrow Focus",
          "No motion and a narrower image: the stereo field pulled towards the centre.",
          { "b2Depth=0", "b3Depth=0", "b4Depth=0", "b2Width=60", "b3Width=50", "b4Width=40" } },
        { "Half-Time Sway",
          "A slow synced sway in the upper three bands, one cycle every two bars, mixed in at half strength.",
          { "b2Division=2 bars", "b3Division=2 bars", "b4Division=2 bars", "b4Shape=Sine", "b2Depth=60", "b3Depth=70", "b4Depth=80", "b3Phase=60", "b4Phase=120", "mix=50" } },
    };

    // Callers receive a reference to the shared static table.
    return table;
}
} // namespace ostra::presets
