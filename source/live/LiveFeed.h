#pragma once

#include "../params/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace ostra
{
/** The channel from the audio path to the editor: a queue of output frames for the spectrum, each
    band's RMS level over the last block, each band's pan position and the sample rate. One writer
    (the audio thread) and one reader (the editor's timer); nothing waits or locks, and a slow or
    absent reader never stalls the writer. */
class LiveFeed
{
public:
    static constexpr int capacity = 8192;

    struct Frame
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    //==============================================================================
    // Writer side: the audio thread.

    /** The sample rate of the frames that follow. */
    void setSampleRate (double sampleRate) noexcept;

    /** Appends the block's output frames; frames that do not fit (8191 pending at most) are dropped. */
    void pushFrames (const float* left, const float* right, int numFrames) noexcept;

    /** level[b] = sqrt (energy[b] / max (n, 1)), energy being the sum of (l^2 + r^2) / 2 over the block. */
    void publishLevels (const std::array<double, (size_t) numBands>& energy, int numSamples) noexcept;

    /** Stores each band's latest pan position in [-1, 1]. */
    void publishPositions (const std::array<float, (size_t) numBands>& positions) noexcept;

    //==============================================================================
    // Reader side: one reader at a time.

    /** Hands every pending frame to consume (const Frame&), oldest first; returns how many. */
    template <typename Consumer>
    int drainFrames (Consumer&& consume) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        for (int i = 0; i < size1; ++i)
            consume (frames[(size_t) (start1 + i)]);

        for (int i = 0; i < size2; ++i)
            consume (frames[(size_t) (start2 + i)]);

        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    /** Drops every pending frame, for a reader that has no use for them. */
    void discardFrames() noexcept;

    /** How many frames wait to be drained. */
    int numPendingFrames() const noexcept { return fifo.getNumReady(); }

    /** RMS level of a band (0..3) over the last block, linear (1 = full scale). */
    float bandLevel (size_t band) const noexcept { return levels[band].load (std::memory_order_relaxed); }

    /** Pan position of a band (0..3) at the last sample of the last block, -1..1. */
    float bandPosition (size_t band) const noexcept { return positions[band].load (std::memory_order_relaxed); }

    /** Sample rate of the frames (48 kHz until the first prepare). */
    double sampleRate() const noexcept { return rate.load(); }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<Frame, capacity> frames {};
    std::atomic<double> rate { 48000.0 };
    std::array<std::atomic<float>, (size_t) numBands> levels {};
    std::array<std::atomic<float>, (size_t) numBands> positions {};
};
} // namespace ostra
