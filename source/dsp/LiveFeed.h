#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace ostra
{
/** What the audio thread publishes for the editor: a queue of output frames for the spectrum,
    each band's RMS level over the last block, each band's pan position and the sample rate.
    One writer (the audio thread) and one reader (the editor's timer); nothing waits or locks. */
class LiveFeed
{
public:
    static constexpr int capacity = 8192;

    struct Frame
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    /** Appends the block's output frames; frames that do not fit (8191 pending at most) are dropped. */
    void pushFrames (const float* left, const float* right, int numFrames) noexcept;

    /** level[b] = sqrt (energy[b] / max (n, 1)), energy being the sum of (l^2 + r^2) / 2 over the block. */
    void publishLevels (const std::array<double, 4>& energy, int numSamples) noexcept;

    /** Stores each band's latest pan position in [-1, 1]. */
    void publishPositions (const std::array<float, 4>& positions) noexcept;

    juce::AbstractFifo analyserFifo { capacity };
    std::array<Frame, capacity> analyserFrames {};
    std::atomic<double> analyserSampleRate { 48000.0 };
    std::array<std::atomic<float>, 4> bandLevels {};
    std::array<std::atomic<float>, 4> bandPanPositions {};
};
} // namespace ostra
