#include "FactoryPresets.h"

namespace ostra::presets
{
const std::vector<FactoryPreset>& factoryPresets()
{
    // Each preset starts from the defaults: synced LFOs, the low band mono, bands 2..4 moving.
    static const std::vector<FactoryPreset> table {
        { "Init",
          "The defaults: gentle synced motion above a centred, mono low band.",
          {} },
        { "Slow Pad Drift",
          "Slow, wide free-running drift for pads and strings.",
          { "sync=off", "b2Rate=0.05", "b3Rate=0.07", "b4Rate=0.11", "b2Depth=60", "b3Depth=75", "b4Depth=90", "b3Phase=120", "b4Phase=240", "b4Shape=Sine", "b2Width=120", "b3Width=140", "b4Width=160" } },
        { "Hat Ping-Pong",
          "The top band bounces hard left and right on eighths: hi-hats and shakers.",
          { "xover3=6000", "b2Depth=0", "b3Depth=20", "b3Division=1/2", "b4Shape=Square", "b4Division=1/4", "b4Depth=100" } },
        { "Mono Bass, Moving Highs",
          "The low end locked in mono below 120 Hz, the mids nearly still, the highs sweeping on the beat.",
          { "xover1=120", "lowMono=on", "b2Depth=10", "b3Depth=50", "b3Division=1/2", "b4Depth=85", "b4Division=1/4", "b4Shape=Triangle" } },
        { "Subtle Widener",
          "No motion: the upper bands widened, the low band kept mono.",
          { "b2Depth=0", "b3Depth=0", "b4Depth=0", "b2Width=115", "b3Width=135", "b4Width=150" } },
        { "Random Stutter",
          "Random-hold jumps on eighths and sixteenths in the upper bands.",
          { "b2Depth=0", "b3Shape=Random Hold", "b3Division=1/8", "b3Depth=70", "b4Shape=Random Hold", "b4Division=1/16", "b4Depth=100" } },
        { "Rotary Sweep",
          "Free-running sines a quarter cycle apart per band, like a spinning speaker.",
          { "sync=off", "lowMono=off", "b1Rate=0.8", "b2Rate=0.8", "b3Rate=0.8", "b4Rate=0.8", "b1Depth=40", "b2Depth=60", "b3Depth=80", "b4Depth=90", "b2Phase=90", "b3Phase=180", "b4Phase=270", "b4Shape=Sine", "b1Width=100" } },
        { "Vocal Air",
          "Only the air above 8 kHz drifts, once a bar; the voice itself stays put.",
          { "xover3=8000", "b2Depth=0", "b3Depth=0", "b4Depth=70", "b4Shape=Sine", "b4Division=1 bar", "b4Width=140" } },
        { "Drum Bus Spread",
          "Bar-long triangles in opposed phases: a wide, steady drum bus, mixed in at 70 %.",
          { "b2Shape=Triangle", "b3Shape=Triangle", "b2Division=1 bar", "b3Division=1 bar", "b3Phase=180", "b4Phase=90", "b2Depth=30", "b3Depth=40", "b4Depth=50", "mix=70" } },
        { "Band Chase",
          "Rising saws that hand the motion from band to band across each bar.",
          { "lowMono=off", "b1Shape=Saw Up", "b2Shape=Saw Up", "b3Shape=Saw Up", "b4Shape=Saw Up", "b1Division=1 bar", "b2Division=1 bar", "b3Division=1 bar", "b4Division=1 bar", "b2Phase=90", "b3Phase=180", "b4Phase=270", "b1Depth=60", "b2Depth=70", "b3Depth=80", "b4Depth=90", "b1Width=100" } },
        { "Guitar Double",
          "The mids pushed apart and drifting slowly against each other, like a double-tracked guitar.",
          { "b2Pan=-35", "b3Pan=35", "b2Depth=15", "b3Depth=15", "b2Division=2 bars", "b3Division=2 bars", "b3Phase=180", "b2Width=130", "b3Width=130", "b4Depth=20" } },
        { "Fast Swirl",
          "Fast free-running swirl on every band above the low one: effects, risers, transitions.",
          { "sync=off", "b2Rate=3.1", "b3Rate=4.3", "b4Rate=5.7", "b2Depth=80", "b3Depth=90", "b4Depth=100", "b4Shape=Sine", "b2Width=150", "b3Width=150", "b4Width=150" } },
        { "Narrow Focus",
          "No motion and a narrower image: the stereo field pulled towards the centre.",
          { "b2Depth=0", "b3Depth=0", "b4Depth=0", "b2Width=60", "b3Width=50", "b4Width=40" } },
        { "Half-Time Sway",
          "A slow synced sway, two bars per cycle, mixed in at half strength.",
          { "b2Division=2 bars", "b3Division=2 bars", "b4Division=2 bars", "b4Shape=Sine", "b2Depth=60", "b3Depth=70", "b4Depth=80", "b3Phase=60", "b4Phase=120", "mix=50" } },
    };

    return table;
}
} // namespace ostra::presets
